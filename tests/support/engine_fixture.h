// A backup job on real temporary folders: an application folder, a source tree and a
// destination, a clock the test sets, and an observer that records what the run reports.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/job_session.h"
#include "jobs/job_file.h"
#include "log/log_index.h"
#include "log/run_log.h"
#include "platform/cp950.h"
#include "support/manual_clock.h"
#include "support/temp_folder.h"
#include "support/tree.h"

namespace tessivar::testing {

// Records what runs report: every item's outcome, each job's start, row, summary and
// beeps. onFile runs after each file's report, on the run's thread.
struct RecordingObserver final : ItemSink {
    struct File {
        ItemOutcome Outcome;
        std::string Name;  // the file's name in its folder
    };

    void OnItem(const ItemReport& report) override {
        items.push_back(report);
        if (report.Folder) {
            return;
        }
        const std::string& path =
            report.SourcePath.empty() ? report.DestinationPath : report.SourcePath;
        files.push_back({report.Outcome, path.substr(path.rfind('/') + 1)});
        if (onFile) {
            onFile();
        }
    }

    std::vector<ItemReport> items;
    std::vector<std::string> started;
    std::vector<File> files;
    std::vector<LogRow> rows;
    std::vector<std::string> summaries;
    int beeps = 0;
    std::function<void()> onFile;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { std::filesystem::create_directories(app); }

    JobRecord& AddJob(const std::string& name, int compareFlags = 0) {
        JobRecord job;
        job.Name = name;
        job.Source.Path = source;
        job.Destination.Path = destination;
        job.CompareFlags = compareFlags;
        job.Filter = "*.*";
        job.SubFolders = true;
        job.NextRun = *DateTime::FromCivil(2026, 3, 6, 1, 0, 0);
        job.IntervalDays = 1;
        table.Jobs.push_back(job);
        table.Jobs.back().TableIndex = static_cast<int>(table.Jobs.size() - 1);
        return table.Jobs.back();
    }

    RunEnvironment Environment(RunLog& log) {
        return RunEnvironment{app,       clock,     log,     stop,   &progress,
                              &observer, retryWait, &faults, &mounts};
    }

    // Runs the jobs in order through the job session, as the command line does: each
    // result applied to its job, the job file saved, the row added; the log index written
    // at the end.
    void Run(std::vector<std::size_t> indexes = {}) {
        if (indexes.empty()) {
            for (std::size_t i = 0; i < table.Jobs.size(); ++i) {
                indexes.push_back(i);
            }
        }
        RunThroughSession(indexes, RunPlan{});
    }

    void Restore(std::size_t index, RestoreMode mode) {
        RunPlan plan;
        plan.Kind = RunKind::Restore;
        plan.Mode = mode;
        RunThroughSession({index}, plan);
    }

    void RunThroughSession(const std::vector<std::size_t>& indexes, const RunPlan& plan) {
        RunLog log(app, clock);
        RunSequenceHooks hooks;
        hooks.Started = [&](std::size_t, const JobRecord& job) {
            observer.started.push_back(job.Name);
        };
        hooks.Finished = [&](std::size_t, const RunResult& result) { Record(result); };
        session.Run(indexes, plan, Environment(log), hooks);
    }

    void Record(const RunResult& result) {
        stats = result.Stats;
        if (!result.Ran) {
            return;
        }
        observer.rows.push_back(result.Row);
        observer.summaries.push_back(result.SummaryBlock);
        observer.beeps += result.Beeps;
    }

    // The text of every run log file, decoded, in name order.
    std::string LogText() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(app + "/Log")) {
            if (entry.path().extension() == ".Txt") {
                names.push_back(entry.path().string());
            }
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names) {
            std::ifstream in(name, std::ios::binary);
            text += DecodeCp950(
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        return text;
    }
    int LogFileCount() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(app + "/Log")) {
            count += entry.path().extension() == ".Txt" ? 1 : 0;
        }
        return count;
    }

    std::string DestinationRoot() const { return destination + "src"; }

    TempFolder folder;
    std::string app = folder.Path() + "/app";
    std::string source = folder.Path() + "/src/";
    std::string destination = folder.Path() + "/out/";
    ManualClock clock{*DateTime::FromCivil(2026, 3, 5, 10, 0, 0)};
    JobSession session{app, clock};
    JobTable& table = session.Jobs();
    const LogList& logs = session.Logs();
    StopFlag stop{false};
    RecordingObserver observer;
    ProgressSnapshot progress;
    FaultPlan faults;
    MountTables mounts;
    std::function<bool()> retryWait = [] { return true; };
    RunStats stats;
};

}  // namespace tessivar::testing

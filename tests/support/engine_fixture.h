// A backup job on real temporary folders: an application folder, a source tree and a
// destination, a clock the test sets, and an observer that records what the run reports.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run_driver.h"
#include "jobs/job_file.h"
#include "log/log_index.h"
#include "log/run_log.h"
#include "platform/cp950.h"
#include "support/temp_folder.h"
#include "support/tree.h"

namespace tessivar::testing {

struct RecordingObserver final : RunObserver {
    struct File {
        FileOutcome Outcome;
        std::string Name;
    };
    struct Block {
        std::int64_t Done, Maximum;
    };

    void OnJobStarted(const JobRecord& job) override {
        started.push_back(job.Name);
        if (onJobStarted) {
            onJobStarted(job);
        }
    }
    void OnFileDone(FileOutcome outcome, std::string_view, std::string_view,
                    std::string_view name) override {
        files.push_back({outcome, std::string(name)});
        if (onFile) {
            onFile();
        }
    }
    void OnCopyProgress(std::int64_t done, std::int64_t maximum, std::int64_t,
                        std::int64_t) override {
        progress.push_back({done, maximum});
    }
    void OnBeep() override { ++beeps; }
    void OnJobEnded(const JobRecord&, const LogRow& row, const std::string& block) override {
        rows.push_back(row);
        summaries.push_back(block);
    }

    std::vector<std::string> started;
    std::vector<File> files;
    std::vector<Block> progress;
    std::vector<LogRow> rows;
    std::vector<std::string> summaries;
    int beeps = 0;
    std::function<void(const JobRecord&)> onJobStarted;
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

    void Run(std::vector<std::size_t> indexes = {}) {
        if (indexes.empty()) {
            for (std::size_t i = 0; i < table.Jobs.size(); ++i) {
                indexes.push_back(i);
            }
        }
        LoadLog(logs, app);
        RunLog log(app, clock);
        BackupRunner runner(RunEnvironment{app, clock, log, observer, stop, [] { return true; }});
        runner.RunJobs(table, indexes, logs);
        stats = runner.Stats();
    }

    void Restore(std::size_t index, int mode) {
        LoadLog(logs, app);
        RunLog log(app, clock);
        BackupRunner runner(RunEnvironment{app, clock, log, observer, stop, [] { return true; }});
        runner.RestoreJob(table, index, logs, mode);
        stats = runner.Stats();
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
    JobTable table;
    LogList logs;
    StopFlag stop{false};
    RecordingObserver observer;
    RunStats stats;
};

}  // namespace tessivar::testing

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/cp950.h"
#include "support/engine_fixture.h"
#include "support/scripted_prompt.h"

namespace tessivar {
namespace {

using testing::EngineTest;
using testing::ScriptedPrompt;
using testing::WriteTree;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two jobs, "first" and "second", saved in the job file, backing up one file each; run
// through the session with what it reports collected.
class TwoJobsTest : public EngineTest {
protected:
    void SetUp() override {
        WriteTree(source, {{"a.txt", "a"}});
        AddJob("first");
        AddJob("second");
        ASSERT_TRUE(session.SaveJobs().Ok());
    }
    SessionRun RunBoth(const RunSequenceHooks& hooks = {}) {
        RunLog log(app, clock);
        return session.Run({0, 1}, RunPlan{}, Environment(log), hooks,
                           [this](const std::string& message) { reported.push_back(message); });
    }
    std::vector<std::string> reported;
};

// A run's result goes to the job it ran, whatever happened to the table while it ran: the
// window's table may be sorted by an edit, reloaded by the editor's end, or replaced by an
// import before the result arrives.
TEST_F(EngineTest, AResultFindsItsJobByIdentityNeverByRow) {
    struct Case {
        const char* Name;
        std::function<void(JobSession&)> MeanWhile;
        int EntryOfB;  // -1: the job has left the table
    };
    const std::vector<Case> cases = {
        {"unchanged", [](JobSession&) {}, 1},
        {"reordered", [](JobSession& s) { std::swap(s.Jobs().Jobs[0], s.Jobs().Jobs[1]); }, 0},
        {"removed", [](JobSession& s) { s.Jobs().Jobs.erase(s.Jobs().Jobs.begin() + 1); }, -1},
        {"reloaded from the file",
         [](JobSession& s) {
             ScriptedPrompt prompt;
             s.Load(prompt);
         },
         -1},
    };
    WriteTree(source, {{"a.txt", "a"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        table.Jobs.clear();
        AddJob("A");
        AddJob("B");
        ASSERT_TRUE(session.SaveJobs().Ok());
        const std::string fileBefore = FileText(JobFilePath(app));
        const std::vector<JobRecord> copies = session.JobsToRun({1});
        ASSERT_EQ(copies.size(), 1u);

        c.MeanWhile(session);
        RunLog log(app, clock);
        const RunResult result = RunJob(copies[0], Environment(log));
        ASSERT_TRUE(result.Ran);
        const AppliedResult applied = session.Apply(result);

        if (c.EntryOfB < 0) {
            EXPECT_FALSE(applied.Entry.has_value());
            for (const JobRecord& job : table.Jobs) {
                EXPECT_EQ(job.LastRun, DateTime{}) << job.Name << " took another job's result";
            }
            EXPECT_EQ(FileText(JobFilePath(app)), fileBefore) << "nothing to save";
        } else {
            ASSERT_TRUE(applied.Entry.has_value());
            EXPECT_EQ(*applied.Entry, static_cast<std::size_t>(c.EntryOfB));
            const JobRecord& b = table.Jobs[*applied.Entry];
            EXPECT_EQ(b.Name, "B");
            EXPECT_EQ(b.LastRun, result.Job.LastRun);
            EXPECT_EQ(b.FilesCopied, 1);
            EXPECT_EQ(table.Jobs[1 - *applied.Entry].LastRun, DateTime{}) << "A did not run";
            EXPECT_NE(FileText(JobFilePath(app)), fileBefore) << "the next run reached the file";
        }
        EXPECT_EQ(logs.Rows.back(), result.Row) << "the row is kept either way";
        clock.Advance(60);
    }
}

// A job file that cannot be written after a job's result is said, and the next job still runs.
TEST_F(TwoJobsTest, AFailedSaveAfterAResultIsReportedAndTheSequenceGoesOn) {
    // A name that code page 950 cannot hold makes every save of the table refuse.
    table.Jobs[0].Name = "第一😀";

    const SessionRun run = RunBoth();

    EXPECT_EQ(run.JobsRun, 2u);
    EXPECT_TRUE(run.SaveFailed);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("無法儲存設定"), std::string::npos) << reported[0];
    EXPECT_EQ(table.Jobs[1].FilesCopied, 1);
    EXPECT_NE(reported[1].find("無法儲存設定"), std::string::npos) << reported[1];
    EXPECT_EQ(ParseLogIndex(DecodeCp950(FileText(LogIndexPath(app)))).size(), 2u)
        << "the log index was written";
}

// What a run of several jobs has finished is on disk before the next job starts: the
// finished job's row in the log index and its new times in the job file, so that a kill
// or a power cut keeps them.
TEST_F(TwoJobsTest, EachFinishedJobIsKeptOnDiskBeforeTheNextStarts) {
    std::vector<LogRow> indexSeen;
    JobTable fileSeen;
    RunSequenceHooks hooks;
    hooks.Started = [&](std::size_t position, const JobRecord&) {
        if (position == 1) {
            indexSeen = ParseLogIndex(DecodeCp950(FileText(LogIndexPath(app))));
            LoadJobFile(fileSeen, app, clock);
        }
    };
    const SessionRun run = RunBoth(hooks);

    ASSERT_EQ(run.JobsRun, 2u);
    ASSERT_EQ(indexSeen.size(), 1u);
    EXPECT_EQ(indexSeen[0].JobName, "first");
    ASSERT_EQ(fileSeen.Jobs.size(), 2u);
    EXPECT_EQ(fileSeen.Jobs[0].LastRun, table.Jobs[0].LastRun);
    EXPECT_NE(fileSeen.Jobs[0].LastRun, DateTime{});
    EXPECT_EQ(fileSeen.Jobs[1].LastRun, DateTime{});
    EXPECT_FALSE(run.SaveFailed);
}

// A log index that cannot be written is said after each job (not once more at the end),
// and the run goes on.
TEST_F(TwoJobsTest, ALogIndexThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    // A folder in the index's place: no write can replace it, even for root.
    std::filesystem::create_directories(LogIndexPath(app) + "/taken");

    const SessionRun run = RunBoth();

    EXPECT_EQ(run.JobsRun, 2u);
    EXPECT_TRUE(run.SaveFailed);
    ASSERT_EQ(reported.size(), 2u);
    for (const std::string& message : reported) {
        EXPECT_EQ(message.rfind("無法寫入備份紀錄的索引檔「" + LogIndexPath(app) + "」", 0), 0u)
            << message;
    }
    EXPECT_EQ(table.Jobs[1].FilesCopied, 1);
    // The job file was written all the same.
    JobTable fileSeen;
    LoadJobFile(fileSeen, app, clock);
    ASSERT_EQ(fileSeen.Jobs.size(), 2u);
    EXPECT_EQ(fileSeen.Jobs[1].LastRun, table.Jobs[1].LastRun);
}

// A run's row reaches the log index as soon as its result is applied, a restore's as a
// backup's: the window and the command line keep the same index, whatever ends them next.
TEST_F(EngineTest, EveryRunsRowReachesTheLogIndexAtOnce) {
    for (const RunKind kind : {RunKind::Backup, RunKind::Restore}) {
        RunResult result;
        result.Ran = true;
        result.Kind = kind;
        result.Row.JobName = kind == RunKind::Backup ? "backed up" : "restored";
        result.Row.Status = kind == RunKind::Backup ? "備份完成" : "還原完成";
        const AppliedResult applied = session.Apply(result);
        EXPECT_TRUE(applied.LogIndexFailure.empty()) << applied.LogIndexFailure;
        const std::vector<LogRow> index = ParseLogIndex(DecodeCp950(FileText(LogIndexPath(app))));
        ASSERT_FALSE(index.empty());
        EXPECT_EQ(index.back(), result.Row);
        EXPECT_EQ(index.size(), logs.Rows.size());
    }
}

// The load asks about every missed run; a "later" answer reaches the file at once, and a
// command that only reads asks nobody and writes nothing.
TEST_F(EngineTest, LoadingAsksAboutMissedRunsAndKeepsALaterAnswer) {
    AddJob("missed");
    table.Jobs[0].NextRun = *DateTime::FromCivil(2026, 3, 4, 9, 0, 0);  // a day ago
    ASSERT_TRUE(session.SaveJobs().Ok());
    const std::string before = FileText(JobFilePath(app));

    JobSession reader(app, clock);
    const SessionLoad readOnly = reader.LoadReadOnly();
    EXPECT_TRUE(readOnly.Loaded);
    EXPECT_EQ(FileText(JobFilePath(app)), before);

    ScriptedPrompt prompt({testing::kAnswerLater});
    JobSession window(app, clock);
    const SessionLoad load = window.Load(prompt);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(load.Messages.empty());
    EXPECT_GT(window.Jobs().Jobs[0].NextRun, clock.Now());
    JobSession again(app, clock);
    again.LoadReadOnly();
    EXPECT_EQ(again.Jobs().Jobs[0].NextRun, window.Jobs().Jobs[0].NextRun);
    EXPECT_NE(window.Jobs().Jobs[0].Id, 0u);
}

}  // namespace
}  // namespace tessivar

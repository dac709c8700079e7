// How far a run is: the previous complete run sets the expectation, the walk corrects it,
// and the pace so far gives the time left.
#include "engine/run_estimate.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace tessivar {
namespace {

using testing::EngineTest;
using testing::WriteTree;

LogRow Row(const char* status, const char* copied, const char* unchanged, const char* failed) {
    LogRow row;
    row.JobName = "文件";
    row.Status = status;
    row.FilesCopied = copied;
    row.FilesUnchanged = unchanged;
    row.FilesFailed = failed;
    return row;
}

TEST(RunEstimateTest, ThePreviousCompleteBackupSetsTheExpectation) {
    EXPECT_EQ(PreviousRunFiles({}), 0);
    // Newest first: a stopped run and a restore say nothing of the tree's size.
    EXPECT_EQ(
        PreviousRunFiles({Row("備份中斷", "10", "0", "0"), Row("還原完成", "7", "0", "0"),
                          Row("備份完成", "1,000", "2,345", "5"), Row("備份完成", "1", "1", "1")}),
        3350);
    EXPECT_EQ(PreviousRunFiles({Row("備份中斷", "10", "0", "0")}), 0);
}

TEST(RunEstimateTest, FilesShareAndTimeLeft) {
    const DateTime now = DateTime::FromSeconds(4'000'000'000);
    const struct {
        const char* What;
        std::int64_t Expected;  // the previous run's files
        int Done;
        std::int64_t Elapsed;
        const char* Text;
    } cases[] = {
        {"no previous run: files and bytes so far", 0, 1234, 100, "已處理 1,234 個檔案，0 bytes"},
        {"half-way", 5000, 2500, 100, "已處理 2,500 / 5,000 個檔案 (50%)，剩餘約 1 分 40 秒"},
        {"too early for a pace", 5000, 10, 1, "已處理 10 / 5,000 個檔案 (0%)"},
        {"more files than last time", 1000, 1500, 60,
         "已處理 1,500 / 1,501 個檔案 (99%)，剩餘約 1 秒"},
        {"hours", 100000, 1000, 600, "已處理 1,000 / 100,000 個檔案 (1%)，剩餘約 16 小時 30 分"},
    };
    for (const auto& c : cases) {
        ProgressState state;
        state.Running = true;
        state.ExpectedFiles = c.Expected;
        state.Started = now.PlusSeconds(-c.Elapsed);
        state.Stats.FilesCopied = c.Done / 2;
        state.Stats.FilesUnchanged = c.Done - c.Done / 2;
        state.Stats.SourceFiles = c.Done;
        EXPECT_EQ(RunEstimateText(EstimateRun(state, now), 0), c.Text) << c.What;
    }
}

// The run reads the expectation from the list of runs the previous run left on disk.
TEST_F(EngineTest, ARunExpectsTheFilesOfItsJobsPreviousCompleteRun) {
    WriteTree(source, {{"a.txt", "a"}, {"b.txt", "b"}, {"sub/c.txt", "c"}});
    AddJob("文件", kCompareTime);
    Run();
    EXPECT_EQ(progress.Read().ExpectedFiles, 0) << "the first run knows nothing";
    clock.Advance(60);
    WriteTree(source, {{"d.txt", "d"}});
    Run();
    const ProgressState state = progress.Read();
    EXPECT_EQ(state.ExpectedFiles, 3);
    const RunEstimate estimate = EstimateRun(state, clock.Now());
    EXPECT_EQ(estimate.FilesExpected, 4) << "the tree grew since";
    EXPECT_EQ(estimate.FilesDone, 4);
}

}  // namespace
}  // namespace tessivar

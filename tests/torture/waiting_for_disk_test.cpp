// `run --due`, as the systemd timer starts it, with a job whose backup stick is plugged in
// now and then (fusefat on an image, mounted below /mnt): while the stick is away the job
// waits, with nothing written and its schedule kept; the first start after the stick is
// mounted backs it up.
#include <filesystem>

#include <gtest/gtest.h>

#include "torture/fuse_disk.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCopiedLabel = "已完成檔案總計　　：";
constexpr std::string_view kGoneLine = ": 備份目的地無法使用 (失敗)：";

class WaitingForDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        if (const std::string why = stick_.Prepare(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        InstallCli(app_);
    }

    // The one job's line of `list --json`.
    std::string ListedJob() {
        const CliResult list = RunCli(app_, {"list", "--json"});
        EXPECT_EQ(list.ExitCode, 0) << list.Stderr;
        return list.Stdout;
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    TestDisk stick_{kFat32, scratch_.Path(), "wait"};
    const std::string& mountPoint_ = stick_.MountPoint();
    FuseDisk* disk_ = &stick_.Disk();
};

TEST_F(WaitingForDiskTest, RunDueLeavesAJobWhoseStickIsAwayDueAndRunsItOnceTheStickIsThere) {
    if (const std::string why = disk_->Format(16); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    JobEntry job = BackupJob("stick", source_, mountPoint_ + "/Backup/", 3);
    job.NextRun = "2020/1/6";
    WriteJobFile(app_, {job});
    fs::create_directories(source_);
    WriteFileBytes(source_ + "notes.txt", "weekly notes");
    const std::string jobFile = ReadFileBytes(app_ + "/Backup.rtm");

    // Away: nothing is run or written, the job stays due, and the timer sees no failure.
    const CliResult away = RunCli(app_, {"run", "--due"});
    EXPECT_EQ(away.ExitCode, 0) << away.Description << away.Stdout << away.Stderr;
    EXPECT_EQ(away.Stdout, "");
    EXPECT_TRUE(RunLogPaths(app_).empty());
    EXPECT_FALSE(fs::exists(app_ + "/Log/SPFlog.log"));
    EXPECT_EQ(ReadFileBytes(app_ + "/Backup.rtm"), jobFile);
    EXPECT_TRUE(fs::is_empty(mountPoint_));
    const std::string waiting = ListedJob();
    EXPECT_TRUE(Contains(waiting, "\"waiting_for_disk\":\"" + mountPoint_ + "\"")) << waiting;
    EXPECT_TRUE(Contains(waiting, "\"next_run\":\"2020-01-06T00:00:00\"")) << waiting;

    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    EXPECT_TRUE(Contains(ListedJob(), "\"waiting_for_disk\":null"));
    const CliResult plugged = RunCli(app_, {"run", "--due"});
    EXPECT_EQ(plugged.ExitCode, 0) << plugged.Stdout << plugged.Stderr;
    EXPECT_EQ(SummaryCount(plugged.Stdout, kCopiedLabel), 1) << plugged.Stdout;
    EXPECT_EQ(ReadFileBytes(mountPoint_ + "/Backup/src/notes.txt"), "weekly notes");
    const std::string ran = ListedJob();
    EXPECT_FALSE(Contains(ran, "2020-01-06T00:00:00")) << "the schedule did not move on: " << ran;
    // Its schedule has moved on: the next start runs nothing.
    const std::size_t logs = RunLogPaths(app_).size();
    EXPECT_EQ(RunCli(app_, {"run", "--due"}).ExitCode, 0);
    EXPECT_EQ(RunLogPaths(app_).size(), logs);

    // Run by hand while the stick is away, the job still fails and says why.
    disk_->Unmount();
    const CliResult byHand = RunCli(app_, {"run", "stick"});
    EXPECT_EQ(byHand.ExitCode, 1) << byHand.Stdout << byHand.Stderr;
    EXPECT_EQ(CountOf(RunLogText(app_), kGoneLine), 1) << RunLogText(app_);
}

}  // namespace
}  // namespace tessivar::torture

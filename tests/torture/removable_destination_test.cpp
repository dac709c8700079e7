// Backups onto the file systems people plug in or mount, through the real command line:
// FAT32 (fusefat on an image made by mkfs.vfat), NTFS (ntfs-3g on an image made by mkntfs)
// and a cloud folder (rclone mount of a local folder with its write cache). Each is a FUSE
// file system the test starts as a process of its own, so that it can also "pull the disk
// out" by killing that process. Everything the test mounts is unmounted again, also when an
// assertion fails, and every step on a disk has a limit (a watchdog cuts off a disk that
// stops answering), so that a fault fails the test in seconds instead of hanging it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/folder_rename.h"
#include "support/deadline.h"
#include "support/file_nature.h"
#include "torture/disk_watchdog.h"
#include "torture/fuse_disk.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kCopiedLabel = "已完成檔案總計　　：";
constexpr std::string_view kUnchangedLabel = "備份已存在檔案總計：";
constexpr std::string_view kSourceLabel = "來源檔案總計　　　：";
constexpr std::string_view kGoneLine = ": 備份目的地無法使用 (失敗)：";

// The limit of a step that runs the command line (which RunCli bounds itself) and of one
// that only looks at the disk.
constexpr auto kRunStep = kRunTimeout + 30s;
constexpr std::chrono::seconds kLookStep{30};

class RemovableDestinationTest : public ::testing::TestWithParam<FileSystemKind> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        stick_ = std::make_unique<TestDisk>(GetParam(), scratch_.Path(),
                                            std::string("test-") + GetParam().Name);
        if (const std::string why = stick_->Prepare(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        mountPoint_ = stick_->MountPoint();
        disk_ = &stick_->Disk();
        watchdog_ = std::make_unique<DiskWatchdog>(*disk_);
        InstallCli(app_);
    }

    void TearDown() override {
        if (watchdog_ != nullptr) {
            watchdog_->Done();
            EXPECT_EQ(watchdog_->Overrun(), "");
            watchdog_.reset();
        }
        stick_.reset();
    }

    // The next step on the disk, and how long it may take before the disk is cut off.
    void Step(const std::string& name, std::chrono::milliseconds limit = kRunStep) {
        watchdog_->Step(name, limit);
    }

    void WriteSource(const std::string& name, const std::string& bytes,
                     std::int64_t seconds = 1700000001) {
        const std::string path = source_ + name;
        fs::create_directories(fs::path(path).parent_path());
        WriteFileBytes(path, bytes);
        SetFileTime(path, seconds);
    }

    // The run's log, this run's part only.
    CliResult Run(const std::string& job) {
        const std::size_t before = RunLogText(app_).size();
        CliResult result = RunCli(app_, {"run", job});
        lastLog_ = RunLogText(app_).substr(before);
        return result;
    }

    // The summary adds up: every source file was copied, failed or unchanged.
    void ExpectSummaryAddsUp(const std::string& output) {
        const auto source = SummaryCount(output, kSourceLabel);
        const auto copied = SummaryCount(output, kCopiedLabel);
        const auto failed = SummaryCount(output, kFailedLabel);
        const auto unchanged = SummaryCount(output, kUnchangedLabel);
        ASSERT_TRUE(source && copied && failed && unchanged) << output;
        EXPECT_EQ(*source, *copied + *failed + *unchanged) << output;
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string mountPoint_;
    std::unique_ptr<TestDisk> stick_;
    FuseDisk* disk_ = nullptr;
    std::unique_ptr<DiskWatchdog> watchdog_;
    std::string lastLog_;
};

TEST_P(RemovableDestinationTest, BacksUpIncrementallySyncsAndSurvivesAFullOrPulledDisk) {
    const FileSystemKind& kind = GetParam();
    const std::string backup = mountPoint_ + "/Backup/src";
    if (const std::string why = disk_->Format(16); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    // By time and size: a cloud mount whose process is killed while it still uploads from
    // its cache can leave empty files that carry their source's time.
    WriteJobFile(app_, {BackupJob("stick", source_, mountPoint_ + "/Backup/", 3),
                        SyncJob("mirror", source_, mountPoint_ + "/Backup/", 3, false)});
    for (int i = 0; i < 12; ++i) {
        // Odd seconds: FAT keeps only even ones.
        WriteSource("docs/part-" + std::to_string(i) + ".txt", std::string(1000 + i, 'a' + i % 26),
                    1700000001 + 2 * i);
    }
    WriteSource("Report.txt", "quarterly numbers");
    WriteSource("read-only.txt", "keep me");
    ::chmod((source_ + "read-only.txt").c_str(), 0444);
    const int files = 14;

    // Unplugged: the mount point is an empty folder of the system disk. Nothing is written.
    Step("a run with the disk unplugged");
    {
        const CliResult refused = Run("stick");
        EXPECT_EQ(refused.ExitCode, 1) << refused.Description << refused.Stdout << refused.Stderr;
        EXPECT_EQ(CountOf(lastLog_, kGoneLine), 1) << lastLog_;
        EXPECT_TRUE(fs::is_empty(mountPoint_));
    }

    Step("the disk plugged in", kLookStep);
    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    Step("the first backup");
    const CliResult full = Run("stick");
    EXPECT_EQ(full.ExitCode, 0) << full.Stdout << full.Stderr << lastLog_;
    EXPECT_EQ(SummaryCount(full.Stdout, kCopiedLabel), files) << full.Stdout;
    ExpectSummaryAddsUp(full.Stdout);
    EXPECT_EQ(CountOf(lastLog_, "(失敗)"), 0) << lastLog_;
    EXPECT_TRUE(TreeDifferences(source_, backup).empty());

    // Twice nothing changed: the times stuck, so nothing is copied again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Step("a run with nothing changed");
        const CliResult again = Run("stick");
        EXPECT_EQ(again.ExitCode, 0) << again.Stdout << lastLog_;
        EXPECT_EQ(SummaryCount(again.Stdout, kCopiedLabel), 0) << again.Stdout << lastLog_;
        EXPECT_EQ(SummaryCount(again.Stdout, kUnchangedLabel), files) << again.Stdout;
    }

    // A rename that only changes the case: the backup follows it and keeps the data.
    fs::rename(source_ + "Report.txt", source_ + "report.txt");
    Step("a sync after a rename of the case");
    const CliResult renamed = Run("mirror");
    EXPECT_EQ(renamed.ExitCode, 0) << renamed.Stdout << lastLog_;
    ExpectSummaryAddsUp(renamed.Stdout);
    EXPECT_EQ(ReadFileBytes(backup + "/report.txt"), "quarterly numbers");
    EXPECT_TRUE(TreeDifferences(source_, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup));

    // A name the destination cannot hold says so.
    if (kind.CaseInsensitive) {
        WriteSource("notes 10:30.txt", "minutes");
        Step("a name the disk cannot hold");
        const CliResult named = Run("stick");
        EXPECT_EQ(named.ExitCode, 1);
        EXPECT_TRUE(Contains(lastLog_, ": 備份檔案 (失敗)：" + source_ + "notes 10:30.txt" +
                                           " 目的地不接受這個名稱 (含有不允許的字元或太長)"))
            << lastLog_;
        ExpectSummaryAddsUp(named.Stdout);
        fs::remove(source_ + "notes 10:30.txt");
    }

    // A full disk fails what does not fit, keeps every older copy and still sums up.
    if (kind.FullDiskShows) {
        WriteSource("big.bin", std::string(24u << 20, 'b'));
        Step("a run onto the full disk");
        const CliResult fullDisk = Run("stick");
        EXPECT_EQ(fullDisk.ExitCode, 1);
        EXPECT_TRUE(Contains(lastLog_, source_ + "big.bin 目的地的磁碟空間不足")) << lastLog_;
        ExpectSummaryAddsUp(fullDisk.Stdout);
        fs::remove(source_ + "big.bin");
        EXPECT_TRUE(TreeDifferences(source_, backup).empty());
    }

    // Pulled out during a run: the job ends with one line, soon.
    for (int i = 0; i < kind.PulledOutFiles; ++i) {
        WriteSource("many/f" + std::to_string(i) + ".txt", std::string(4096, 'm'));
    }
    {
        const std::size_t before = RunLogText(app_).size();
        CliProcess run(app_, {"run", "stick"});
        ASSERT_TRUE(run.Started());
        constexpr std::chrono::seconds kCopyWait{60};
        Step("the run's first copies on the disk", kCopyWait + kLookStep);
        bool copying = false;
        for (const auto deadline = std::chrono::steady_clock::now() + kCopyWait;
             !copying && std::chrono::steady_clock::now() < deadline && !run.Wait(10ms);) {
            std::error_code ignored;
            copying = fs::exists(backup + "/many/f1.txt", ignored) ||
                      fs::exists(backup + "/many/f100.txt", ignored);
        }
        if (!copying) {
            GTEST_SKIP() << "the run ended before the disk could be pulled out";
        }
        Step("the disk pulled out", 2 * testing::kKillDeadline + kLookStep);
        disk_->Kill();
        constexpr std::chrono::seconds kEndWait{30};
        Step("the run's end without the disk", kEndWait + kLookStep);
        ASSERT_TRUE(run.Wait(kEndWait))
            << "the run did not end after the disk went away: " << run.State();
        const std::string log = RunLogText(app_).substr(before);
        EXPECT_EQ(run.ExitCode(), 1) << run.Describe();
        EXPECT_EQ(CountOf(log, kGoneLine), 1) << log;
        EXPECT_LE(CountOf(log, ": 備份檔案 (失敗)："), 1) << log;
        ExpectSummaryAddsUp(run.Stdout());
    }

    // Plugged in again, the next run completes the tree.
    Step("the disk plugged in again", kLookStep + 2 * testing::kKillDeadline);
    disk_->Unmount();
    ASSERT_EQ(disk_->Mount(), "");
    Step("the run that completes the tree");
    const CliResult completed = Run("stick");
    EXPECT_EQ(completed.ExitCode, 0) << completed.Stdout << lastLog_;
    EXPECT_TRUE(TreeDifferences(source_, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup));
    EXPECT_TRUE(TemporaryLeftovers(mountPoint_).empty());
}

// A sparse disk image copies with the same bytes (FAT has no holes: the zeros are written);
// tags and access lists of a file and a folder are kept, or their lines name them as not
// kept (always on FAT), and the run still succeeds.
TEST_P(RemovableDestinationTest, SparseAndTaggedFilesCopyOrSayWhatWasNotKept) {
    using testing::AccessList;
    using testing::Attribute;
    using testing::kMiB;
    const bool fat = std::string_view(GetParam().Name) == "fat32";
    const std::string backup = mountPoint_ + "/Backup/src/";
    if (const std::string why = disk_->Format(64); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    WriteJobFile(app_, {BackupJob("stick", source_, mountPoint_ + "/Backup/", 3)});
    WriteSource("project/notes.txt", "notes");
    WriteSource("tagged.txt", "tagged");
    testing::MakeSparse(source_ + "disk.img", 24 * kMiB,
                        {{0, std::string(70000, 's')},
                         {12 * kMiB + 7, std::string(5000, 'm')},
                         {24 * kMiB - 100, std::string(100, 'e')}});
    SetFileTime(source_ + "disk.img", 1700000001);
    for (const std::string item : {"tagged.txt", "project"}) {
        testing::SetAttribute(source_ + item, "user.xdg.tags", "red");
        testing::SetAttribute(source_ + item, "system.posix_acl_access", AccessList(1234));
    }
    Step("the disk plugged in", kLookStep);
    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    Step("a backup of sparse and tagged files");
    const CliResult run = Run("stick");
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr << lastLog_;
    EXPECT_EQ(SummaryCount(run.Stdout, kCopiedLabel), 3) << run.Stdout;
    ExpectSummaryAddsUp(run.Stdout);
    EXPECT_EQ(CountOf(lastLog_, "(失敗)"), 0) << lastLog_;
    EXPECT_TRUE(ReadFileBytes(backup + "disk.img") == ReadFileBytes(source_ + "disk.img"));
    const struct {
        std::string Item;
        std::string Line;
    } named[] = {{"tagged.txt", ": 備份檔案 (成功)：" + source_ + "tagged.txt (未保留：延伸屬性)"},
                 {"project", ": 備份資料夾 (成功)：" + source_ + "project/ (未保留：延伸屬性)"}};
    for (const auto& n : named) {
        SCOPED_TRACE(n.Item);
        if (fat || Contains(lastLog_, n.Line)) {
            EXPECT_TRUE(Contains(lastLog_, n.Line)) << lastLog_;
        } else {
            for (const char* name : {"user.xdg.tags", "system.posix_acl_access"}) {
                EXPECT_EQ(Attribute(backup + n.Item, name), Attribute(source_ + n.Item, name));
            }
        }
    }
    // Nothing changed: nothing is copied again.
    Step("a run with nothing changed");
    const CliResult again = Run("stick");
    EXPECT_EQ(again.ExitCode, 0) << again.Stdout << lastLog_;
    EXPECT_EQ(SummaryCount(again.Stdout, kCopiedLabel), 0) << again.Stdout << lastLog_;
    EXPECT_TRUE(TreeDifferences(source_, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup));
}

// A job that keeps versions on such a disk: where the file system makes no hard links (FAT,
// a cloud mount) the unchanged files are copied and the log says so once; every version is a
// whole tree, and the summary adds up.
TEST_P(RemovableDestinationTest, AVersionedJobMakesWholeVersionsWhereLinksCannotBeMade) {
    const FileSystemKind& kind = GetParam();
    if (const std::string why = disk_->Format(16); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    Step("the disk plugged in", kLookStep);
    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    Step("two versions on the disk", 2 * kRunStep);
    for (int i = 0; i < 6; ++i) {
        WriteSource("docs/part-" + std::to_string(i) + ".txt", std::string(500 + i, 'v'),
                    1700000001 + 2 * i);
    }
    const CliResult added =
        RunCli(app_, {"add", "v", "--source", source_, "--destination",
                      mountPoint_ + "/Backup/<yyyy>-<mm>-<dd>-<hh>-<nn>-<ss>/", "--mode",
                      "incremental", "--sub-folders", "--versions", "on"});
    ASSERT_EQ(added.ExitCode, 0) << added.Stderr;
    const CliResult first = Run("v");
    EXPECT_EQ(first.ExitCode, 0) << first.Stdout << lastLog_;
    // A second of its own: a new version.
    std::this_thread::sleep_for(1100ms);
    WriteSource("docs/part-0.txt", "changed", 1700000101);
    const CliResult second = Run("v");
    EXPECT_EQ(second.ExitCode, 0) << second.Stdout << lastLog_;
    ExpectSummaryAddsUp(second.Stdout);
    const bool links = std::string_view(kind.Name) == "ntfs";
    EXPECT_EQ(CountOf(lastLog_, "目的地不支援硬連結，未變更的檔案已改為複製"), links ? 0 : 1)
        << lastLog_;
    std::vector<std::string> versions;
    for (const fs::directory_entry& entry : fs::directory_iterator(mountPoint_ + "/Backup")) {
        if (entry.is_directory() && entry.path().filename().string()[0] != '.') {
            versions.push_back(entry.path().string() + "/src");
        }
    }
    ASSERT_EQ(versions.size(), 2u);
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(ReadFileBytes(versions[0] + "/docs/part-0.txt"), std::string(500, 'v'));
    EXPECT_TRUE(TreeDifferences(source_, versions[1]).empty())
        << ::testing::PrintToString(TreeDifferences(source_, versions[1]));
    EXPECT_TRUE(TemporaryLeftovers(mountPoint_).empty());
    // Both are listed as complete versions, and nothing else is.
    const CliResult listed = RunCli(app_, {"backups", "v", "--json"});
    EXPECT_EQ(listed.ExitCode, 0) << listed.Stderr;
    EXPECT_EQ(CountOf(listed.Stdout, "\"status\":\"complete\""), 2) << listed.Stdout;
    EXPECT_EQ(CountOf(listed.Stdout, "\"folder\":"), 2) << listed.Stdout;

    // Keeping only the newest, a third version's run removes the two before it, and leaves
    // nothing of them that looks like a version or a removal still to finish.
    const CliResult kept = RunCli(app_, {"set", "v", "--keep-last", "1"});
    ASSERT_EQ(kept.ExitCode, 0) << kept.Stderr;
    std::this_thread::sleep_for(1100ms);
    const CliResult third = Run("v");
    EXPECT_EQ(third.ExitCode, 0) << third.Stdout << lastLog_;
    EXPECT_EQ(CountOf(lastLog_, "（沒有規則保留）"), 2) << lastLog_;
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(mountPoint_ + "/Backup")) {
        for (const fs::directory_entry& inside : fs::directory_iterator(entry.path())) {
            left.push_back(inside.path().string());
        }
    }
    ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(fs::path(left[0]).filename(), ".src.quillmere-version");
    EXPECT_EQ(fs::path(left[1]).filename(), "src");
    EXPECT_TRUE(TreeDifferences(source_, left[1]).empty());
    const CliResult listedAfter = RunCli(app_, {"backups", "v", "--json"});
    EXPECT_EQ(CountOf(listedAfter.Stdout, "\"status\":\"complete\""), 1) << listedAfter.Stdout;
}

// Where a renamed folder loses what it held, a trial finds out, also on a disk whose type
// the mount table does not tell.
TEST_P(RemovableDestinationTest, ARenameTrialFindsTheDisksThatLoseARenamedFoldersContent) {
    if (const std::string why = disk_->Format(16); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    MountTables unknown;
    unknown.Mounted = scratch_.Path() + "/no-mounts";
    WriteFileBytes(unknown.Mounted, "");
    const bool keeps = std::string_view(GetParam().Name) == "ntfs";
    for (const MountTables& tables : {unknown, MountTables{}}) {
        SCOPED_TRACE(tables.Mounted);
        EXPECT_EQ(FolderRenameKeepsContent(mountPoint_, "src", tables), keeps);
        EXPECT_TRUE(fs::is_empty(mountPoint_)) << "the trial left something";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, RemovableDestinationTest,
    ::testing::Values(kFat32, FileSystemKind{"ntfs", {"ntfs-3g", "mkntfs"}, false, true, 400},
                      FileSystemKind{"rclone", {"rclone"}, false, false, 400}),
    [](const ::testing::TestParamInfo<FileSystemKind>& info) {
        return std::string(info.param.Name);
    });

}  // namespace
}  // namespace tessivar::torture

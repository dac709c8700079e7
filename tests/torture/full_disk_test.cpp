// A destination that fills up during a run: an 8 MiB tmpfs, mounted by the test, that
// already holds an older backup of part of the tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/tree.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using testing::ReadTree;
using testing::Tree;

constexpr std::size_t kMiB = 1024 * 1024;

// Bytes that differ in every block from one version to the next.
std::string VersionBytes(const std::string& name, int version, std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    const std::string block = name + " version " + std::to_string(version) + " | ";
    while (bytes.size() < size) {
        bytes += block;
    }
    bytes.resize(size);
    return bytes;
}

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        if (const std::string why = disk_.Mount(mount_, "8m"); !why.empty()) {
            GTEST_SKIP() << "the full destination is a small tmpfs: " << why;
        }
        InstallCli(app_);
        WriteJobFile(app_, {BackupJob("disk", source_, mount_ + "/", 0)});
    }

    // Also after a failed assertion, before the scratch folder goes.
    void TearDown() override { disk_.Unmount(); }

    void WriteSource(const std::string& name, int version, std::size_t size) {
        const std::string path = source_ + name;
        fs::create_directories(fs::path(path).parent_path());
        WriteFileBytes(path, VersionBytes(name, version, size));
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string mount_ = scratch_.Path() + "/small-disk";
    std::string backup_ = mount_ + "/src";
    TmpfsMount disk_;
};

TEST_F(FullDiskTest, FilesThatDoNotFitFailWhileEveryOlderCopyStaysAndTheRunEndsWithItsSummary) {
    // The older backup: half the disk in a folder of large and small files.
    const int kLarge = 4;
    const int kSmall = 10;
    for (int i = 0; i < kLarge; ++i) {
        WriteSource("old/large-" + std::to_string(i) + ".bin", 1, kMiB);
    }
    for (int i = 0; i < kSmall; ++i) {
        WriteSource("old/small-" + std::to_string(i) + ".txt", 1, 3000);
    }
    const CliResult first = RunCli(app_, {"run", "disk"});
    ASSERT_EQ(first.ExitCode, 0) << first.Description << "\n" << first.Stdout << first.Stderr;
    ASSERT_TRUE(TreeDifferences(source_, backup_).empty());
    const Tree older = ReadTree(backup_);

    // Every older file changes, and the top folder (walked before the sub-folder) gets new
    // files worth twice the free space: once they are copied, no room is left for a
    // temporary copy of a large file.
    for (int i = 0; i < kLarge; ++i) {
        WriteSource("old/large-" + std::to_string(i) + ".bin", 2, kMiB);
    }
    for (int i = 0; i < kSmall; ++i) {
        WriteSource("old/small-" + std::to_string(i) + ".txt", 2, 3000);
    }
    for (int i = 0; i < 8; ++i) {
        WriteSource("fill-" + std::to_string(i) + ".bin", 2, kMiB);
    }

    const CliResult full = RunCli(app_, {"run", "disk"});
    ASSERT_TRUE(full.Ended);
    EXPECT_EQ(full.ExitCode, 1) << full.Description << "\n" << full.Stdout << full.Stderr;

    // Each copy is the new file, the older copy as it was, or absent where there was none.
    const Tree now = ReadTree(backup_);
    const Tree wanted = ReadTree(source_);
    std::int64_t notCopied = 0;
    for (const auto& [path, bytes] : wanted) {
        const auto copy = now.find(path);
        if (copy != now.end() && copy->second == bytes) {
            continue;
        }
        ++notCopied;
        const auto old = older.find(path);
        if (old == older.end()) {
            EXPECT_TRUE(copy == now.end()) << path << " is in the backup, but incomplete";
        } else {
            ASSERT_TRUE(copy != now.end()) << "the older copy of " << path << " is gone";
            EXPECT_TRUE(copy->second == old->second)
                << path << " is neither its older copy nor the new file";
        }
    }
    for (const auto& [path, bytes] : now) {
        EXPECT_TRUE(wanted.count(path) == 1) << "the backup holds " << path;
    }
    for (int i = 0; i < kLarge; ++i) {
        const std::string path = "old/large-" + std::to_string(i) + ".bin";
        EXPECT_TRUE(now.count(path) == 1 && now.at(path) == older.at(path))
            << "no room was left for a new copy of " << path << ", yet the older one changed";
    }
    EXPECT_GE(notCopied, kLarge);

    // The failures are counted and logged one by one, and the run still writes its summary
    // and footer.
    EXPECT_EQ(SummaryCount(full.Stdout, kFailedLabel), notCopied) << full.Stdout;
    const std::string log = RunLogText(app_);
    EXPECT_EQ(CountOf(log, ": 備份檔案 (失敗)："), notCopied) << log;
    EXPECT_EQ(SummaryCount(log, kFailedLabel), notCopied);
    EXPECT_EQ(SummaryStatus(log), "備份完成");
    const std::size_t summary = log.rfind("備份專案名稱　　　：disk");
    ASSERT_NE(summary, std::string::npos) << log;
    EXPECT_NE(log.find("完成時間：", summary), std::string::npos) << "no footer after the summary";

    EXPECT_TRUE(TemporaryLeftovers(mount_).empty())
        << ::testing::PrintToString(TemporaryLeftovers(mount_));
}

}  // namespace
}  // namespace tessivar::torture

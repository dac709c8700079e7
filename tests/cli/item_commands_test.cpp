// versions and restore --item through the real quillmere-cli: what they print, what they
// restore and where, and the exit status of every refusal, which must leave everything
// as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "platform/instance_lock.h"
#include "support/trash_records.h"
#include "support/tree.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using testing::ReadTree;
using testing::SetModified;
using testing::SnapshotTree;
using testing::Tree;
using testing::WriteTree;

constexpr time_t kFirst = 1780000000;
constexpr time_t kSecond = 1780100000;

// "2026-05-28T23:06:40": the local time of the moment, as --json writes it.
std::string IsoOf(time_t seconds) {
    struct tm local {};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

class ItemCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(dataHome != nullptr && *dataHome != '\0')
            << "run through ctest, which points XDG_DATA_HOME at a folder of the build tree";
        // In the data folder, so that the trash there takes the files a restore replaces.
        scratch_ = std::make_unique<ScratchFolder>(dataHome);
        root_ = scratch_->Path() + "/";
        source_ = root_ + "src/";
        app_ = InstallCli(root_ + "app");
        WriteJobFile(app_,
                     {BackupJob("docs", source_, root_ + "out/<yyyy>-<mm>-<dd>-<hh>-<nn>/", 3)});
        // Three backups: report.txt changed before the third; notes/ in all of them.
        for (const auto& [name, content, time] :
             {std::tuple{"2026-12-01-09-00", "first", kFirst},
              std::tuple{"2026-12-02-09-00", "first", kFirst},
              std::tuple{"2026-12-03-09-00", "second!", kSecond}}) {
            const std::string backup = root_ + "out/" + name + "/src/";
            WriteTree(backup, {{"report.txt", content}, {"notes/a.txt", "a"}});
            SetModified(backup + "report.txt", time);
        }
        WriteTree(source_, {{"report.txt", "current work"}, {"notes/a.txt", "a"}});
    }

    void TearDown() override {
        if (scratch_) {
            tessivar::testing::RemoveTrashRecords(tessivar::testing::TrashRecordsUnder(root_));
        }
    }

    CliResult Cli(const std::vector<std::string>& args) const { return RunCli(app_, args); }

    // Everything a restore could change: the source, the backups and the folders beside
    // them (the application folder, with its copy of the program, aside).
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> all;
        for (const char* part : {"src", "out"}) {
            for (const auto& [path, state] : SnapshotTree(root_ + part)) {
                all[std::string(part) + "/" + path] = state;
            }
        }
        for (const auto& entry : fs::directory_iterator(root_)) {
            all[entry.path().filename().string()] += "";
        }
        return all;
    }

    std::unique_ptr<ScratchFolder> scratch_;
    std::string root_, source_, app_;
};

TEST_F(ItemCommandsTest, VersionsListsEachDistinctVersionNewestFirst) {
    const CliResult json = Cli({"versions", "docs", source_ + "report.txt", "--json"});
    EXPECT_EQ(json.ExitCode, 0) << json.Stderr;
    EXPECT_EQ(json.Stdout,
              "{\"backup\":\"2026-12-03-09-00\",\"started\":\"2026-12-03T09:00:00\",\"size\":7,"
              "\"modified\":\"" +
                  IsoOf(kSecond) +
                  "\",\"until\":\"2026-12-03-09-00\",\"folder\":false}\n"
                  "{\"backup\":\"2026-12-01-09-00\",\"started\":\"2026-12-01T09:00:00\","
                  "\"size\":5,\"modified\":\"" +
                  IsoOf(kFirst) + "\",\"until\":\"2026-12-02-09-00\",\"folder\":false}\n");
    // Relative to the source, one line each.
    const CliResult text = Cli({"versions", "docs", "report.txt"});
    EXPECT_EQ(text.ExitCode, 0) << text.Stderr;
    EXPECT_EQ(CountOf(text.Stdout, "\n"), 2) << text.Stdout;
    EXPECT_TRUE(Contains(text.Stdout, "備份：2026-12-01-09-00 至 2026-12-02-09-00")) << text.Stdout;
}

TEST_F(ItemCommandsTest, RestoreItemPutsTheChosenVersionBackAndTheCurrentInTheTrash) {
    const CliResult result =
        Cli({"restore", "docs", "--item", "report.txt", "--from", "2026-12-02T12:00"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(ReadFileBytes(source_ + "report.txt"), "first");
    bool trashed = false;
    for (const tessivar::testing::TrashRecord& record :
         tessivar::testing::TrashRecordsUnder(source_)) {
        trashed = trashed || (record.originalPath == source_ + "report.txt" &&
                              ReadFileBytes(record.trashedPath) == "current work");
    }
    EXPECT_TRUE(trashed);
    const std::string log = RunLogText(app_);
    EXPECT_TRUE(
        Contains(log, ": 還原檔案 (成功)：" + root_ + "out/2026-12-02-09-00/src/report.txt"))
        << log;
    const std::optional<std::vector<LogRow>> rows = ReadLogIndexFile(app_);
    ASSERT_TRUE(rows && !rows->empty());
    EXPECT_EQ(rows->back().Status, "還原完成");
}

// --beside names the newest backup's start; --to takes a folder relative to where the
// command was given, and the item's name alone.
TEST_F(ItemCommandsTest, RestoreItemBesideOrIntoAFolder) {
    EXPECT_EQ(Cli({"restore", "docs", "--item", source_ + "report.txt", "--beside"}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(source_ + "report (還原 2026-12-03 09.00).txt"), "second!");
    EXPECT_EQ(ReadFileBytes(source_ + "report.txt"), "current work");

    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const CliResult into = Cli({"restore", "docs", "--item", "notes", "--to", "picked", "--json"});
    fs::current_path(before);
    EXPECT_EQ(into.ExitCode, 0) << into.Stderr;
    EXPECT_EQ(ReadTree(root_ + "picked"), (Tree{{"notes/", ""}, {"notes/a.txt", "a"}}));
    EXPECT_TRUE(Contains(into.Stdout, "\"status\":\"ok\"")) << into.Stdout;
}

TEST_F(ItemCommandsTest, ADryRunShowsWhatItWouldRestoreAndWritesNothing) {
    const auto before = Snapshot();
    const CliResult result = Cli({"restore", "docs", "--item", "report.txt", "--dry-run"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_TRUE(Contains(result.Stdout, root_ + "out/2026-12-03-09-00/src/report.txt"))
        << result.Stdout;
    EXPECT_TRUE(Contains(result.Stdout, "需要還原檔案總計　：1")) << result.Stdout;
    EXPECT_EQ(Snapshot(), before);
}

// Bad usage and items or backups that are not there: exit 2, a word on stderr, nothing
// written.
TEST_F(ItemCommandsTest, RefusalsEndWithStatusTwoAndTouchNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"versions", "docs"},
        {"versions", "docs", "report.txt", "--all"},
        {"versions", "nobody", "report.txt"},
        {"versions", "docs", "never.txt"},
        {"versions", "docs", root_ + "report.txt"},  // outside the source
        {"restore", "docs", "--item"},
        {"restore", "docs", "--item", "report.txt", "--beside", "--to", root_},
        {"restore", "docs", "--item", "report.txt", "--dry-run", "--json"},
        {"restore", "docs", "--item", "report.txt", "--from"},
        {"restore", "docs", "--from", "2026-12-01-09-00"},  // a whole restore has no --from
        {"restore", "nobody", "--item", "report.txt"},
        {"restore", "docs", "--item", "never.txt"},
        {"restore", "docs", "--item", "../report.txt"},
        {"restore", "docs", "--item", "report.txt", "--from", "2026-11-30-09-00"},
        {"restore", "docs", "--item", "report.txt", "--from", "2026-11-30T09:00"},
    };
    const auto before = Snapshot();
    for (const std::vector<std::string>& args : cases) {
        std::string line;
        for (const std::string& arg : args) {
            line += arg + " ";
        }
        SCOPED_TRACE(line);
        const CliResult result = Cli(args);
        EXPECT_EQ(result.ExitCode, 2) << result.Stdout << result.Stderr;
        EXPECT_FALSE(result.Stderr.empty());
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ItemCommandsTest, ABackupWithoutTheItemIsNoSuchItem) {
    fs::remove(root_ + "out/2026-12-02-09-00/src/report.txt");
    const CliResult result =
        Cli({"restore", "docs", "--item", "report.txt", "--from", "2026-12-02-09-00"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(ReadFileBytes(source_ + "report.txt"), "current work");
}

// A restore writes, so it waits for no window: it refuses while the window runs; its
// preview and versions only read and run beside it.
TEST_F(ItemCommandsTest, OnlyARestoreThatWritesNeedsTheLock) {
    InstanceLock window;
    ASSERT_TRUE(window.TryAcquire(app_).Acquired());
    EXPECT_EQ(Cli({"restore", "docs", "--item", "report.txt"}).ExitCode, 3);
    EXPECT_EQ(ReadFileBytes(source_ + "report.txt"), "current work");
    EXPECT_EQ(Cli({"restore", "docs", "--item", "report.txt", "--dry-run"}).ExitCode, 0);
    EXPECT_EQ(Cli({"versions", "docs", "report.txt"}).ExitCode, 0);
}

}  // namespace
}  // namespace tessivar::torture

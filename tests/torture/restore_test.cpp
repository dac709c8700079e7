// Restores through the real command line: the newest backup of a dated job, a restore
// without its backup, and what each mode does to work done after the backup. Nothing of
// the source may be lost without a copy in the trash ($XDG_DATA_HOME/Trash of the test).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/trash_records.h"
#include "support/tree.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using testing::ReadTree;
using testing::Tree;
using testing::WriteTree;

constexpr std::string_view kRestoreStatusLabel = "還原執行狀態　　　：";

// The status of the last restore summary in the text ("還原完成", "還原失敗").
std::string RestoreStatus(const std::string& text) {
    const std::size_t at = text.rfind(kRestoreStatusLabel);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + kRestoreStatusLabel.size();
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(dataHome != nullptr && *dataHome != '\0')
            << "XDG_DATA_HOME is not set: a restore moves files into the trash, so run this "
               "through ctest, which points XDG_DATA_HOME at a folder of the build tree";
        // GIO takes the trash of XDG_DATA_HOME only for items on the home folder's file
        // system: the scratch folder goes there.
        scratch_ = std::make_unique<ScratchFolder>(dataHome);
        ASSERT_FALSE(scratch_->Path().empty());
        const char* home = std::getenv("HOME");
        struct stat homeStat {};
        struct stat scratchStat {};
        if (home == nullptr || ::stat(home, &homeStat) != 0 ||
            ::stat(scratch_->Path().c_str(), &scratchStat) != 0 ||
            homeStat.st_dev != scratchStat.st_dev) {
            GTEST_SKIP() << "the scratch folder is not on the home folder's file system";
        }
        root_ = scratch_->Path() + "/";
        app_ = InstallCli(root_ + "app");
    }

    void TearDown() override {
        if (scratch_) {
            testing::RemoveTrashRecords(testing::TrashRecordsUnder(root_));
        }
    }

    // The content the trash holds of the file that was at path; nullopt when none.
    static std::optional<std::string> Trashed(const std::string& path) {
        for (const testing::TrashRecord& record : testing::TrashRecordsUnder(path)) {
            if (record.originalPath == path && fs::exists(record.infoFile)) {
                return ReadFileBytes(record.trashedPath);
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<ScratchFolder> scratch_;
    std::string root_;
    std::string app_;
};

// After a backup a file is edited and another deleted. Every mode brings the deleted one
// back; a mode that restores the edited one first moves it into the trash, with the record
// that brings it back; the fourth mode leaves it alone.
TEST_F(RestoreTest, EveryModeKeepsNewerWorkInTheTrashOrInPlace) {
    struct Case {
        const char* Mode;
        bool RestoresEdited;
    };
    const Case cases[] = {{"0", true}, {"1", true}, {"2", true}, {"3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--mode ") + c.Mode);
        const std::string base = root_ + "mode" + c.Mode + "/";
        const std::string source = base + "work/";
        WriteJobFile(app_, {BackupJob("work", source, base + "out/", 1)});
        WriteTree(source, {{"edited.txt", "as backed up"},
                           {"deleted.txt", "deleted after the backup"},
                           {"sub/same.txt", "same"}});
        SetFileTime(source + "edited.txt", 1600000000);
        const CliResult backup = RunCli(app_, {"run", "work"});
        ASSERT_EQ(backup.ExitCode, 0) << backup.Stdout << backup.Stderr;

        WriteFileBytes(source + "edited.txt", "edited after the backup, longer");
        SetFileTime(source + "edited.txt", 1700000000);
        fs::remove(source + "deleted.txt");
        const CliResult restore = RunCli(app_, {"restore", "work", "--mode", c.Mode});
        ASSERT_TRUE(restore.Ended);
        EXPECT_EQ(restore.ExitCode, 0) << restore.Stdout << restore.Stderr;
        EXPECT_EQ(RestoreStatus(restore.Stdout), "還原完成") << restore.Stdout;

        const Tree now = ReadTree(source);
        EXPECT_EQ(now.at("deleted.txt"), "deleted after the backup");
        EXPECT_EQ(now.at("sub/same.txt"), "same");
        if (c.RestoresEdited) {
            EXPECT_EQ(now.at("edited.txt"), "as backed up");
            EXPECT_EQ(Trashed(source + "edited.txt"),
                      std::optional<std::string>("edited after the backup, longer"));
        } else {
            EXPECT_EQ(now.at("edited.txt"), "edited after the backup, longer");
            EXPECT_EQ(Trashed(source + "edited.txt"), std::nullopt);
        }
        // The deleted file had nothing to put aside.
        EXPECT_EQ(Trashed(source + "deleted.txt"), std::nullopt);
    }
}

// A dated job restores from its newest backup (by the date its folder's name gives),
// never from the folder the template gives now, and verify compares with the same one.
TEST_F(RestoreTest, ADatedJobRestoresAndVerifiesItsNewestBackup) {
    const std::string source = root_ + "work/";
    const std::string out = root_ + "out/";
    WriteJobFile(app_, {BackupJob("dated", source, out + "<yyyy>-<mm>-<dd>-<hh>-<nn>/", 0)});
    WriteTree(source, {{"report.txt", "today's draft"}});
    WriteTree(out + "2026-11-30-08-00/work", {{"report.txt", "older"}});
    WriteTree(out + "2026-12-02-09-30/work", {{"report.txt", "newest"}, {"sub/a.txt", "a"}});
    WriteTree(out + "2026-12-02-09-05/work", {{"report.txt", "earlier that day"}});
    WriteTree(out + "2026-12-31-25-00/work", {{"report.txt", "no such hour"}});
    WriteTree(out + "2027-01-01-00-00/", {});  // holds no backup of this job
    // Written last, yet older by its name.
    SetFileTime(out + "2026-11-30-08-00/work", 2000000000);

    const CliResult restore = RunCli(app_, {"restore", "dated"});
    ASSERT_TRUE(restore.Ended);
    EXPECT_EQ(restore.ExitCode, 0) << restore.Stdout << restore.Stderr;
    EXPECT_EQ(RestoreStatus(restore.Stdout), "還原完成") << restore.Stdout;
    EXPECT_EQ(ReadTree(source), (Tree{{"report.txt", "newest"}, {"sub/", ""}, {"sub/a.txt", "a"}}));
    EXPECT_EQ(Trashed(source + "report.txt"), std::optional<std::string>("today's draft"));
    EXPECT_TRUE(Contains(RunLogText(app_), "還原存放資料夾　　：" + out + "2026-12-02-09-30/work"))
        << RunLogText(app_);

    const CliResult verify = RunCli(app_, {"verify", "dated"});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Stdout << verify.Stderr;
    EXPECT_TRUE(Contains(verify.Stdout, "驗證備份資料夾　　：" + out + "2026-12-02-09-30/work"))
        << verify.Stdout;
}

// Without its backup a restore fails with one line naming the folder, exit status 1, and
// writes nothing.
TEST_F(RestoreTest, ARestoreWithoutItsBackupFailsAndWritesNothing) {
    struct Case {
        const char* Name;
        const char* Destination;  // below the scratch folder
        const char* Named;        // the folder the line names, below the scratch folder
    };
    const Case cases[] = {
        {"dated", "out/<yyyy>-<mm>-<dd>/", "out/<yyyy>-<mm>-<dd>/work/"},
        {"plain", "plain/", "plain/work/"},
    };
    const std::string source = root_ + "work/";
    const Tree tree = {{"report.txt", "the only copy"}};
    WriteTree(source, tree);
    fs::create_directories(root_ + "out/2026-12-02");  // holds no backup of this job
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteJobFile(app_, {BackupJob(c.Name, source, root_ + c.Destination, 0)});
        const CliResult restore = RunCli(app_, {"restore", c.Name});
        ASSERT_TRUE(restore.Ended);
        EXPECT_EQ(restore.ExitCode, 1) << restore.Stdout << restore.Stderr;
        EXPECT_EQ(RestoreStatus(restore.Stdout), "還原失敗") << restore.Stdout;
        EXPECT_EQ(CountOf(restore.Stderr, "還原來源無法使用 (失敗)："), 1) << restore.Stderr;
        EXPECT_TRUE(Contains(restore.Stderr, root_ + c.Named)) << restore.Stderr;
        EXPECT_EQ(ReadTree(source), tree);
        EXPECT_TRUE(testing::TrashRecordsUnder(root_).empty());
    }
}

// Where the trash will not take a replaced file (a tmpfs has none), it stays beside the
// restored one under another name.
TEST_F(RestoreTest, WhereTheTrashRefusesTheReplacedFileStaysBeside) {
    struct stat shm {};
    struct stat here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(root_.c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "/dev/shm is missing or not a file system of its own";
    }
    ScratchFolder onTmpfs("/dev/shm");
    ASSERT_FALSE(onTmpfs.Path().empty());
    const std::string source = onTmpfs.Path() + "/work/";
    WriteJobFile(app_, {BackupJob("tmpfs", source, root_ + "out/", 0)});
    WriteTree(source, {{"report.txt", "as backed up"}, {"notes", "notes"}});
    ASSERT_EQ(RunCli(app_, {"run", "tmpfs"}).ExitCode, 0);
    WriteTree(source, {{"report.txt", "edited later"}, {"notes", "edited notes"}});
    WriteTree(source, {{"report (還原前).txt", "an older keep"}});

    const CliResult restore = RunCli(app_, {"restore", "tmpfs"});
    EXPECT_EQ(restore.ExitCode, 0) << restore.Stdout << restore.Stderr;
    EXPECT_EQ(ReadTree(source), (Tree{{"report.txt", "as backed up"},
                                      {"report (還原前).txt", "an older keep"},
                                      {"report (還原前 2).txt", "edited later"},
                                      {"notes", "notes"},
                                      {"notes (還原前)", "edited notes"}}));
}

}  // namespace
}  // namespace tessivar::torture

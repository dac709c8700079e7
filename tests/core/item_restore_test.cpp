// Restoring one file or folder from a chosen backup: back in place, beside the current
// one, or into a folder the user picks.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/item_restore.h"
#include "engine/run_preview.h"
#include "support/engine_fixture.h"
#include "support/text_search.h"
#include "support/trash_records.h"

namespace tessivar {
namespace {

using testing::Contains;
using testing::EngineTest;
using testing::ReadTree;
using testing::SetModified;
using testing::SnapshotTree;
using testing::TrashedContent;
using testing::Tree;
using testing::WriteTree;

constexpr time_t kBackedUp = 1780000000;
constexpr time_t kEditedLater = 1780500000;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

time_t ModifiedOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

class ItemRestoreTest : public EngineTest {
protected:
    ItemRestoreTest() {
        AddJob("docs").Destination.Path = destination + "<yyyy>-<mm>-<dd>-<hh>-<nn>/";
        session.IdentifyJobs();
    }

    void TearDown() override {
        testing::RemoveTrashRecords(testing::TrashRecordsUnder(folder.Path() + "/"));
    }

    // The backup of 14 December 09:30, and the source as it is now: differs.txt edited
    // since, equal.txt as it was, readonly.txt read-only in both and edited since.
    void BackupAndSource() {
        WriteTree(backup, {{"sub/differs.txt", "backed up"},
                           {"sub/equal.txt", "same"},
                           {"sub/readonly.txt", "ro backed up"}});
        WriteTree(source, {{"sub/differs.txt", "edited later, longer"},
                           {"sub/equal.txt", "same"},
                           {"sub/readonly.txt", "ro edited"}});
        for (const std::string& root : {backup, source}) {
            for (const char* name : {"sub/differs.txt", "sub/equal.txt", "sub/readonly.txt"}) {
                SetModified(root + name, kBackedUp);
            }
            ::chmod((root + "sub/readonly.txt").c_str(), 0444);
        }
        SetModified(source + "sub/differs.txt", kEditedLater);
        SetModified(source + "sub/readonly.txt", kEditedLater);
    }

    ItemRestoreRequest Request(const std::string& item, ItemTarget target,
                               const std::string& into = {}) {
        const std::vector<JobBackup> backups = ListJobBackups(table.Jobs[0], clock);
        EXPECT_FALSE(backups.empty());
        return ItemRestoreRequest{item, backups.empty() ? JobBackup{} : backups.front(), target,
                                  into};
    }

    // Through the job session, as the command line does: its row in the log list, which
    // then is written.
    void RestoreItem(const ItemRestoreRequest& request) {
        RunPlan plan;
        plan.Kind = RunKind::Restore;
        plan.Item = request;
        RunThroughSession({0}, plan);
    }

    std::string backup = destination + "2026-12-14-09-30/src/";
};

// Each of the three places, with a file that differs from the backup's, one alike and one
// read-only: the backup's version arrives with its time and mode; a current file that
// differs goes to the trash, never lost, and only in place is anything replaced.
TEST_F(ItemRestoreTest, EachTargetTakesTheBackupsVersionAndLosesNothing) {
    struct Case {
        ItemTarget Target;
        const char* Name;     // the file in the source
        const char* Arrives;  // where the backup's version is then, below the test folder
        const char* Trashed;  // what went into the trash from the source; nullptr: nothing
        bool Copied;          // false: left as it was, counted unchanged
    };
    const Case cases[] = {
        {ItemTarget::InPlace, "differs.txt", "src/sub/differs.txt", "edited later, longer", true},
        {ItemTarget::InPlace, "equal.txt", "src/sub/equal.txt", nullptr, false},
        {ItemTarget::InPlace, "readonly.txt", "src/sub/readonly.txt", "ro edited", true},
        {ItemTarget::Beside, "differs.txt", "src/sub/differs (還原 2026-12-14 09.30).txt", nullptr,
         true},
        {ItemTarget::Beside, "equal.txt", "src/sub/equal (還原 2026-12-14 09.30).txt", nullptr,
         true},
        {ItemTarget::Beside, "readonly.txt", "src/sub/readonly (還原 2026-12-14 09.30).txt",
         nullptr, true},
        {ItemTarget::IntoFolder, "differs.txt", "picked/differs.txt", nullptr, true},
        {ItemTarget::IntoFolder, "equal.txt", "picked/equal.txt", nullptr, true},
        {ItemTarget::IntoFolder, "readonly.txt", "picked/readonly.txt", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Arrives));
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        std::filesystem::remove_all(folder.Path() + "/picked");
        testing::RemoveTrashRecords(testing::TrashRecordsUnder(folder.Path() + "/"));
        BackupAndSource();
        const std::string item = std::string("sub/") + c.Name;
        const std::string current = ReadTree(source)[item];
        const std::size_t rows = logs.Rows.size();

        RestoreItem(Request(item, c.Target, folder.Path() + "/picked"));

        const std::string arrived = folder.Path() + "/" + c.Arrives;
        EXPECT_EQ(folder.Read(c.Arrives), ReadTree(backup)[item]);
        EXPECT_EQ(ModifiedOf(arrived), kBackedUp);
        EXPECT_EQ(ModeOf(arrived), ModeOf(backup + item));
        EXPECT_EQ(TrashedContent(source + item),
                  c.Trashed ? std::optional<std::string>(c.Trashed) : std::nullopt);
        if (c.Target != ItemTarget::InPlace) {
            EXPECT_EQ(ReadTree(source)[item], current) << "the source's file is left alone";
        }
        EXPECT_EQ(stats.FilesCopied, c.Copied ? 1 : 0);
        EXPECT_EQ(stats.FilesUnchanged, c.Copied ? 0 : 1);
        EXPECT_EQ(stats.FilesFailed, 0);
        EXPECT_TRUE(Contains(
            LogText(), (c.Copied ? ": 還原檔案 (成功)：" : ": 比對檔案 (成功)：") + backup + item))
            << LogText();
        ASSERT_EQ(logs.Rows.size(), rows + 1);
        EXPECT_EQ(logs.Rows.back().Status, "還原完成");
        EXPECT_EQ(logs.Rows.back().JobName, "docs");
        // Nothing else of the source or of the folder picked was made or touched.
        Tree after = ReadTree(source);
        after.erase(item);
        after.erase(std::string("sub/") + std::filesystem::path(c.Arrives).filename().string());
        EXPECT_EQ(after.size(), 3u) << "sub/ and the two other files";
    }
}

// A name already taken beside the item is never overwritten: the next number is.
TEST_F(ItemRestoreTest, ABesideNameThatIsTakenGetsANumber) {
    BackupAndSource();
    WriteTree(source, {{"sub/differs (還原 2026-12-14 09.30).txt", "the user's"}});
    RestoreItem(Request("sub/differs.txt", ItemTarget::Beside));
    RestoreItem(Request("sub/differs.txt", ItemTarget::Beside));
    const Tree tree = ReadTree(source);
    EXPECT_EQ(tree.at("sub/differs (還原 2026-12-14 09.30).txt"), "the user's");
    EXPECT_EQ(tree.at("sub/differs (還原 2026-12-14 09.30 2).txt"), "backed up");
    EXPECT_EQ(tree.at("sub/differs (還原 2026-12-14 09.30 3).txt"), "backed up");
}

TEST(BesideNameTest, TheMarkGoesBeforeTheExtensionOfAFileOnly) {
    const DateTime started = *DateTime::FromCivil(2026, 12, 14, 9, 30, 59);
    struct Case {
        const char* Name;
        int Number;
        bool Folder;
        const char* Beside;
    };
    const Case cases[] = {
        {"報告.txt", 1, false, "報告 (還原 2026-12-14 09.30).txt"},
        {"a.tar.gz", 1, false, "a.tar (還原 2026-12-14 09.30).gz"},
        {".bashrc", 1, false, ".bashrc (還原 2026-12-14 09.30)"},
        {"報告.txt", 2, false, "報告 (還原 2026-12-14 09.30 2).txt"},
        {"photos.2024", 1, true, "photos.2024 (還原 2026-12-14 09.30)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BesideName(c.Name, started, c.Number, c.Folder), c.Beside);
    }
}

// A folder's restore copies what differs and what is missing, sets each replaced file
// aside, and removes nothing that came after the backup.
TEST_F(ItemRestoreTest, AFolderRestoreCopiesWhatDiffersAndRemovesNothing) {
    BackupAndSource();
    WriteTree(backup, {{"sub/deep/only-in-backup.txt", "back"}});
    WriteTree(source, {{"sub/created-later.txt", "new"}, {"sub/deep/later/x", "x"}});
    RestoreItem(Request("sub", ItemTarget::InPlace));
    Tree expected = ReadTree(backup + "sub");
    expected["created-later.txt"] = "new";
    expected["deep/later/"] = "";
    expected["deep/later/x"] = "x";
    EXPECT_EQ(ReadTree(source + "sub"), expected);
    EXPECT_EQ(TrashedContent(source + "sub/differs.txt"), "edited later, longer");
    EXPECT_EQ(TrashedContent(source + "sub/readonly.txt"), "ro edited");
    EXPECT_EQ(TrashedContent(source + "sub/equal.txt"), std::nullopt);
    EXPECT_EQ(stats.FilesCopied, 3);
    EXPECT_EQ(stats.FilesUnchanged, 1);
    EXPECT_EQ(stats.FilesRecycled, 2);
    EXPECT_EQ(stats.SyncFilesDeleted + stats.SyncFoldersDeleted, 0);
}

TEST_F(ItemRestoreTest, AFolderGoesBesideOrIntoAFolderByItsNameAlone) {
    BackupAndSource();
    const std::map<std::string, std::string> before = SnapshotTree(source + "sub");
    RestoreItem(Request("sub", ItemTarget::Beside));
    RestoreItem(Request("sub", ItemTarget::IntoFolder, folder.Path() + "/picked"));
    EXPECT_EQ(ReadTree(source + "sub (還原 2026-12-14 09.30)"), ReadTree(backup + "sub"));
    EXPECT_EQ(ReadTree(folder.Path() + "/picked"), (Tree{{"sub/", ""},
                                                         {"sub/differs.txt", "backed up"},
                                                         {"sub/equal.txt", "same"},
                                                         {"sub/readonly.txt", "ro backed up"}}));
    EXPECT_EQ(SnapshotTree(source + "sub"), before);
}

// When the current file can be neither trashed nor kept beside, it stays and nothing is
// restored over it.
TEST_F(ItemRestoreTest, AFileThatCannotBeSetAsideStaysAndFails) {
    BackupAndSource();
    faults.Fail(FaultPoint::Remove, source + "sub/differs.txt", EACCES);
    RestoreItem(Request("sub/differs.txt", ItemTarget::InPlace));
    EXPECT_EQ(ReadTree(source)["sub/differs.txt"], "edited later, longer");
    EXPECT_EQ(stats.FilesFailed, 1);
    EXPECT_EQ(stats.FilesCopied, 0);
    EXPECT_EQ(logs.Rows.back().FilesFailed, "1");
}

TEST_F(ItemRestoreTest, AnItemTheBackupLacksFailsWithOneLine) {
    BackupAndSource();
    const std::map<std::string, std::string> before = SnapshotTree(source);
    RestoreItem(Request("sub/never.txt", ItemTarget::InPlace));
    EXPECT_EQ(SnapshotTree(source), before);
    EXPECT_EQ(stats.FilesFailed, 1);
    EXPECT_EQ(logs.Rows.back().Status, "還原失敗");
    EXPECT_TRUE(Contains(
        LogText(), ": 還原來源無法使用 (失敗)：" + backup + "sub/never.txt 這個備份中沒有這個項目"))
        << LogText();
}

// A preview decides as the restore would and writes nothing anywhere.
TEST_F(ItemRestoreTest, APreviewWritesNothing) {
    BackupAndSource();
    WriteTree(backup, {{"sub/deep/only-in-backup.txt", "back"}});
    const std::map<std::string, std::string> before = SnapshotTree(folder.Path());
    struct Sink final : ItemSink {
        void OnItem(const ItemReport& report) override {
            if (!report.Folder) {
                outcomes[report.SourcePath.substr(report.SourcePath.rfind('/') + 1)] =
                    report.Outcome;
            }
        }
        std::map<std::string, ItemOutcome> outcomes;
    } sink;
    const StopFlag stop{false};
    const PreviewResult result = PreviewItemRestore(
        table.Jobs[0], Request("sub", ItemTarget::InPlace), PreviewEnvironment{clock, stop, &sink});
    EXPECT_EQ(SnapshotTree(folder.Path()), before);
    EXPECT_EQ(result.BackupFolder, source + "sub");
    EXPECT_EQ(sink.outcomes, (std::map<std::string, ItemOutcome>{
                                 {"differs.txt", ItemOutcome::WouldCopy},
                                 {"equal.txt", ItemOutcome::Unchanged},
                                 {"readonly.txt", ItemOutcome::WouldCopy},
                                 {"only-in-backup.txt", ItemOutcome::WouldCopy},
                             }));
    EXPECT_EQ(result.Stats.FilesCopied, 3);
}

}  // namespace
}  // namespace tessivar

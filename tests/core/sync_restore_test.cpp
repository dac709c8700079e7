#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/scripted_prompt.h"
#include "support/text_search.h"
#include "support/trash_records.h"

namespace tessivar {
namespace {

using testing::Contains;
using testing::CountOf;
using testing::EngineTest;
using testing::ReadTree;
using testing::SetModified;
using testing::Tree;
using testing::WriteTree;

class SyncTest : public EngineTest {
protected:
    JobRecord& AddSyncJob(bool recycle) {
        JobRecord& job = AddJob("sync");
        job.SyncMode = true;
        job.RecycleDeleted = recycle;
        return job;
    }
};

TEST_F(SyncTest, ADestinationFileTheSourceLacksIsDeleted) {
    WriteTree(source, {{"a.txt", "new a"}});
    WriteTree(DestinationRoot(), {{"a.txt", "old a"}, {"b.txt", "gone"}});
    ::chmod((DestinationRoot() + "/b.txt").c_str(), 0444);
    AddSyncJob(false);
    Run();
    EXPECT_EQ(ReadTree(DestinationRoot()), (Tree{{"a.txt", "new a"}}));
    EXPECT_EQ(stats.SyncFilesDeleted, 1);
    EXPECT_EQ(table.Jobs[0].SyncFilesDeleted, 1);
    EXPECT_TRUE(Contains(LogText(), ": 刪除檔案 (成功)：b.txt"));
    EXPECT_TRUE(Contains(observer.summaries[0], "同步刪除檔案總計　：1"));
}

// A destination folder the deletion pass cannot list or open keeps its stale copies: that
// is a failure the user must see, never a silent success.
TEST_F(SyncTest, ADestinationFolderThatCannotBeListedOrOpenedIsACountedFailure) {
    struct Case {
        FaultPoint Point;
        const char* Folder;  // below the backup folder
    };
    const Case cases[] = {
        {FaultPoint::List, "keep/"},   // a folder the source has
        {FaultPoint::List, "stale/"},  // a folder the source lacks, to be removed
        {FaultPoint::Open, "stale/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Folder) + (c.Point == FaultPoint::List ? " list" : " open"));
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(app);
        table.Jobs.clear();
        faults.Clear();
        WriteTree(source, {{"keep/a.txt", "a"}});
        WriteTree(DestinationRoot(),
                  {{"keep/a.txt", "a"}, {"keep/old.txt", "o"}, {"stale/s.txt", "s"}});
        faults.Fail(c.Point, DestinationRoot() + "/" + c.Folder, EIO);
        AddSyncJob(false);
        Run();
        EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
        EXPECT_TRUE(Contains(LogText(),
                             ": 同步刪除 (略過)：" + DestinationRoot() + "/" + c.Folder +
                                 " 無法開啟或讀取備份資料夾，所以其中不再需要的項目都沒有刪除\r\n"))
            << LogText();
    }
}

// The trash's own words say why an item could not go there.
TEST_F(SyncTest, ATrashFailureKeepsTheTrashsReason) {
    const std::string shm = "/dev/shm";
    struct stat shmStat {};
    struct stat workStat {};
    if (::stat(shm.c_str(), &shmStat) != 0 || ::stat(folder.Path().c_str(), &workStat) != 0 ||
        shmStat.st_dev == workStat.st_dev) {
        GTEST_SKIP() << shm << " is missing or not a file system of its own here";
    }
    std::string shmFolder = shm + "/tessivar-sync-XXXXXX";
    ASSERT_NE(::mkdtemp(shmFolder.data()), nullptr);
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{shmFolder};
    destination = shmFolder + "/";
    WriteTree(source, {{"a.txt", "a"}});
    WriteTree(DestinationRoot(), {{"stale.txt", "s"}});
    AddSyncJob(true);
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    const std::string log = LogText();
    const std::string line = ": 移到資源回收筒 (失敗)：stale.txt ";
    const std::size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string reason =
        log.substr(at + line.size(), log.find("\r\n", at) - at - line.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(Contains(reason, "正在使用中")) << reason;
}

TEST_F(SyncTest, AFolderTheSourceLacksGoesWithItsFiles) {
    struct Case {
        bool Recycle;
        int FilesDeleted, FoldersDeleted, FilesRecycled, FoldersRecycled;
        const char* LogLine;
    };
    const Case cases[] = {{false, 3, 1, 0, 0, ": 刪除目錄 (成功)："},
                          {true, 0, 0, 3, 1, ": 移到資源回收筒 (成功)："}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Recycle);
        if (c.Recycle && std::getenv("XDG_DATA_HOME") == nullptr) {
            GTEST_SKIP() << "the trash case runs through ctest, which sets XDG_DATA_HOME";
        }
        std::filesystem::remove_all(folder.Path() + "/app/Log");
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        table.Jobs.clear();
        WriteTree(source, {{"keep.txt", "k"}});
        WriteTree(DestinationRoot(),
                  {{"keep.txt", "k"}, {"Old/1", "1"}, {"Old/2", "2"}, {"Old/3", "3"}});
        AddSyncJob(c.Recycle);
        Run();
        EXPECT_EQ(ReadTree(DestinationRoot()), (Tree{{"keep.txt", "k"}}));
        EXPECT_EQ(stats.SyncFilesDeleted, c.FilesDeleted);
        EXPECT_EQ(stats.SyncFoldersDeleted, c.FoldersDeleted);
        EXPECT_EQ(stats.FilesRecycled, c.FilesRecycled);
        EXPECT_EQ(stats.FoldersRecycled, c.FoldersRecycled);
        EXPECT_EQ(stats.FilesFailed, 0);
        const std::string log = LogText();
        // One line for the folder, none for the files inside it.
        EXPECT_TRUE(Contains(log, std::string(c.LogLine) + DestinationRoot() + "/Old/"));
        EXPECT_EQ(CountOf(log, ": 刪除檔案") + CountOf(log, ": 刪除目錄") +
                      CountOf(log, ": 移到資源回收筒"),
                  1);
        if (c.Recycle) {
            const std::vector<testing::TrashRecord> records =
                testing::TrashRecordsUnder(DestinationRoot() + "/");
            std::set<std::string> trashed;
            for (const testing::TrashRecord& record : records) {
                trashed.insert(record.originalPath.substr(DestinationRoot().size() + 1));
            }
            testing::RemoveTrashRecords(records);
            // The files one by one, then the emptied folder.
            EXPECT_EQ(trashed, (std::set<std::string>{"Old", "Old/1", "Old/2", "Old/3"}));
        }
    }
}

TEST_F(SyncTest, AFileAndAFolderOfTheSameNameDoNotKeepEachOther) {
    WriteTree(source, {{"x", "now a file"}, {"y/inside", "now a folder"}});
    WriteTree(DestinationRoot(), {{"x/old", "was a folder"}, {"y", "was a file"}});
    AddSyncJob(false);
    Run();
    EXPECT_EQ(ReadTree(DestinationRoot()), ReadTree(source));
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
}

TEST_F(SyncTest, TheFirstRunIntoAMissingDestinationJustCopies) {
    WriteTree(source, {{"a", "a"}, {"sub/b", "b"}});
    AddSyncJob(false);
    Run();
    EXPECT_EQ(ReadTree(DestinationRoot()), ReadTree(source));
    EXPECT_EQ(stats.SyncFilesDeleted + stats.SyncFoldersDeleted + stats.FilesFailed, 0);
}

TEST_F(SyncTest, TheFilterDecidesWhatIsCopiedNotWhatIsKept) {
    WriteTree(source, {{"a.txt", "a"}, {"b.doc", "b"}});
    WriteTree(DestinationRoot(), {{"b.doc", "old b"}, {"c.doc", "c"}});
    AddSyncJob(false).Filter = "*.txt";
    Run();
    EXPECT_EQ(ReadTree(DestinationRoot()), (Tree{{"a.txt", "a"}, {"b.doc", "old b"}}));
}

class RestoreTest : public EngineTest {
protected:
    // The files a restore replaced went into the trash of this test run: emptied again.
    void TearDown() override {
        testing::RemoveTrashRecords(testing::TrashRecordsUnder(folder.Path() + "/"));
    }

    std::optional<std::string> Trashed(const std::string& path) const {
        return testing::TrashedContent(path);
    }

    // A backup of the source, then changes to the source after it.
    void BackUpThenChangeSource() {
        WriteTree(source, {{"same.txt", "same"}, {"edited.txt", "backed up"}, {"sub/s", "s"}});
        SetModified(source + "edited.txt", 1000000000);
        AddJob("job", kCompareTime);
        Run();
        WriteTree(source, {{"edited.txt", "edited later"}, {"created-later.txt", "new"}});
        SetModified(source + "edited.txt", 1100000000);
        lastRun = table.Jobs[0].LastRun;
        nextRun = table.Jobs[0].NextRun;
        jobFile = folder.Read("app/Backup.rtm");
        clock.Advance(3600);
    }

    DateTime lastRun, nextRun;
    std::string jobFile;
};

TEST_F(RestoreTest, EachModeCopiesBackWhatItCompares) {
    struct Case {
        RestoreMode Mode;
        const char* Edited;  // the source's edited.txt afterwards
        int Copied, Unchanged;
        const char* InTrash;  // what of edited.txt went to the trash; nullptr: nothing
    };
    const Case cases[] = {
        {RestoreMode::Full, "backed up", 3, 0, "edited later"},
        {RestoreMode::Size, "edited XX", 0, 3, nullptr},
        {RestoreMode::Time, "backed up", 1, 2, "edited later"},
        {RestoreMode::Missing, "edited later", 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RestoreModeNumber(c.Mode));
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        std::filesystem::remove_all(app);
        std::filesystem::create_directories(app);
        table.Jobs.clear();
        BackUpThenChangeSource();
        if (c.Mode == RestoreMode::Size) {
            // Same size as the backup copy: mode 1 keeps it.
            WriteTree(source, {{"edited.txt", "edited XX"}});
        }
        testing::RemoveTrashRecords(testing::TrashRecordsUnder(folder.Path() + "/"));
        Restore(0, c.Mode);
        EXPECT_EQ(ReadTree(source)["edited.txt"], c.Edited);
        EXPECT_EQ(Trashed(source + "edited.txt"),
                  c.InTrash != nullptr ? std::optional<std::string>(c.InTrash) : std::nullopt);
        EXPECT_EQ(table.Jobs[0].FilesCopied, c.Copied);
        EXPECT_EQ(table.Jobs[0].FilesUnchanged, c.Unchanged);
        EXPECT_EQ(ReadTree(source)["created-later.txt"], "new") << "no sync: kept";
        EXPECT_EQ(table.Jobs[0].LastRun, lastRun);
        EXPECT_EQ(table.Jobs[0].NextRun, nextRun);
        EXPECT_EQ(folder.Read("app/Backup.rtm"), jobFile);
        ASSERT_FALSE(observer.rows.empty());
        EXPECT_EQ(observer.rows.back().Status, "還原完成");
    }
}

TEST_F(RestoreTest, LogsWithTheRestoreTexts) {
    BackUpThenChangeSource();
    Restore(0, RestoreMode::Time);
    const std::string log = LogText();
    EXPECT_TRUE(Contains(log, ": 還原檔案 (成功)：" + DestinationRoot() + "/edited.txt"));
    EXPECT_TRUE(Contains(log, ": 比對檔案 (成功)：" + DestinationRoot() + "/same.txt"));
    EXPECT_TRUE(Contains(log, "還原專案名稱　　　：job"));
    EXPECT_TRUE(Contains(log, "還原存放資料夾　　：" + destination + "src"));
}

TEST_F(RestoreTest, ASyncJobsRestoreRemovesWhatCameAfterTheBackup) {
    BackUpThenChangeSource();
    table.Jobs[0].SyncMode = true;
    std::filesystem::create_directories(source + "later-folder");
    Restore(0, RestoreMode::Full);
    EXPECT_EQ(ReadTree(source), ReadTree(DestinationRoot()));
    // Into the trash: they are the user's work, whatever the job does in its backups. So
    // are the three files the full restore replaced.
    EXPECT_EQ(stats.FilesRecycled, 1 + 3);
    EXPECT_EQ(stats.FoldersRecycled, 1);
    EXPECT_EQ(stats.SyncFilesDeleted, 0);
    EXPECT_EQ(stats.SyncFoldersDeleted, 0);
}

TEST_F(RestoreTest, ABackupInsideItsOwnSourceCannotBeRestored) {
    WriteTree(source, {{"data.txt", "d"}});
    JobRecord& job = AddJob("inside");
    job.Destination.Path = source + "backup/";
    Run();
    ASSERT_EQ(ReadTree(source + "backup/src")["data.txt"], "d");
    WriteTree(source, {{"data.txt", "changed"}});
    observer.beeps = 0;
    Restore(0, RestoreMode::Full);
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 0);
    EXPECT_EQ(ReadTree(source)["data.txt"], "changed");
}

// Nothing to restore from is a failed restore, never a complete one with nothing done.
TEST_F(RestoreTest, AMissingBackupFailsTheRestoreWithOneLine) {
    WriteTree(source, {{"a", "a"}});
    AddJob("never backed up");
    Restore(0, RestoreMode::Full);
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    EXPECT_EQ(ReadTree(source), (Tree{{"a", "a"}}));
    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].Status, "還原失敗");
    EXPECT_EQ(CountOf(LogText(), ": 還原來源無法使用 (失敗)：" + destination + "src/ " +
                                     "找不到這個備份資料夾"),
              1)
        << LogText();
}

// Only a trash that refuses the file's file system leads to keeping it beside; any other
// failure to move it leaves the file as it is, unrestored and counted failed.
TEST_F(RestoreTest, AFileThatCannotBeMovedAsideStaysAndFails) {
    BackUpThenChangeSource();
    faults.Fail(FaultPoint::Remove, source + "edited.txt", EACCES);
    Restore(0, RestoreMode::Time);
    EXPECT_EQ(ReadTree(source)["edited.txt"], "edited later");
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 0);
    EXPECT_EQ(Trashed(source + "edited.txt"), std::nullopt);
    EXPECT_TRUE(Contains(LogText(), ": 移到資源回收筒 (失敗)：" + source + "edited.txt"))
        << LogText();
}

// A sync job's restore removes what came after the backup into the trash, even when the
// job deletes for good in its backups: those files are the user's work.
TEST_F(RestoreTest, ASyncRestoreNeverDeletesForGood) {
    BackUpThenChangeSource();
    table.Jobs[0].SyncMode = true;
    table.Jobs[0].RecycleDeleted = false;
    Restore(0, RestoreMode::Missing);
    EXPECT_EQ(ReadTree(source).count("created-later.txt"), 0u);
    EXPECT_EQ(Trashed(source + "created-later.txt"), std::optional<std::string>("new"));
}

}  // namespace
}  // namespace tessivar

namespace tessivar {
namespace {

using testing::Contains;
using testing::EngineTest;
using testing::ReadTree;
using testing::Tree;
using testing::WriteTree;

// An empty source whose backup is not empty is an unmounted disk far more often than a
// user who deleted everything: nothing is removed, and the run says why.
TEST_F(EngineTest, ASyncWhoseSourceLooksAbsentDeletesNothing) {
    struct Case {
        Tree Backup;
        int Failed;
    };
    const Case cases[] = {
        {{{"a.txt", "a"}, {"sub/", ""}, {"sub/b.txt", "b"}}, 1},
        {{}, 0},  // nothing to lose: a first run of an empty source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Backup.size());
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(app);
        std::filesystem::create_directories(source);
        WriteTree(DestinationRoot(), c.Backup);
        table.Jobs.clear();
        JobRecord& job = AddJob("absent");
        job.SyncMode = true;
        Run();
        EXPECT_EQ(ReadTree(DestinationRoot()), c.Backup);
        EXPECT_EQ(table.Jobs[0].FilesFailed, c.Failed);
        EXPECT_EQ(table.Jobs[0].SyncFilesDeleted + table.Jobs[0].SyncFoldersDeleted, 0);
        EXPECT_EQ(Contains(LogText(), "同步刪除 (略過)：" + source + " 來源資料夾是空的"),
                  c.Failed == 1);
    }
}

// However the backup folder is reached, a sync never removes anything from the folder the
// destination template names.
TEST_F(EngineTest, ASyncNeverDeletesInTheDestinationItself) {
    WriteTree(source, {{"a.txt", "a"}});
    WriteTree(destination, {{"precious.txt", "p"}, {"other-job/", ""}});
    std::filesystem::create_directory_symlink(".", DestinationRoot());
    JobRecord& job = AddJob("root");
    job.SyncMode = true;
    Run();
    EXPECT_TRUE(std::filesystem::exists(destination + "precious.txt"));
    EXPECT_TRUE(std::filesystem::exists(destination + "other-job"));
    EXPECT_EQ(table.Jobs[0].SyncFilesDeleted + table.Jobs[0].SyncFoldersDeleted, 0);
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    EXPECT_TRUE(Contains(LogText(), "備份資料夾就是目標資料夾本身"));
}

}  // namespace
}  // namespace tessivar

/*
 * Checks that previewing a backup job lists what a real run then does, without touching the disk.
 * The fixture snapshots the application folder and destination, previews the first job into a
 * collecting sink and compares the snapshots. It then runs the job and compares both item lists
 * and counters, after mapping run outcomes to the forms a preview reports. The cases cover compare
 * modes, sync with deletion or trash, a templated destination that does not exist yet, FTP
 * addresses refused up front, a stop requested before the start, and jobs that leave out
 * sub-folders.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/preview_text.h"
#include "engine/run_preview.h"
#include "support/engine_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/trash_records.h"

namespace tessivar {
namespace {

using testing::SetModified;
using testing::SnapshotTree;
using testing::Tree;
using testing::WriteTree;

// An item as both a preview and a run report it, with what a run did put the way a preview
// says it would.
using ItemKey = std::tuple<ItemOutcome, bool, std::string, std::string, int, std::int64_t,
                           CopyReason, std::string>;

// Maps the finished forms of copy, delete and trash to the forms a preview reports. Every other
// outcome, such as failures and skips, is left as it is, so a run's items can be compared directly
// with a preview's.
ItemOutcome AsPreviewed(ItemOutcome outcome) {
    switch (outcome) {
        case ItemOutcome::Copied:
            return ItemOutcome::WouldCopy;
        case ItemOutcome::Deleted:
            return ItemOutcome::WouldDelete;
        case ItemOutcome::Trashed:
            return ItemOutcome::WouldTrash;
        default:
            return outcome;
    }
}

// Sorting makes the comparison independent of the order in which the items were reported.
std::vector<ItemKey> Keys(const std::vector<ItemReport>& items) {
    std::vector<ItemKey> keys;
    for (const ItemReport& item : items) {
        keys.emplace_back(AsPreviewed(item.Outcome), item.Folder, item.SourcePath,
                          item.DestinationPath, item.Error, item.Bytes, item.Reason, item.Detail);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Gathers the counters into one vector, so a mismatch prints all of them side by side.
std::vector<std::int64_t> Counters(const RunStats& s) {
    return {s.SourceFiles,     s.FoldersTotal,           s.FilesCopied,        s.FilesUnchanged,
            s.FilesFailed,     s.SyncFilesDeleted,       s.SyncFoldersDeleted, s.FilesRecycled,
            s.FoldersRecycled, s.FilesCopiedWithWarning, s.BytesCopied};
}

// Stores each reported item in arrival order for later comparison.
struct ItemCollector final : ItemSink {
    void OnItem(const ItemReport& report) override { items.push_back(report); }
    std::vector<ItemReport> items;
};

// 2023-11-15 20:00 in Taipei: an hour either side stays on the same local day.
constexpr time_t kTime = 1700049600;

class PreviewTest : public testing::EngineTest {
protected:
    // Passes the fixture's clock, stop flag and fault injector, so the preview meets the same
    // conditions a run would. Items are routed into previewed.
    PreviewResult Preview(const JobRecord& job) {
        return PreviewJob(job, PreviewEnvironment{clock, stop, &previewed, &faults});
    }

    // What the preview lists, by path below the test's folder, in the words it shows.
    std::map<std::string, std::string> Listed() const {
        std::map<std::string, std::string> listed;
        for (const ItemReport& item : previewed.items) {
            // Only items the preview chooses to show are kept, so unchanged files do not appear in
            // the map.
            if (PreviewListsItem(item)) {
                const std::string subject = PreviewItemSubject(item);
                // The test folder's path and the slash after it are cut off, so a source entry
                // reads src/name and a destination entry out/src/name.
                listed[subject.substr(folder.Path().size() + 1)] = PreviewItemText(item);
            }
        }
        return listed;
    }

    // The application folder and the destination, whole.
    std::map<std::string, std::string> Disk() const {
        std::map<std::string, std::string> disk;
        // Prefixing each path with its root keeps the two trees apart in one map.
        for (const std::string& root : {app, folder.Path() + "/out"}) {
            for (auto& [path, state] : SnapshotTree(root)) {
                disk[root + "|" + path] = state;
            }
        }
        return disk;
    }

    // Previews the first job, proves that the preview wrote nothing, then runs the job and
    // proves that the run did exactly what the preview listed.
    void PreviewThenRun() {
        // The snapshot is taken before the preview, so any write the preview makes, even inside
        // the application folder, shows up as a difference.
        const auto before = Disk();
        const PreviewResult preview = Preview(table.Jobs[0]);
        ASSERT_TRUE(preview.Ran);
        EXPECT_FALSE(preview.Stopped);
        EXPECT_EQ(Disk(), before) << "the preview changed the disk";

        Run();
        // When deletions went to the trash, the trash records for items under the destination root
        // are removed after the run, so they do not outlast the case.
        if (table.Jobs[0].RecycleDeleted) {
            testing::RemoveTrashRecords(testing::TrashRecordsUnder(DestinationRoot() + "/"));
        }
        // Any item or count that the preview predicts differently from what the run did fails
        // here.
        EXPECT_EQ(Keys(previewed.items), Keys(observer.items));
        EXPECT_EQ(Counters(preview.Stats), Counters(stats));
    }

    ItemCollector previewed;

private:
    testing::ScopedTimeZone zone_{"Asia/Taipei"};
};

TEST_F(PreviewTest, APreviewListsWhatTheRunThenDoesAndWritesNothing) {
    struct Case {
        const char* What;
        int Flags;
        bool Sync;
        bool Recycle;
        std::map<std::string, std::string> Listed;
    };
    // Every case also meets the same two failures: a FIFO that is skipped and a folder whose
    // listing is made to fail.
    const std::map<std::string, std::string> failures = {
        {"src/fifo", "略過特殊檔案"},
        {"src/locked/", "無法讀取資料夾"},
    };
    auto with = [&](std::map<std::string, std::string> listed) {
        listed.insert(failures.begin(), failures.end());
        return listed;
    };
    // Where the source now has a folder y and a file x, the backup still has a file y and a
    // folder x: only a sync clears the way.
    auto sync = [&](const char* removed) {
        // The word passed in marks every removal, so one table serves both deleting and trashing.
        return with({{"src/new.txt", "新檔案"},
                     {"src/time.txt", "時間不同"},
                     {"src/size.txt", "大小不同"},
                     {"src/older.txt", "時間不同"},
                     {"src/sub/new2.txt", "新檔案"},
                     {"src/newsub/deep.txt", "新檔案"},
                     {"src/x", "新檔案"},
                     {"src/y/inside", "新檔案"},
                     {"out/src/stale.txt", removed},
                     {"out/src/Old/", removed},
                     {"out/src/Old/1", removed},
                     {"out/src/Old/2", removed},
                     {"out/src/x/", removed},
                     {"out/src/x/old", removed},
                     {"out/src/y", removed}});
    };
    const int timeAndSize = kCompareTime | kCompareSize;
    const Case cases[] = {
        {"time and size", timeAndSize, false, false,
         with({{"src/new.txt", "新檔案"},
               {"src/time.txt", "時間不同"},
               {"src/size.txt", "大小不同"},
               {"src/older.txt", "時間不同"},
               {"src/sub/new2.txt", "新檔案"},
               {"src/newsub/deep.txt", "新檔案"},
               {"out/src/y/", "無法建立資料夾"},
               {"src/y/inside", "無法備份"}})},
        {"sync, deleting", timeAndSize, true, false, sync("刪除")},
        {"sync into the trash", timeAndSize, true, true, sync("移到資源回收筒")},
        {"newer only, sync", kCompareTime | kCompareNewOnly, true, false,
         [&] {
             // With newer-only comparison, the file whose backup is older is listed as newer. The
             // file whose backup is newer and the file that differs only in size drop out.
             auto listed = sync("刪除");
             listed["src/time.txt"] = "較新";
             listed.erase("src/older.txt");
             listed.erase("src/size.txt");
             return listed;
         }()},
        {"full backup", 0, false, false,
         with({{"src/new.txt", "完整備份"},
               {"src/time.txt", "完整備份"},
               {"src/size.txt", "完整備份"},
               {"src/older.txt", "完整備份"},
               {"src/same.txt", "完整備份"},
               {"src/sub/same2.txt", "完整備份"},
               {"src/sub/new2.txt", "完整備份"},
               {"src/newsub/deep.txt", "完整備份"},
               {"out/src/y/", "無法建立資料夾"},
               {"src/y/inside", "無法備份"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // GTEST_SKIP leaves the whole test function, so the cases after the trash case are skipped
        // too when the variable is unset.
        if (c.Recycle && std::getenv("XDG_DATA_HOME") == nullptr) {
            GTEST_SKIP() << "the trash case runs through ctest, which sets XDG_DATA_HOME";
        }
        // Cases share one fixture, so each one rebuilds the application folder, source and
        // destination, and empties the job table and both collectors.
        std::filesystem::remove_all(app);
        std::filesystem::create_directories(app);
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        table.Jobs.clear();
        observer.items.clear();
        previewed.items.clear();

        WriteTree(source, {{"new.txt", "n"},
                           {"time.txt", "t"},
                           {"size.txt", "size, now longer"},
                           {"same.txt", "s"},
                           {"older.txt", "o"},
                           {"sub/same2.txt", "2"},
                           {"sub/new2.txt", "n2"},
                           {"newsub/deep.txt", "d"},
                           {"locked/hidden.txt", "h"},
                           {"y/inside", "i"}});
        // The FIFO gives the special file that both preview and run must report as skipped. mkfifo
        // returns 0 on success.
        ASSERT_EQ(::mkfifo((source + "fifo").c_str(), 0600), 0);
        // The destination keeps a file named y where the source has a folder. Without sync that
        // file blocks creating the folder, hence the folder-creation failure listed for out/src/y/
        // in the non-sync cases.
        WriteTree(DestinationRoot(), {{"time.txt", "t"},
                                      {"size.txt", "size"},
                                      {"same.txt", "s"},
                                      {"older.txt", "o"},
                                      {"sub/same2.txt", "2"},
                                      {"locked/keep.txt", "k"},
                                      {"y", "was a file"},
                                      {"stale.txt", "s"},
                                      {"Old/1", "1"},
                                      {"Old/2", "2"}});
        if (c.Sync) {
            // A run would fail to copy over the folder without a sync (no preview foresees
            // that).
            WriteTree(source, {{"x", "now a file"}});
            WriteTree(DestinationRoot(), {{"x/old", "was a folder"}});
        }
        // Shared files start with equal times on both sides, so only a difference in size or the
        // two shifts below can make them differ.
        for (const char* file : {"new.txt", "time.txt", "size.txt", "same.txt", "older.txt",
                                 "sub/same2.txt", "sub/new2.txt"}) {
            SetModified(source + file, kTime);
            SetModified(DestinationRoot() + "/" + file, kTime);
        }
        // The backup of time.txt is an hour older and that of older.txt an hour newer. Plain time
        // comparison flags both files, while newer-only flags just time.txt.
        SetModified(DestinationRoot() + "/time.txt", kTime - 3600);
        SetModified(DestinationRoot() + "/older.txt", kTime + 3600);
        // Clearing first leaves only this case's fault active.
        faults.Clear();
        // Listing the locked folder fails with EACCES. Its file is never seen, and the
        // destination's locked/keep.txt is not listed for removal even under sync.
        faults.Fail(FaultPoint::List, source + "locked", EACCES);

        JobRecord& job = AddJob("preview", c.Flags);
        job.SyncMode = c.Sync;
        job.RecycleDeleted = c.Recycle;
        PreviewThenRun();
        EXPECT_EQ(Listed(), c.Listed);
    }
}

TEST_F(PreviewTest, ADestinationThatDoesNotExistYetIsNotMade) {
    WriteTree(source, {{"a.txt", "a"}, {"sub/b.txt", "bb"}, {"sub/deeper/c.txt", "ccc"}});
    // The destination holds a year token and nothing under it exists on disk yet. The preview must
    // expand the token but create no folder.
    destination = folder.Path() + "/out/<yyyy>/more/";
    JobRecord& job = AddJob("first", kCompareTime);
    job.SyncMode = true;

    const PreviewResult preview = Preview(job);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/out"));
    EXPECT_TRUE(std::filesystem::is_empty(app));
    // The backup folder is the expanded destination followed by the source folder's name.
    EXPECT_EQ(preview.BackupFolder, folder.Path() + "/out/2026/more/src");
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{
                            {"src/a.txt", "新檔案"},
                            {"src/sub/b.txt", "新檔案"},
                            {"src/sub/deeper/c.txt", "新檔案"},
                        }));
    // out, 2026, more, src, sub and deeper.
    EXPECT_EQ(preview.Stats.FoldersTotal, 6);
    // The bytes to copy are the file lengths summed: 1 + 2 + 3 = 6.
    EXPECT_EQ(preview.Stats.BytesCopied, 6);

    // PreviewThenRun previews again and compares that list with the run's, so the first preview's
    // items must go.
    previewed.items.clear();
    PreviewThenRun();
}

TEST_F(PreviewTest, AnFtpAddressIsListedAsRefusedNotAsAnUnreadableFolder) {
    WriteTree(source, {{"a.txt", "a"}});
    struct Case {
        std::string Source, Destination, Refused;
    };
    const Case cases[] = {
        {source, "ftp://host/x/", "ftp://host/x/"},
        {"ftp://host/data/", destination, "ftp://host/data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Refused);
        table.Jobs.clear();
        previewed.items.clear();
        observer.items.clear();
        JobRecord& job = AddJob("ftp");
        job.Source.Path = c.Source;
        job.Destination.Path = c.Destination;
        const PreviewResult preview = Preview(job);
        // The refusal is the only item, reported in place of a failure to read a folder.
        ASSERT_EQ(previewed.items.size(), 1u);
        EXPECT_EQ(PreviewItemLine(previewed.items[0]), "不支援 FTP 位址：" + c.Refused);
        EXPECT_EQ(preview.Stats.FilesFailed, 1);
        // Cleared for the same reason: PreviewThenRun previews again and compares its own list.
        previewed.items.clear();
        PreviewThenRun();
    }
}

TEST_F(PreviewTest, AStopBeforeThePreviewBeginsDoesNothing) {
    WriteTree(source, {{"a.txt", "a"}});
    AddJob("stopped");
    // The stop flag is set before the call, so the preview reports that it did not run and emits
    // no item.
    stop = true;
    const PreviewResult preview = Preview(table.Jobs[0]);
    EXPECT_FALSE(preview.Ran);
    EXPECT_TRUE(previewed.items.empty());
}

// A job without sub-folders: the preview lists each sub-folder it leaves out, and why.
TEST_F(PreviewTest, APreviewListsTheSubFoldersAJobWithoutThemLeavesOut) {
    // two/ is an empty folder, yet it is listed as skipped just like one/.
    WriteTree(source, {{"a.txt", "a"}, {"one/x.txt", "x"}, {"two/", ""}});
    AddJob("flat").SubFolders = false;
    PreviewThenRun();
    // The reason is appended to the folder's path, both in the listed key and in the full line.
    const std::string why = " (未勾選「備份子目錄的所有檔案與目錄」)";
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{{"src/a.txt", "完整備份"},
                                                            {"src/one/" + why, "略過子目錄"},
                                                            {"src/two/" + why, "略過子目錄"}}));
    // Checks the whole line for one skipped folder: the outcome text, a separator, then the path
    // with its reason.
    for (const ItemReport& item : previewed.items) {
        if (item.Outcome == ItemOutcome::SubFolderSkipped && item.SourcePath == source + "two/") {
            EXPECT_EQ(PreviewItemLine(item), "略過子目錄：" + source + "two/" + why);
        }
    }
}

}  // namespace
}  // namespace tessivar

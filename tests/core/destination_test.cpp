// Destinations that are not there: a folder meant for mounting with nothing mounted, and a
// disk that goes away during the run.
#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/mount_points.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"
#include "support/text_search.h"

namespace tessivar {
namespace {

using testing::Contains;
using testing::CountOf;
using testing::EngineTest;
using testing::ReadTree;
using testing::TempFolder;
using testing::Tree;
using testing::WriteTree;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(MountPoints, AFolderMeantForMountingCountsOnlyWhileSomethingIsMountedThere) {
    TempFolder folder;
    MountTables tables{folder.Path() + "/mounts", folder.Path() + "/fstab"};
    tables.UserName = "ann";
    WriteText(tables.Fstab,
              "# <file system> <mount point> <type>\n"
              "UUID=1 /        ext4 defaults 0 1\n"
              "UUID=2 /srv/nas nfs  noauto   0 0\n"
              "UUID=3 none     swap sw       0 0\n"
              "UUID=4 /data/my\\040disk ext4 noauto 0 0\n");
    struct Case {
        const char* Path;
        const char* Mounted;   // the mount table's lines
        const char* Expected;  // nullptr: a fine destination
    };
    const Case cases[] = {
        {"/mnt/stick/Backup/", "/dev/sda1 / ext4 rw 0 0\n", "/mnt/stick"},
        {"/mnt/stick/Backup/", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /mnt/stick vfat rw 0 0\n",
         nullptr},
        // A disk mounted on /mnt itself holds whatever lies below it.
        {"/mnt/Backup/", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /mnt ext4 rw 0 0\n", nullptr},
        // Another stick mounted beside it is not this one; the message names the stick's
        // own folder, below the user's.
        {"/media/ann/STICK/b/", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/ann/OTHER vfat rw 0 0\n",
         "/media/ann/STICK"},
        {"/media/ann/", "/dev/sda1 / ext4 rw 0 0\n", "/media/ann"},
        // Below /media, a name that is not the user's is the stick's own.
        {"/media/STICK/b/", "/dev/sda1 / ext4 rw 0 0\n", "/media/STICK"},
        {"/media/ann/STICK/b/", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/ann/STICK vfat rw 0 0\n",
         nullptr},
        // /run is a tmpfs of its own, but no disk.
        {"/run/media/ann/STICK/", "/dev/sda1 / ext4 rw 0 0\ntmpfs /run tmpfs rw 0 0\n",
         "/run/media/ann/STICK"},
        {"/srv/nas/backup/", "/dev/sda1 / ext4 rw 0 0\n", "/srv/nas"},
        {"/srv/nas/backup/", "/dev/sda1 / ext4 rw 0 0\nnas:/b /srv/nas nfs rw 0 0\n", nullptr},
        {"/data/my disk/b/", "/dev/sda1 / ext4 rw 0 0\n", "/data/my disk"},
        {"/data/my disk/b/", "/dev/sda1 / ext4 rw 0 0\n/dev/sdc /data/my\\040disk ext4 rw 0 0\n",
         nullptr},
        {"/srv/other/", "/dev/sda1 / ext4 rw 0 0\n", nullptr},
        {"/home/ann/Backup/", "/dev/sda1 / ext4 rw 0 0\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + " with\n" + c.Mounted);
        WriteText(tables.Mounted, c.Mounted);
        const std::optional<std::string> unmounted = UnmountedMountPointOf(c.Path, tables);
        if (c.Expected == nullptr) {
            EXPECT_FALSE(unmounted.has_value()) << *unmounted;
        } else {
            EXPECT_EQ(unmounted.value_or("(none)"), c.Expected);
        }
    }
}

TEST(MountPoints, ALinkIsFollowedToTheFolderMeantForMounting) {
    TempFolder folder;
    MountTables tables{folder.Path() + "/mounts", folder.Path() + "/fstab"};
    const std::string stick = folder.Path() + "/stick";
    std::filesystem::create_directories(stick);
    std::filesystem::create_directory_symlink(stick, folder.Path() + "/link");
    WriteText(tables.Fstab, "LABEL=STICK " + stick + " vfat noauto 0 0\n");
    WriteText(tables.Mounted, "/dev/sda1 / ext4 rw 0 0\n");
    EXPECT_EQ(UnmountedMountPointOf(folder.Path() + "/link/Backup/new/", tables).value_or("(none)"),
              stick);
}

// Only a missing or empty folder looks like a mount point with nothing mounted: one that
// holds data is a plain folder of the system disk, and a fine destination.
TEST(MountPoints, AFolderMeantForMountingThatHoldsDataIsAPlainFolder) {
    TempFolder folder;
    MountTables tables{folder.Path() + "/mounts", folder.Path() + "/fstab"};
    tables.Media = folder.Path() + "/media";
    tables.Mnt = folder.Path() + "/mnt";
    tables.UserName = "ann";
    WriteText(tables.Mounted, "/dev/sda1 / ext4 rw 0 0\n");
    WriteText(tables.Fstab, "LABEL=NAS " + folder.Path() + "/nas nfs noauto 0 0\n");
    std::filesystem::create_directories(tables.Media + "/ann/EMPTY");
    std::filesystem::create_directories(tables.Media + "/ann/DATA/old");
    std::filesystem::create_directories(tables.Mnt + "/archive");
    WriteText(tables.Mnt + "/archive/notes.txt", "kept on the system disk");
    std::filesystem::create_directories(tables.Mnt + "/empty");
    std::filesystem::create_directories(folder.Path() + "/nas");
    struct Case {
        std::string Path;
        std::string Expected;  // empty: a fine destination
    };
    const Case cases[] = {
        {tables.Media + "/ann/EMPTY/Backup/", tables.Media + "/ann/EMPTY"},
        {tables.Media + "/ann/GONE/Backup/", tables.Media + "/ann/GONE"},
        {tables.Media + "/ann/DATA/Backup/", ""},
        {tables.Mnt + "/archive/Backup/", ""},
        {tables.Mnt + "/empty/", tables.Mnt + "/empty"},
        {folder.Path() + "/nas/b/", folder.Path() + "/nas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(UnmountedMountPointOf(c.Path, tables).value_or(""), c.Expected);
    }
    WriteText(folder.Path() + "/nas/readme", "x");
    EXPECT_EQ(UnmountedMountPointOf(folder.Path() + "/nas/b/", tables), std::nullopt);
}

class DestinationTest : public EngineTest {
protected:
    void SetUp() override {
        mounts.Mounted = folder.Path() + "/mounts";
        mounts.Fstab = folder.Path() + "/fstab";
        WriteText(mounts.Mounted, "/dev/sda1 / ext4 rw 0 0\n");
        WriteText(mounts.Fstab, "LABEL=STICK " + stick + " vfat noauto,user 0 0\n");
    }
    std::string stick = folder.Path() + "/stick";
};

// A stick that is not plugged in leaves its mount point an empty folder of the system
// disk: the job writes nothing there and says why in one line.
TEST_F(DestinationTest, AnUnpluggedStickIsRefusedAndNothingIsWritten) {
    WriteTree(source, {{"a.txt", "a"}, {"sub/b.txt", "b"}});
    std::filesystem::create_directories(stick);
    AddJob("stick").Destination.Path = stick + "/Backup/";
    AddJob("home");
    Run();
    EXPECT_TRUE(std::filesystem::is_empty(stick));
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 0);
    EXPECT_TRUE(Contains(LogText(), ": 備份目的地無法使用 (失敗)：" + stick +
                                        "/Backup/src/ 掛載點 " + stick +
                                        " 目前沒有掛載任何磁碟 (隨身碟或磁碟可能沒有接上)，"
                                        "所以沒有寫入任何檔案\r\n"))
        << LogText();
    // The next job runs.
    EXPECT_EQ(table.Jobs[1].FilesCopied, 2);

    // Plugged in, the same job backs up.
    WriteText(mounts.Mounted, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + stick + " vfat rw 0 0\n");
    clock.Advance(60);
    Run({0});
    EXPECT_EQ(table.Jobs[0].FilesCopied, 2);
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
}

// A restore from a stick that is not plugged in finds its empty mount point: it fails with
// one line naming the backup folder, and the source stays as it is.
TEST_F(DestinationTest, ARestoreFromAnUnpluggedStickFailsAndWritesNothing) {
    WriteTree(source, {{"a.txt", "a"}});
    WriteText(mounts.Mounted, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + stick + " vfat rw 0 0\n");
    AddJob("stick").Destination.Path = stick + "/Backup/";
    Run();
    ASSERT_TRUE(std::filesystem::exists(stick + "/Backup/src/a.txt"));

    // Pulled out: nothing is mounted there, and its folder is empty.
    WriteText(mounts.Mounted, "/dev/sda1 / ext4 rw 0 0\n");
    std::filesystem::remove_all(stick);
    std::filesystem::create_directories(stick);
    WriteTree(source, {{"a.txt", "edited"}});
    clock.Advance(60);
    Restore(0, RestoreMode::Full);
    EXPECT_EQ(ReadTree(source), (Tree{{"a.txt", "edited"}}));
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    ASSERT_FALSE(observer.rows.empty());
    EXPECT_EQ(observer.rows.back().Status, "還原失敗");
    EXPECT_TRUE(Contains(LogText(), ": 還原來源無法使用 (失敗)：" + stick + "/Backup/src/ 掛載點 " +
                                        stick +
                                        " 目前沒有掛載任何磁碟 (隨身碟或磁碟可能沒有接上)，"
                                        "所以沒有還原任何檔案\r\n"))
        << LogText();
}

// The folder in fstab holds data of its own: it is a plain folder of the system disk, and
// the job backs up into it.
TEST_F(DestinationTest, AMountFolderThatHoldsDataIsAPlainDestination) {
    WriteTree(source, {{"a.txt", "a"}});
    WriteTree(stick, {{"notes.txt", "kept here"}});
    AddJob("plain").Destination.Path = stick + "/Backup/";
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0) << LogText();
    EXPECT_EQ(table.Jobs[0].FilesCopied, 1);
    EXPECT_TRUE(std::filesystem::exists(stick + "/Backup/src/a.txt"));
}

// A disk that goes away mid-run ends its job with one line; the summary still adds up and
// the next job runs. A failure that leaves the disk in place is just that file's failure.
TEST_F(DestinationTest, ADestinationThatGoesAwayEndsItsJobWithOneLine) {
    struct Case {
        int Error;
        bool Gone;
    };
    const Case cases[] = {{ENOTCONN, true}, {ENODEV, true}, {ENXIO, true}, {EIO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        std::filesystem::remove_all(app);
        std::filesystem::create_directories(app);
        table.Jobs.clear();
        faults.Clear();
        observer = {};
        Tree tree;
        for (int i = 0; i < 30; ++i) {
            tree[std::string(i < 10 ? "a" : "b") + "/f" + std::to_string(i) + ".txt"] = "x";
        }
        WriteTree(source, tree);
        AddJob("pulled");
        AddJob("next").Destination.Path = folder.Path() + "/other/";
        faults.Fail(FaultPoint::Write, DestinationRoot() + "/a/f5.txt", c.Error);
        Run();
        const JobRecord& job = table.Jobs[0];
        const std::string log = LogText();
        EXPECT_EQ(CountOf(log, ": 備份目的地無法使用 (失敗)："), c.Gone ? 1 : 0) << log;
        EXPECT_EQ(CountOf(log, ": 備份檔案 (失敗)："), c.Gone ? 0 : 1) << log;
        if (c.Gone) {
            EXPECT_TRUE(Contains(log, ": 備份目的地無法使用 (失敗)：" + DestinationRoot() +
                                          "/ 目的地在執行中消失了 (磁碟可能已被拔除或連線已中斷)"
                                          "，此工作已停止\r\n"));
            // Nothing of the job is reported after the file that showed it.
            const auto failed = std::find_if(
                observer.items.begin(), observer.items.end(),
                [](const ItemReport& item) { return item.Outcome == ItemOutcome::Failed; });
            ASSERT_NE(failed, observer.items.end());
            EXPECT_TRUE(std::none_of(failed + 1, observer.items.end(), [&](const ItemReport& item) {
                return Contains(item.DestinationPath, DestinationRoot() + "/");
            }));
        } else {
            EXPECT_EQ(job.FilesCopied, 29);
        }
        EXPECT_EQ(job.FilesFailed, 1);
        EXPECT_EQ(observer.summaries.size(), 2u);
        // The summary adds up: every file it counts was copied, failed or unchanged.
        EXPECT_TRUE(
            Contains(observer.summaries[0],
                     "來源檔案總計　　　：" +
                         std::to_string(job.FilesCopied + job.FilesFailed + job.FilesUnchanged)))
            << observer.summaries[0];
        EXPECT_EQ(table.Jobs[1].FilesCopied, 30);
    }
}

}  // namespace
}  // namespace tessivar

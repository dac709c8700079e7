// Where a renamed folder keeps what it holds: the file system's type from the mount table,
// and the trial made on file systems the program does not know.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/folder_rename.h"
#include "platform/mount_points.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(FileSystemType, IsTheTypeOfTheDeepestMountThatHoldsThePath) {
    TempFolder folder;
    MountTables tables;
    tables.Mounted = folder.Path() + "/mounts";
    WriteText(tables.Mounted,
              "/dev/sda1 / ext4 rw 0 0\n"
              "fusefat /mnt/stick fuse.fusefat rw 0 0\n"
              "cloud: /mnt/my\\040cloud fuse.rclone rw 0 0\n"
              "tmpfs /mnt/stick/inner tmpfs rw 0 0\n"
              "/dev/sdc1 /media/disk vfat rw 0 0\n"
              "ntfs /media/disk fuseblk rw 0 0\n");
    const struct {
        const char* Path;
        const char* Type;
    } cases[] = {
        {"/home/ann/Backup/", "ext4"},
        {"/mnt/stick", "fuse.fusefat"},
        {"/mnt/stick/2026-12-14/Docs", "fuse.fusefat"},
        {"/mnt/sticker/b", "ext4"},
        {"/mnt/stick/inner/b", "tmpfs"},
        {"/mnt/my cloud/b/", "fuse.rclone"},
        // Mounted over another: the last mount is the one that is seen.
        {"/media/disk/b", "fuseblk"},
        {"relative/b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FileSystemTypeOf(c.Path, tables), c.Type);
    }
    WriteText(tables.Mounted, "");
    EXPECT_EQ(FileSystemTypeOf("/home/ann", tables), "");
}

// The file systems known to lose a renamed folder's content are never trusted; any other is
// tried, and the trial leaves nothing behind, also what a killed trial had left.
TEST(FolderRename, IsTrustedOnlyWhereTheFileSystemKeepsARenamedFoldersContent) {
    TempFolder folder;
    const std::string parent = folder.Path() + "/2026-12-14";
    fs::create_directories(parent);
    MountTables tables;
    tables.Mounted = folder.Path() + "/mounts";
    const struct {
        const char* Type;
        bool Trusted;
    } cases[] = {
        {"fuse.fusefat", false}, {"fuse.rclone", false}, {"fuseblk", true}, {"vfat", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        WriteText(tables.Mounted, "disk " + folder.Path() + " " + c.Type + " rw 0 0\n");
        fs::create_directories(parent + "/.Docs.quillmere-trial-renamed");
        WriteText(parent + "/.Docs.quillmere-trial-renamed/trial", "left by a killed run");
        EXPECT_EQ(FolderRenameKeepsContent(parent, "Docs", tables), c.Trusted);
        if (c.Trusted) {
            EXPECT_TRUE(fs::is_empty(parent)) << "the trial left something";
        }
        fs::remove_all(parent);
        fs::create_directories(parent);
    }
}

}  // namespace
}  // namespace tessivar

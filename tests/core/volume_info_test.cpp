/*
 * Tests how the platform layer reports disk space and the kind of drive for a path, using the
 * figures that statvfs gives for a temporary folder as the expected values. Paths that do not
 * exist yet are expected to resolve through the nearest folder that does exist. The tests also
 * cover paths the functions must refuse, folders under /dev/shm that count as a RAM drive, links
 * judged by where they lead, and the root folder.
 */
#include "platform/volume_info.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

TEST(DiskSpaceTest, AMissingDestinationIsAskedThroughItsNearestExistingFolder) {
    TempFolder temp;
    temp.Write("file", "x");
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(temp.Path().c_str(), &volume), 0);
    // The expected total is the block count times the fragment size, so 1000 blocks of 4096 bytes
    // would give 4096000.
    const auto total = static_cast<std::int64_t>(volume.f_blocks * volume.f_frsize);
    const auto block = static_cast<std::int64_t>(volume.f_frsize);

    // The folder itself, a missing nested path with and without a trailing slash, and a path below
    // a regular file must all answer for the temp folder's volume.
    for (const std::string& path : {temp.Path(), temp.File("not/yet/there"),
                                    temp.File("not/yet/there/"), temp.File("file/below")}) {
        EXPECT_EQ(GetDiskSpace(path, DiskSpaceKind::TotalBytes), total) << path;
        EXPECT_EQ(GetDiskSpace(path, DiskSpaceKind::BytesPerBlock), block) << path;
        // Free space moves while other programs write; it only has to be plausible.
        const std::int64_t free = GetDiskSpace(path, DiskSpaceKind::FreeBytes);
        const std::int64_t available = GetDiskSpace(path, DiskSpaceKind::AvailableBytes);
        EXPECT_GE(free, 0) << path;
        EXPECT_LE(free, total) << path;
        EXPECT_GE(available, 0) << path;
        EXPECT_LE(available, total) << path;
    }
}

TEST(DiskSpaceTest, RefusesWhatItCannotAnswer) {
    TempFolder temp;
    for (const std::string& path :
         {std::string(), std::string("ftp://host/x"), std::string("FTP://host/") + temp.Path()}) {
        EXPECT_EQ(GetDiskSpace(path, DiskSpaceKind::TotalBytes), -1) << path;
    }
}

class RamFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct statvfs volume {};
        // Without a /dev/shm there is no RAM folder to test, so the fixture skips instead of
        // failing.
        if (::statvfs("/dev/shm", &volume) != 0) {
            GTEST_SKIP() << "no /dev/shm here";
        }
        // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's writable buffer;
        // after the call, pattern holds the real folder name.
        std::string pattern = "/dev/shm/tessivar-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code form of remove_all reports failure instead of throwing, so teardown
        // cannot throw.
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path_;
};

TEST_F(RamFolderTest, AFolderInSharedMemoryIsOnARamDrive) {
    EXPECT_EQ(GetDriveKind(path_), kDriveRam);
    // The nested path does not exist, so it has to be judged by its existing ancestor in shared
    // memory.
    EXPECT_EQ(GetDriveKind(path_ + "/later/deeper"), kDriveRam);

    const VolumeInfo info = GetVolumeInfo(path_ + "/later");
    // Root is the mount point /dev/shm, not the test's own folder.
    EXPECT_EQ(info.Root, "/dev/shm");
    EXPECT_EQ(info.DriveKind, kDriveRam);
    EXPECT_FALSE(info.Removable);
    EXPECT_TRUE(info.UnicodeNames);
}

// A link into shared memory is judged by where it leads: that is where the data goes.
TEST_F(RamFolderTest, ALinkIsJudgedByItsTarget) {
    TempFolder temp;
    // The link lives on the ordinary temp volume; "/new" below it does not exist, so the answer
    // can only come from following the link into shared memory.
    ASSERT_EQ(::symlink(path_.c_str(), temp.File("to-ram").c_str()), 0);
    EXPECT_EQ(GetDriveKind(temp.File("to-ram") + "/new"), kDriveRam);
}

TEST(DriveKindTest, PathsWithoutAVolume) {
    for (const char* path : {"", "ftp://host/data"}) {
        // Neither an empty path nor a URL has a volume, and both must also report no Unicode
        // names.
        EXPECT_EQ(GetDriveKind(path), kDriveNoRoot) << path;
        const VolumeInfo info = GetVolumeInfo(path);
        EXPECT_EQ(info.DriveKind, kDriveNoRoot) << path;
        EXPECT_FALSE(info.UnicodeNames) << path;
    }
}

TEST(DriveKindTest, TheRootFolderHasAMountedVolume) {
    const VolumeInfo info = GetVolumeInfo("/");
    EXPECT_EQ(info.Root, "/");
    // The root folder must be classified, neither unknown nor without a root.
    EXPECT_NE(info.DriveKind, kDriveUnknown);
    EXPECT_NE(info.DriveKind, kDriveNoRoot);
    EXPECT_TRUE(info.UnicodeNames);
}

}  // namespace
}  // namespace tessivar

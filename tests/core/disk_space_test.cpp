/*
 * Checks that GetDiskSpace reports the volume of the nearest existing folder when a path is
 * missing, and returns -1 for paths it cannot answer.
 */
#include "platform/disk_space.h"

#include <sys/statvfs.h>

#include <gtest/gtest.h>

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
    // The expected total is the volume's block count times its fragment size, as statvfs reports
    // them.
    const auto total = static_cast<std::int64_t>(volume.f_blocks * volume.f_frsize);

    for (const std::string& path : {temp.Path(), temp.File("not/yet/there"),
                                    temp.File("not/yet/there/"), temp.File("file/below")}) {
        EXPECT_EQ(GetDiskSpace(path, DiskSpaceKind::TotalBytes), total) << path;
        // Free space moves while other programs write; it only has to be plausible.
        const std::int64_t available = GetDiskSpace(path, DiskSpaceKind::AvailableBytes);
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

}  // namespace
}  // namespace tessivar

// The watchdog that bounds a test's steps on a FUSE disk: a step on a disk whose process
// stopped answering ends with an error and the step's name instead of waiting for good; a
// step on a disk that answers is left alone.
#include "torture/disk_watchdog.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "torture/fuse_disk.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DiskWatchdogTest, CutsOffADiskThatStopsAnsweringAndNamesTheStep) {
    const struct {
        const char* Name;
        bool Frozen;
    } cases[] = {{"answering", false}, {"frozen", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder scratch;
        TestDisk stick(kFat32, scratch.Path(), std::string("watchdog-") + c.Name);
        if (const std::string why = stick.Prepare(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        if (const std::string why = stick.Disk().Format(16); !why.empty()) {
            GTEST_SKIP() << "cannot make the disk: " << why;
        }
        if (const std::string why = stick.Disk().Mount(); !why.empty()) {
            GTEST_SKIP() << "FUSE mounts do not work here: " << why;
        }
        DiskWatchdog watchdog(stick.Disk());
        if (c.Frozen) {
            ASSERT_TRUE(stick.Disk().Freeze()) << stick.Disk().ProcessState();
        }
        // A new folder: only the file system's process can make it, no cache answers.
        watchdog.Step("a folder made on the disk", c.Frozen ? 2s : 60s);
        std::error_code error;
        fs::create_directory(stick.MountPoint() + "/made", error);
        watchdog.Done();
        const std::string overrun = watchdog.Overrun();
        if (c.Frozen) {
            EXPECT_TRUE(error) << "the folder was made on a disk whose process is stopped";
            EXPECT_TRUE(Contains(overrun, "\"a folder made on the disk\" did not end within"))
                << overrun;
            // The message says what the disk's process was doing: stopped.
            EXPECT_TRUE(Contains(overrun, "stopped")) << overrun;
        } else {
            EXPECT_FALSE(error) << error.message();
            EXPECT_EQ(overrun, "");
            EXPECT_TRUE(fs::is_directory(stick.MountPoint() + "/made"));
        }
    }
}

}  // namespace
}  // namespace tessivar::torture

// The mount table's watcher tells the window of a mount and of an unmount as they happen,
// through the kernel's own signal on /proc/self/mountinfo (here a tmpfs the test mounts).
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>

#include "app/services/mount_watcher.h"

namespace tessivar::app {
namespace {

TEST(MountWatcherTest, AMountAndAnUnmountAreEachTold) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    QTemporaryDir dir;
    const std::string point = QFile::encodeName(dir.path()).toStdString() + "/point";
    ASSERT_EQ(::mkdir(point.c_str(), 0755), 0);
    MountWatcher watcher;
    ASSERT_TRUE(watcher.Watching());
    QSignalSpy changes(&watcher, &MountWatcher::changed);
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    // Bounded waits: a change that is never told fails the test instead of hanging it.
    EXPECT_TRUE(changes.wait(10000)) << "the mount was not told";
    changes.clear();
    ASSERT_EQ(::umount2(point.c_str(), MNT_DETACH), 0);
    EXPECT_TRUE(changes.wait(10000)) << "the unmount was not told";
}

}  // namespace
}  // namespace tessivar::app

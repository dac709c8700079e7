#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_folder.h"

namespace tessivar {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    testing::TempFolder temp_;
    const std::string folder_ = temp_.Path();
};

// Runs TryAcquire in a child process; true when the child got the lock.
bool ChildAcquires(const std::string& folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        InstanceLock lock;
        _exit(lock.TryAcquire(folder) ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "child process failed";
        return false;
    }
    return WEXITSTATUS(status) == 0;
}

TEST_F(InstanceLockTest, SecondLockInSameProcessFailsUntilReleased) {
    InstanceLock first;
    ASSERT_TRUE(first.TryAcquire(folder_));

    InstanceLock second;
    EXPECT_FALSE(second.TryAcquire(folder_));

    first.Release();
    EXPECT_TRUE(second.TryAcquire(folder_));
    EXPECT_TRUE(temp_.Exists(InstanceLock::kFileName));
}

TEST_F(InstanceLockTest, DestructorReleases) {
    {
        InstanceLock scoped;
        ASSERT_TRUE(scoped.TryAcquire(folder_));
    }
    InstanceLock next;
    EXPECT_TRUE(next.TryAcquire(folder_));
}

TEST_F(InstanceLockTest, AcquiringAgainKeepsTheLock) {
    InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire(folder_));
    EXPECT_TRUE(lock.TryAcquire(folder_));
    EXPECT_FALSE(ChildAcquires(folder_));
}

TEST_F(InstanceLockTest, OtherProcessCannotTakeHeldLock) {
    InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire(folder_));
    EXPECT_FALSE(ChildAcquires(folder_));
    lock.Release();
    EXPECT_TRUE(ChildAcquires(folder_));
}

TEST_F(InstanceLockTest, LockOfKilledHolderIsFreed) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        InstanceLock lock;
        const char held = lock.TryAcquire(folder_) ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = 0;
    const bool reported = read(ready[0], &held, 1) == 1;
    close(ready[0]);
    InstanceLock mine;
    const bool tookWhileHeld = mine.TryAcquire(folder_);

    // A crash does not run destructors; the kernel still drops the lock with the process.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(reported);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(tookWhileHeld);
    EXPECT_TRUE(mine.TryAcquire(folder_));
}

TEST_F(InstanceLockTest, LeftoverLockFileDoesNotBlock) {
    temp_.Write(InstanceLock::kFileName, "12345\n");
    InstanceLock lock;
    EXPECT_TRUE(lock.TryAcquire(folder_));
}

TEST_F(InstanceLockTest, DifferentFoldersDoNotConflict) {
    const testing::TempFolder otherFolder;
    const std::string& other = otherFolder.Path();
    InstanceLock first;
    InstanceLock second;
    EXPECT_TRUE(first.TryAcquire(folder_));
    EXPECT_TRUE(second.TryAcquire(other));
    EXPECT_FALSE(ChildAcquires(other));
}

TEST_F(InstanceLockTest, UnusableFolderFails) {
    temp_.Write("plain", "x");
    for (const std::string& bad : {temp_.File("missing"), temp_.File("plain")}) {
        InstanceLock lock;
        EXPECT_FALSE(lock.TryAcquire(bad)) << bad;
    }
}

}  // namespace
}  // namespace tessivar

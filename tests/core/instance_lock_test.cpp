/*
 * Tests InstanceLock, a lock taken per folder through a lock file. TryAcquire returns a
 * LockAttempt whose Status tells a lock held by another copy apart from a folder where the file
 * cannot be made. Release and the destructor free the lock. Forked children show that the lock
 * holds across processes and that the kernel frees it when the holder is killed.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/deadline.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    testing::TempFolder temp_;
    // Initialised from temp_, which works because temp_ is declared first.
    const std::string folder_ = temp_.Path();
};

// Runs TryAcquire in a child process; true when the child got the lock.
bool ChildAcquires(const std::string& folder) {
    // The child calls _exit so no test framework teardown or static destructors run in the copied
    // process. Exit status 0 means the lock was taken.
    const pid_t pid = fork();
    if (pid == 0) {
        InstanceLock lock;
        _exit(lock.TryAcquire(folder).Acquired() ? 0 : 1);
    }
    int status = 0;
    // A child that cannot be reaped or did not exit normally counts as a failure and as not
    // acquired.
    if (!testing::ReapChild(pid, status) || !WIFEXITED(status)) {
        ADD_FAILURE() << "child process failed";
        return false;
    }
    return WEXITSTATUS(status) == 0;
}

TEST_F(InstanceLockTest, SecondLockInSameProcessFailsUntilReleased) {
    InstanceLock first;
    ASSERT_TRUE(first.TryAcquire(folder_).Acquired());

    InstanceLock second;
    // A second object in the same process is refused, so the lock is held per object and not just
    // per process.
    EXPECT_FALSE(second.TryAcquire(folder_).Acquired());

    first.Release();
    EXPECT_TRUE(second.TryAcquire(folder_).Acquired());
    // Releasing leaves the lock file in place.
    EXPECT_TRUE(temp_.Exists(InstanceLock::kFileName));
}

TEST_F(InstanceLockTest, DestructorReleases) {
    {
        InstanceLock scoped;
        ASSERT_TRUE(scoped.TryAcquire(folder_).Acquired());
    }
    InstanceLock next;
    EXPECT_TRUE(next.TryAcquire(folder_).Acquired());
}

TEST_F(InstanceLockTest, AcquiringAgainKeepsTheLock) {
    InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire(folder_).Acquired());
    // Acquiring again on the holding object succeeds and still keeps other processes out.
    EXPECT_TRUE(lock.TryAcquire(folder_).Acquired());
    EXPECT_FALSE(ChildAcquires(folder_));
}

TEST_F(InstanceLockTest, OtherProcessCannotTakeHeldLock) {
    InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire(folder_).Acquired());
    EXPECT_FALSE(ChildAcquires(folder_));
    lock.Release();
    EXPECT_TRUE(ChildAcquires(folder_));
}

TEST_F(InstanceLockTest, LockOfKilledHolderIsFreed) {
    int ready[2];
    // The pipe makes the parent wait until the child reports whether it holds the lock, so the
    // parent's attempt really happens while the lock is held.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        InstanceLock lock;
        const char held = lock.TryAcquire(folder_).Acquired() ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) {
            _exit(1);
        }
        // Keeps the child alive, holding the lock, until it is killed.
        for (;;) {
            pause();
        }
    }
    // Closing the parent's write end means read returns 0, rather than blocking, if the child dies
    // without writing.
    close(ready[1]);
    char held = 0;
    const bool reported = read(ready[0], &held, 1) == 1;
    close(ready[0]);
    InstanceLock mine;
    const bool tookWhileHeld = mine.TryAcquire(folder_).Acquired();

    // A crash does not run destructors; the kernel still drops the lock with the process.
    kill(pid, SIGKILL);
    // The results are checked only after the child is killed and reaped, so a failing ASSERT
    // cannot leave the child running.
    int status = 0;
    ASSERT_TRUE(testing::ReapChild(pid, status));
    ASSERT_TRUE(reported);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(tookWhileHeld);
    EXPECT_TRUE(mine.TryAcquire(folder_).Acquired());
}

TEST_F(InstanceLockTest, LeftoverLockFileDoesNotBlock) {
    // A stale file holding a process number does not block, so neither the file's existence nor
    // its content decides the lock.
    temp_.Write(InstanceLock::kFileName, "12345\n");
    InstanceLock lock;
    EXPECT_TRUE(lock.TryAcquire(folder_).Acquired());
}

TEST_F(InstanceLockTest, DifferentFoldersDoNotConflict) {
    const testing::TempFolder otherFolder;
    const std::string& other = otherFolder.Path();
    InstanceLock first;
    InstanceLock second;
    EXPECT_TRUE(first.TryAcquire(folder_).Acquired());
    EXPECT_TRUE(second.TryAcquire(other).Acquired());
    // The second folder's lock is separate and is still held against another process.
    EXPECT_FALSE(ChildAcquires(other));
}

// A folder where the lock file cannot be made is no other copy running: the caller gets
// the system's reason.
TEST_F(InstanceLockTest, UnusableFolderIsAFailureWithItsReasonNotAnotherCopy) {
    temp_.Write("plain", "x");
    const struct {
        std::string folder;
        int error;
    } cases[] = {{temp_.File("missing"), ENOENT}, {temp_.File("plain"), ENOTDIR}};
    for (const auto& c : cases) {
        InstanceLock lock;
        const LockAttempt attempt = lock.TryAcquire(c.folder);
        EXPECT_EQ(attempt.Status, LockStatus::CannotCreate) << c.folder;
        EXPECT_EQ(attempt.ErrorCode, c.error) << c.folder;
    }
}

TEST_F(InstanceLockTest, LockHeldByAnotherCopyIsToldApart) {
    InstanceLock first;
    ASSERT_TRUE(first.TryAcquire(folder_).Acquired());
    InstanceLock second;
    const LockAttempt attempt = second.TryAcquire(folder_);
    EXPECT_EQ(attempt.Status, LockStatus::HeldElsewhere);
    // A lock held by another copy carries no error code.
    EXPECT_EQ(attempt.ErrorCode, 0);
}

TEST_F(InstanceLockTest, FailureMessageNamesTheFolderAndTheReasonInChinese) {
    // The message must contain the folder path and the Chinese text for missing permission that
    // matches EACCES.
    const std::string message = LockFailureMessage("/srv/data", EACCES);
    EXPECT_NE(message.find("/srv/data"), std::string::npos) << message;
    EXPECT_NE(message.find("沒有權限"), std::string::npos) << message;
}

}  // namespace
}  // namespace tessivar

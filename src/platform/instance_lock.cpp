#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system_error_text.h"

namespace tessivar {

InstanceLock::~InstanceLock() {
    Release();
}

LockAttempt InstanceLock::TryAcquire(const std::string& appFolder) {
    // flock locks belong to the open file description, so a second descriptor of this
    // object would conflict with the first: drop any lock held before taking a new one.
    Release();
    const std::string path = appFolder + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {LockStatus::CannotCreate, errno};
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        // Only a lock held by someone else means another copy; anything else (NFS without
        // locking, for one) is a lock that cannot be made.
        if (error == EWOULDBLOCK) {
            return {LockStatus::HeldElsewhere, 0};
        }
        return {LockStatus::CannotCreate, error};
    }
    fd_ = fd;
    // The process id is only for a person looking at the file; the lock is the flock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
        static_cast<void>(written);
    }
    return {LockStatus::Acquired, 0};
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string LockFailureMessage(const std::string& appFolder, int errorCode) {
    return "無法在資料夾 " + appFolder + " 建立鎖定檔：" + SystemErrorText(errorCode);
}

}  // namespace tessivar

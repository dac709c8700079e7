// One running program per application folder: the window program and the command line
// take the same lock file, which the kernel releases when the holder ends, even by a crash.
#pragma once

#include <string>

namespace tessivar {

enum class LockStatus {
    Acquired,
    HeldElsewhere,  // another process of this folder holds it: another copy runs
    CannotCreate,   // the lock file cannot be made or opened (permission, read-only ...)
};

struct LockAttempt {
    LockStatus Status = LockStatus::CannotCreate;
    int ErrorCode = 0;  // errno for CannotCreate
    bool Acquired() const { return Status == LockStatus::Acquired; }
};

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    LockAttempt TryAcquire(const std::string& appFolder);
    void Release();

    static constexpr const char* kFileName = ".quillmere.lock";

private:
    int fd_ = -1;
};

// The message for a lock that cannot be made, with the system's reason.
std::string LockFailureMessage(const std::string& appFolder, int errorCode);

}  // namespace tessivar

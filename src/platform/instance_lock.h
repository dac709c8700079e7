// One running program per application folder: the window program and the command line
// take the same lock file, which the kernel releases when the holder ends, even by a crash.
#pragma once

#include <string>

namespace tessivar {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock of the folder.
    bool TryAcquire(const std::string& appFolder);
    void Release();

    static constexpr const char* kFileName = ".quillmere.lock";

private:
    int fd_ = -1;
};

}  // namespace tessivar

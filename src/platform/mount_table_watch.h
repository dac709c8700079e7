// The mount table as a file that tells of every change: poll() reports POLLPRI (and
// POLLERR) on it once after each mount or unmount in this process's mount namespace,
// whoever made it (the desktop's automounter, a network share, a FUSE file system, the
// user by hand). No root and no udev rule is needed, and nothing is read while nothing
// changes.
#pragma once

#include <string>

namespace tessivar {

inline constexpr const char* kMountInfoPath = "/proc/self/mountinfo";

class MountTableWatch {
public:
    explicit MountTableWatch(const std::string& path = kMountInfoPath);
    ~MountTableWatch();
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    // The descriptor to watch for POLLPRI, never for reading (the file is always readable);
    // -1 when the table could not be opened.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace tessivar

/*
 * Owns a read-only descriptor of the mount table, opened at construction and closed at
 * destruction.
 */
#include "platform/mount_table_watch.h"

#include <fcntl.h>
#include <unistd.h>

namespace tessivar {

MountTableWatch::MountTableWatch(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

MountTableWatch::~MountTableWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace tessivar

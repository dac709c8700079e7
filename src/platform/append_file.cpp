/*
 * Holds at most one descriptor for a file opened in append mode. Open and OpenNew first close any
 * descriptor held before, Write hands the bytes to WriteAll, and Close releases the descriptor,
 * which the destructor also does.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessivar {

AppendFile::~AppendFile() {
    Close();
}

int AppendFile::Open(const std::string& path) {
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return fd_ >= 0 ? 0 : errno;
}

int AppendFile::OpenNew(const std::string& path) {
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd_ >= 0 ? 0 : errno;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A short write drops only the bytes written and the loop sends the rest, so 10 written of
        // 25 leaves 15 for the next call.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int AppendFile::Write(std::string_view bytes) {
    return fd_ < 0 ? EBADF : WriteAll(fd_, bytes);
}

int AppendFile::Close() {
    if (fd_ < 0) {
        return 0;
    }
    const int rc = ::close(fd_);
    // fd_ is cleared even when close fails, so a second Close returns 0 without touching the old
    // descriptor number.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

}  // namespace tessivar

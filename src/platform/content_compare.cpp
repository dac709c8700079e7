#include "platform/content_compare.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_scan.h"

namespace tessivar {
namespace {

// A regular file opened for reading; -errno when it cannot be, -EINVAL when the entry is
// no regular file. O_NOATIME is permitted only to the file's owner: without it the open
// is tried again.
int OpenForReading(int folderFd, const char* name) {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folderFd, name, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = ::openat(folderFd, name, kFlags);
    }
    if (fd < 0) {
        return errno == ELOOP ? -EINVAL : -errno;
    }
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    }
    if (error != 0) {
        ::close(fd);
        return -error;
    }
    return fd;
}

// Fills the buffer up to size or to the end of the file; the bytes read, or -errno.
long ReadFull(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -errno;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

}  // namespace

ContentComparer::ContentComparer()
    : first_(std::make_unique<char[]>(kChunkSize)), second_(std::make_unique<char[]>(kChunkSize)) {}

ContentComparer::~ContentComparer() = default;

ContentComparison ContentComparer::Compare(int firstFolder, const char* firstName, int secondFolder,
                                           const char* secondName) {
    const int firstFd = OpenForReading(firstFolder, firstName);
    if (firstFd < 0) {
        return {ContentVerdict::FirstUnreadable, -firstFd};
    }
    const UniqueFd first(firstFd);
    const int secondFd = OpenForReading(secondFolder, secondName);
    if (secondFd < 0) {
        return {ContentVerdict::SecondUnreadable, -secondFd};
    }
    const UniqueFd second(secondFd);
    for (;;) {
        const long firstGot = ReadFull(first.Get(), first_.get(), kChunkSize);
        if (firstGot < 0) {
            return {ContentVerdict::FirstUnreadable, static_cast<int>(-firstGot)};
        }
        const long secondGot = ReadFull(second.Get(), second_.get(), kChunkSize);
        if (secondGot < 0) {
            return {ContentVerdict::SecondUnreadable, static_cast<int>(-secondGot)};
        }
        if (firstGot != secondGot ||
            std::memcmp(first_.get(), second_.get(), static_cast<std::size_t>(firstGot)) != 0) {
            return {ContentVerdict::Different, 0};
        }
        if (static_cast<std::size_t>(firstGot) < kChunkSize) {
            return {ContentVerdict::Same, 0};
        }
    }
}

int ReadLinkAt(int folderFd, const char* name, std::string& target) {
    target.resize(PATH_MAX);
    const ssize_t length = ::readlinkat(folderFd, name, target.data(), target.size());
    if (length < 0) {
        target.clear();
        return errno;
    }
    if (static_cast<std::size_t>(length) >= target.size()) {
        target.clear();
        return ENAMETOOLONG;
    }
    target.resize(static_cast<std::size_t>(length));
    return 0;
}

}  // namespace tessivar

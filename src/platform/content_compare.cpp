/*
 * Compares two files byte for byte and then the attributes a copy carries. Each side is opened
 * read-only through OpenForReading and closed by UniqueFd on every return. The data loop asks
 * NextDataRegion of both descriptors for the next span where either holds data. It reads that span
 * in chunks of kChunkSize into the two buffers the comparer keeps, and stops at the first
 * difference or read error. ReadLinkAt reads a link's target into a string.
 */
#include "platform/content_compare.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/data_regions.h"
#include "platform/extended_attributes.h"
#include "platform/folder_scan.h"

namespace tessivar {
namespace {

// A regular file opened for reading, and its size; -errno when it cannot be, -EINVAL when
// the entry is no regular file. O_NOATIME is permitted only to the file's owner: without
// it the open is tried again.
int OpenForReading(int folderFd, const char* name, std::int64_t& size) {
    // O_NOFOLLOW makes a link fail with ELOOP, which is reported as -EINVAL like any other entry
    // that is no regular file.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folderFd, name, kFlags | O_NOATIME);
    // EPERM here comes from O_NOATIME on a file the caller does not own, so only that case is
    // retried without it.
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
    size = st.st_size;
    return fd;
}

// Fills the buffer from the offset up to size or to the end of the file; the bytes read,
// or -errno.
long ReadFull(int fd, std::int64_t offset, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -errno;
        }
        // A return of 0 is the end of the file, so the count can come back below size when the
        // file is shorter.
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
    std::int64_t firstSize = 0;
    std::int64_t secondSize = 0;
    const int firstFd = OpenForReading(firstFolder, firstName, firstSize);
    if (firstFd < 0) {
        return {ContentVerdict::FirstUnreadable, -firstFd};
    }
    const UniqueFd first(firstFd);
    const int secondFd = OpenForReading(secondFolder, secondName, secondSize);
    if (secondFd < 0) {
        return {ContentVerdict::SecondUnreadable, -secondFd};
    }
    const UniqueFd second(secondFd);
    // Files of different sizes already differ, so neither is read.
    if (firstSize != secondSize) {
        return {ContentVerdict::Different, 0};
    }
    const std::int64_t size = firstSize;
    for (std::int64_t at = 0; at < size;) {
        // The next place where either side holds data, to where both are holes again.
        const DataRegion a = NextDataRegion(first.Get(), at, size);
        const DataRegion b = NextDataRegion(second.Get(), at, size);
        at = std::min(a.Start, b.Start);
        // A side whose region starts after `at` adds only `at`, not its end. Example: first holds
        // data at 0..4096 and second at 100..8192, so `at` is 0 and end is max(4096, 0) = 4096.
        // The next pass starts at 4096 and finds the second's data up to 8192. When both regions
        // are {size, size}, `at` becomes size and the loop ends.
        const std::int64_t end = std::max(a.Start == at ? a.End : at, b.Start == at ? b.End : at);
        for (; at < end;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(kChunkSize, end - at));
            const long firstGot = ReadFull(first.Get(), at, first_.get(), want);
            if (firstGot < 0) {
                return {ContentVerdict::FirstUnreadable, static_cast<int>(-firstGot)};
            }
            const long secondGot = ReadFull(second.Get(), at, second_.get(), want);
            if (secondGot < 0) {
                return {ContentVerdict::SecondUnreadable, static_cast<int>(-secondGot)};
            }
            if (firstGot != secondGot ||
                std::memcmp(first_.get(), second_.get(), static_cast<std::size_t>(firstGot)) != 0) {
                return {ContentVerdict::Different, 0};
            }
            if (static_cast<std::size_t>(firstGot) < want) {
                // Both ended early: the files shrank while they were read.
                at = size;
                // Setting `at` to size also ends the outer loop, so the comparison goes on to the
                // attributes.
                break;
            }
            at += firstGot;
        }
    }
    bool same = true;
    bool secondSide = false;
    // secondSide tells which descriptor failed, and it picks which unreadable verdict carries the
    // error.
    if (const int error = CompareCarriedAttributes(first.Get(), second.Get(), same, secondSide)) {
        return {secondSide ? ContentVerdict::SecondUnreadable : ContentVerdict::FirstUnreadable,
                error};
    }
    return {same ? ContentVerdict::Same : ContentVerdict::AttributesDiffer, 0};
}

int ReadLinkAt(int folderFd, const char* name, std::string& target) {
    // readlinkat stores no terminating null and returns only the count of bytes it wrote.
    target.resize(PATH_MAX);
    const ssize_t length = ::readlinkat(folderFd, name, target.data(), target.size());
    if (length < 0) {
        target.clear();
        return errno;
    }
    // A length that fills the whole buffer may be a cut-off target, so it is refused rather than
    // returned short.
    if (static_cast<std::size_t>(length) >= target.size()) {
        target.clear();
        return ENAMETOOLONG;
    }
    target.resize(static_cast<std::size_t>(length));
    return 0;
}

}  // namespace tessivar

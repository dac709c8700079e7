/*
 * Gives access to folders relative to open descriptors: folders are opened without following a
 * final link, listed with raw getdents64 into a FolderListing, and each entry is then queried with
 * fstatat relative to the folder. Most calls answer 0 or errno; the two open calls answer the
 * descriptor or a negative errno. UniqueFd::Reset closes the descriptor it held before taking the
 * new one.
 */
#include "platform/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessivar {
namespace {

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Folder;
    }
    if (S_ISLNK(mode)) {
        return EntryKind::Symlink;
    }
    return EntryKind::Special;
}

// The record layout getdents64 writes: d_reclen is the distance to the next record, and d_name is
// NUL-terminated within it.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

}  // namespace

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

EntryStat ToEntryStat(const struct stat& st) {
    EntryStat out;
    out.Kind = KindOf(st.st_mode);
    out.Mode = st.st_mode;
    out.Uid = st.st_uid;
    out.Gid = st.st_gid;
    // A folder reports size 0, so what its listing occupies is not counted as data.
    out.Size = out.Kind == EntryKind::Folder ? 0 : static_cast<std::int64_t>(st.st_size);
    // st_blocks counts 512-byte units whatever the file system's block size: 8 blocks give 4096
    // bytes.
    out.AllocatedBytes = static_cast<std::int64_t>(st.st_blocks) * 512;
    out.Modified = st.st_mtim;
    out.Accessed = st.st_atim;
    out.Changed = st.st_ctim;
    out.Device = st.st_dev;
    out.Inode = st.st_ino;
    out.Links = st.st_nlink;
    return out;
}

int OpenFolderAt(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // One int carries both results: a descriptor is >= 0, a failure is -errno.
    return fd >= 0 ? fd : -errno;
}

int OpenFolderPath(const std::string& path) {
    // Without O_NOFOLLOW a final symbolic link is followed here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
}

int StatOpen(int fd, EntryStat& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return errno;
    }
    out = ToEntryStat(st);
    return 0;
}

int StatAt(int folderFd, const char* name, EntryStat& out) {
    struct stat st;
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    out = ToEntryStat(st);
    return 0;
}

int ListFolder(int folderFd, FolderListing& listing) {
    listing.Clear();
    // getdents64 reads from the descriptor's own position: rewind it so that a folder can
    // be listed more than once.
    if (::lseek(folderFd, 0, SEEK_SET) < 0) {
        return errno;
    }
    // The alignment lets the buffer be read through LinuxDirent64 pointers.
    alignas(LinuxDirent64) char buffer[32768];
    for (;;) {
        // A return of 0 means the folder has no more entries; EINTR retries the same read.
        const long got = ::syscall(SYS_getdents64, folderFd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            break;
        }
        for (long offset = 0; offset < got;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
            // The offset advances before "." or ".." may be skipped, so the continue cannot repeat
            // a record.
            offset += d->d_reclen;
            const char* name = d->d_name;
            // Only the exact names "." and ".." are left out; ".x" or "..." are kept.
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            const std::size_t length = std::strlen(name);
            ListedEntry entry;
            entry.NameOffset = static_cast<std::uint32_t>(listing.Names.size());
            entry.NameLength = static_cast<std::uint32_t>(length);
            // length + 1 also copies the NUL that NameZ relies on; offsets, not pointers, are
            // stored because Names may reallocate as it grows.
            listing.Names.append(name, length + 1);
            listing.Entries.push_back(entry);
        }
    }
    // Entries are queried only after all names are read; a failed fstatat is kept in StatError and
    // does not stop the listing.
    for (ListedEntry& entry : listing.Entries) {
        entry.StatError = StatAt(folderFd, listing.NameZ(entry), entry.Stat);
    }
    return 0;
}

int MakeFolderAt(int parentFd, const char* name, mode_t mode) {
    return ::mkdirat(parentFd, name, mode) == 0 ? 0 : errno;
}

int MakeFolderLevel(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int SetFolderMode(int folderFd, mode_t mode) {
    return ::fchmod(folderFd, mode) == 0 ? 0 : errno;
}

int SetFolderOwner(int folderFd, uid_t uid, gid_t gid) {
    return ::fchown(folderFd, uid, gid) == 0 ? 0 : errno;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

int DeleteEntryAt(int folderFd, const char* name) {
    return ::unlinkat(folderFd, name, 0) == 0 ? 0 : errno;
}

int LinkAt(int fromFolder, const char* fromName, int toFolder, const char* toName) {
    return ::linkat(fromFolder, fromName, toFolder, toName, 0) == 0 ? 0 : errno;
}

int RenameFolderNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step as the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS mean the flag is not supported; any other errno is the rename's own
    // failure.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: rename() would replace an empty folder of that name.
    struct stat st {};
    // Any entry under the new name, even a link or a file, answers EEXIST.
    if (::lstat(to.c_str(), &st) == 0) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FlushFolderOf(const std::string& path) {
    // The search starts before the last character, so a trailing slash is skipped: "/a/b/" gives
    // "/a/", "/a" gives "/", and "a" with no slash gives ".".
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // fsync of the folder's descriptor flushes its entries, such as a rename; the error is kept
    // before the close.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int RemoveEmptyFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int RemoveFolderAt(int folderFd, const char* name) {
    return ::unlinkat(folderFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    // Only a soft limit below the hard one is raised; a failed setrlimit leaves the limit as it
    // was.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace tessivar

// Folder access relative to open folders, for the engine's hot loop: a folder is opened
// once, listed with getdents, and every entry is queried with one fstatat relative to it.
// Symbolic links are never followed; nothing but folders is ever opened here.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// A folder descriptor shared by whoever still needs it (the lister and the copier).
using SharedFd = std::shared_ptr<const UniqueFd>;

enum class EntryKind : std::uint8_t { File, Folder, Symlink, Special };

// What the engine needs of one entry's status.
struct EntryStat {
    EntryKind Kind = EntryKind::File;
    mode_t Mode = 0;
    uid_t Uid = 0;
    gid_t Gid = 0;
    std::int64_t Size = 0;
    std::int64_t AllocatedBytes = 0;  // what the file occupies on its disk
    timespec Modified{};
    timespec Accessed{};
    timespec Changed{};  // the inode's change time: any write or new time moves it
    dev_t Device = 0;
    ino_t Inode = 0;
    nlink_t Links = 0;  // names the file has (hard links)
};

EntryStat ToEntryStat(const struct stat& st);

struct ListedEntry {
    std::uint32_t NameOffset = 0;
    std::uint32_t NameLength = 0;
    int StatError = 0;  // errno of the entry's fstatat; Stat is unset when not 0
    EntryStat Stat;
};

// One folder's entries in the order the file system gives them ("." and ".." left out).
// Names live in one buffer, each followed by a NUL, so that listing a folder allocates
// nothing per entry once the buffers have grown.
struct FolderListing {
    std::string Names;
    std::vector<ListedEntry> Entries;

    std::string_view Name(const ListedEntry& e) const {
        return std::string_view(Names.data() + e.NameOffset, e.NameLength);
    }
    const char* NameZ(const ListedEntry& e) const { return Names.data() + e.NameOffset; }
    void Clear() {
        Names.clear();
        Entries.clear();
    }
};

// Opens a folder below parentFd (AT_FDCWD for a path) without following a link at its
// last component; returns the descriptor or -errno.
int OpenFolderAt(int parentFd, const char* name);
// Opens a folder by path, following links (a user's source folder may be a link).
int OpenFolderPath(const std::string& path);

// Lists the folder and queries every entry. Returns 0 or the errno that stopped the
// listing; on error the entries read so far are kept, but callers treat the folder as
// unreadable.
int ListFolder(int folderFd, FolderListing& listing);

// fstat of an open folder (or file); 0 or errno.
int StatOpen(int fd, EntryStat& out);
// fstatat without following a link; 0 or errno.
int StatAt(int folderFd, const char* name, EntryStat& out);

// mkdirat: 0 when the folder was made, else errno (EEXIST when it was there).
int MakeFolderAt(int parentFd, const char* name, mode_t mode);
// mkdir of one level of a path: 0 when made, else errno.
int MakeFolderLevel(const std::string& path);
// 0 or errno.
int SetFolderMode(int folderFd, mode_t mode);
int SetFolderOwner(int folderFd, uid_t uid, gid_t gid);
bool RunningAsRoot();
// unlinkat of a file or link below the folder; 0 or errno.
int DeleteEntryAt(int folderFd, const char* name);
// A second name for a file: toFolder/toName becomes a hard link to fromFolder/fromName (never
// following a symbolic link). 0, or the errno (EMLINK at the file system's link limit;
// EXDEV, EPERM, ENOTSUP, EOPNOTSUPP or ENOSYS where it makes no links; EIO from some FUSE
// file systems without links).
int LinkAt(int fromFolder, const char* fromName, int toFolder, const char* toName);
// Renames a folder unless the new name exists already (EEXIST, or ENOTEMPTY where the file
// system cannot tell). 0, or the errno.
int RenameFolderNoReplace(const std::string& from, const std::string& to);
// Flushes the folder that holds the path (a rename in it reaches the disk). 0, or the errno.
int FlushFolderOf(const std::string& path);
// Removes an empty folder by path. 0, or the errno (ENOTEMPTY when it holds anything).
int RemoveEmptyFolder(const std::string& path);
// Removes an empty folder below the folder; 0 or errno.
int RemoveFolderAt(int folderFd, const char* name);

// Raises the soft limit of open files to the hard limit: deep trees keep one descriptor
// per level open.
void RaiseOpenFileLimit();

}  // namespace tessivar

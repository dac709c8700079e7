#include "platform/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/data_regions.h"
#include "platform/extended_attributes.h"

namespace tessivar {
namespace {

// Large chunks cost far less than 64 KiB calls; progress is still reported in blocks. A
// stop is looked at between chunks, so one chunk is the most a stop lets through: on a slow
// stick or share a larger one would hold the stop up for seconds.
constexpr std::int64_t kChunkSize = 1024 * 1024;
constexpr std::size_t kFallbackBufferSize = 1024 * 1024;
// Deferred renames are flushed in groups of this size.
constexpr std::size_t kMaxPending = 1024;
constexpr std::int64_t kMaxPendingBytes = 256LL * 1024 * 1024;

// An open that fails with these cannot succeed a few seconds later: there is no point in
// waiting before the second attempt.
bool IsPermanentOpenError(int error) {
    switch (error) {
        case ENOENT:
        case EACCES:
        case EPERM:
        case ELOOP:
        case ENOTDIR:
        case EISDIR:
        case ENAMETOOLONG:
        case ENXIO:
            return true;
        default:
            return false;
    }
}

// chmod and chown refused like this: the file system holds no permission bits or owners.
bool HoldsNoPermissions(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Characters that FAT, exFAT and NTFS as Windows uses it cannot hold in a name.
bool HasForbiddenNameCharacters(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\"*:<>?\\|").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A rename that such a file system refuses says "not permitted" (fusefat) or "invalid"
// (the kernel's FAT): both are a name the destination cannot hold.
int NameRefusal(int error, std::string_view name) {
    if ((error == EPERM || error == EACCES) && HasForbiddenNameCharacters(name)) {
        return EINVAL;
    }
    return error;
}

// Some FUSE file systems (fusefat) answer a write onto a full disk with another error: a
// write that fails where the rest cannot fit any more is a full disk.
int WriteError(int fd, int error, std::int64_t remaining) {
    struct statvfs st;
    if (error != ENOSPC && ::fstatvfs(fd, &st) == 0 &&
        static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize) <
            remaining) {
        return ENOSPC;
    }
    return error;
}

// Names a temporary beside its target may try before the copy fails (".1" to ".99").
constexpr int kTemporaryNameTries = 100;
constexpr std::size_t kTemporarySuffixRoom = 3;

// Makes a temporary with create(name), which fails with EEXIST where the name is taken
// (O_EXCL, symlinkat). Beside the target the name may be a file of the user's own: the
// next name is tried, and that file is never removed or written over. Answers create's
// answer; name is the one made.
template <typename Create>
int CreateTemporary(std::string& name, bool inStaging, Create create) {
    const std::string base = name;
    for (int tried = 1;; ++tried) {
        const int made = create(name.c_str());
        if (made >= 0 || errno != EEXIST || inStaging || tried == kTemporaryNameTries) {
            return made;
        }
        name = base + "." + std::to_string(tried);
    }
}

// How a file system that cannot grow a file past its end answers a write there.
bool RefusesWritingPastTheEnd(int error) {
    return error == EPERM || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

int RenameNoReplace(int fromFd, const char* from, int toFd, const char* to) {
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: look first, accepting the small race.
    struct stat st;
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

}  // namespace

struct FileCopier::Pending {
    SharedFd TempFolder;
    dev_t Device = 0;
    std::string TempName;
    SharedFd DestinationFolder;
    std::string DestinationName;
    std::string SourcePath;
    std::string DestinationPath;
    std::int64_t Bytes = 0;
    unsigned NotKept = 0;
    CopiedStat Source;
};

FileCopier::FileCopier(const std::atomic<bool>& stop, std::function<bool()> waitBeforeRetry,
                       const FaultPlan* faults)
    : stop_(stop),
      waitBeforeRetry_(std::move(waitBeforeRetry)),
      faults_(faults),
      runningAsRoot_(::geteuid() == 0),
      effectiveUid_(::geteuid()),
      effectiveGid_(::getegid()),
      // An unnamed file gets its name through its descriptor's entry in /proc.
      unnamedFilesLinkable_(::access("/proc/self/fd", X_OK) == 0) {}

FileCopier::~FileCopier() {
    Finish();
}

void FileCopier::UseDestinationRoot(const SharedFd& destinationRoot, std::string_view rootPath) {
    struct stat st;
    if (::fstat(destinationRoot->Get(), &st) == 0) {
        MakeStaging(destinationRoot, st.st_dev);
        root_ = Written{st.st_dev, destinationRoot, std::string(rootPath)};
    }
}

FileCopier::Staging& FileCopier::MakeStaging(const SharedFd& folder, dev_t device) {
    Staging& staging = stagings_.emplace_back(Staging{device, nullptr, nullptr});
    const int parent = folder->Get();
    if (::mkdirat(parent, kStagingFolderName, 0700) != 0 && errno != EEXIST) {
        return staging;
    }
    const int fd = OpenFolderAt(parent, kStagingFolderName);
    if (fd < 0) {
        return staging;
    }
    // Whatever is left here is an interrupted run's unfinished copies.
    FolderListing leftovers;
    if (ListFolder(fd, leftovers) == 0) {
        for (const ListedEntry& entry : leftovers.Entries) {
            ::unlinkat(fd, leftovers.NameZ(entry), 0);
        }
    }
    staging.Folder = std::make_shared<const UniqueFd>(fd);
    staging.Parent = folder;
    return staging;
}

FileCopier::TempPlace FileCopier::NewTempPlace(const SharedFd& destinationFolder,
                                               const char* destinationName) {
    // Copies mostly go to the folder of the previous one: ask for its device once.
    if (destinationFolder != lastFolder_) {
        struct stat st;
        const bool known = ::fstat(destinationFolder->Get(), &st) == 0;
        lastDevice_ = known ? st.st_dev : 0;
        lastFolderGivesItsGroup_ = !known || (st.st_mode & S_ISGID) != 0;
        lastFolder_ = destinationFolder;
    }
    const dev_t device = lastDevice_;
    // Renames cannot cross file systems: every file system of the destination gets a
    // temporary folder of its own, in the first of its folders that the walk meets (a
    // mount point), where the next run finds and empties it again.
    Staging* staging = nullptr;
    for (Staging& candidate : stagings_) {
        if (candidate.Device == device) {
            staging = &candidate;
            break;
        }
    }
    if (staging == nullptr) {
        staging = &MakeStaging(destinationFolder, device);
    }
    if (staging->Folder) {
        char name[32];
        std::snprintf(name, sizeof name, "%llx.part",
                      static_cast<unsigned long long>(++tempCounter_));
        return TempPlace{staging->Folder, device, name, true};
    }
    // No folder of our own here: a temporary name derived from the target's, with room for
    // the suffix of another try. A file already of that name may be the user's: it is never
    // taken (see CreateTemporary).
    std::string name = std::string(".quillmere-part-") + destinationName;
    if (name.size() + kTemporarySuffixRoom > NAME_MAX) {
        name = ".quillmere-part-" + std::to_string(std::hash<std::string_view>()(destinationName));
    }
    return TempPlace{destinationFolder, device, std::move(name), false};
}

int FileCopier::OpenSource(int folderFd, const char* name, const std::string& sourcePath) {
    // O_NONBLOCK: should the entry have turned into a FIFO since it was listed, the open
    // must not hang; O_NOFOLLOW: nor may it follow a link put in its place.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const auto open = [&]() -> int {
        if (const int injected = InjectedFault(faults_, FaultPoint::Open, sourcePath)) {
            return -injected;
        }
        const int fd = ::openat(folderFd, name, flags);
        return fd >= 0 ? fd : -errno;
    };
    int fd = open();
    if (fd < 0 && !IsPermanentOpenError(-fd)) {
        if (!waitBeforeRetry_ || waitBeforeRetry_()) {
            fd = open();
        }
    }
    if (fd < 0) {
        return fd;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -EINVAL;
    }
    return fd;
}

CopyResult FileCopier::CopyData(int in, int out, const EntryStat& source, CopyProgress& progress,
                                const std::string& sourcePath, const std::string& destinationPath) {
    const std::int64_t size = source.Size;
    // A file that occupies its whole size has no holes: most files are spared the search.
    const bool sparse = source.AllocatedBytes < size && HasHoles(in, size);
    CopyResult result = CopyRegions(in, out, size, sparse, progress, sourcePath, destinationPath);
    if (sparse && result.Failed && RefusesWritingPastTheEnd(result.Error) &&
        ::lseek(in, 0, SEEK_SET) == 0 && ::lseek(out, 0, SEEK_SET) == 0) {
        // A destination that takes no data past its end (fusefat refuses to grow a file by a
        // seek or ftruncate): the holes are written as zeros, from the start again.
        result = CopyRegions(in, out, size, false, progress, sourcePath, destinationPath);
    }
    return result;
}

CopyResult FileCopier::CopyRegions(int in, int out, std::int64_t size, bool sparse,
                                   CopyProgress& progress, const std::string& sourcePath,
                                   const std::string& destinationPath) {
    CopyResult result;
    const std::int64_t fullBlocks = size / kBlockSize;
    const std::int64_t fullBytes = fullBlocks * kBlockSize;
    const auto report = [&](std::int64_t done) {
        if (done < size || fullBytes == size) {
            progress.OnCopyProgress(std::min(done, fullBytes) / kBlockSize, fullBlocks + 1, done,
                                    size);
        }
    };
    // A file with holes is copied one region of data at a time: its holes are never written
    // (nor filled by an in-kernel copy across them), and the final size makes the trailing
    // one. A destination without holes fills them with zeros itself. A file without holes
    // is one run of large chunks.
    std::int64_t done = 0;  // the position in the file; skipped holes count as done
    std::int64_t regionEnd = sparse ? 0 : size;
    bool firstCall = true;
    while (done < size) {
        if (done == regionEnd) {
            const DataRegion region = NextDataRegion(in, done, size);
            regionEnd = region.End;
            if (region.Start > done) {
                done = region.Start;
                report(done);
                if (done == size) {
                    break;
                }
            }
            if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0) {
                result.Failed = true;
                result.Error = errno;
                return result;
            }
        }
        if (done < fullBytes && stop_.load(std::memory_order_relaxed)) {
            result.Stopped = true;
            return result;
        }
        const std::int64_t want = std::min(kChunkSize, regionEnd - done);
        if (faults_ != nullptr) {
            const int read = faults_->Check(FaultPoint::Read, sourcePath);
            const int write = read == 0 ? faults_->Check(FaultPoint::Write, destinationPath) : 0;
            if (read != 0 || write != 0) {
                result.Failed = true;
                result.Error = read != 0 ? read : write;
                return result;
            }
        }
        ssize_t got = -1;
        if (copyFileRangeWorks_) {
            got = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(want), 0);
            if (got < 0 && firstCall &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                copyFileRangeWorks_ = false;
            }
        }
        firstCall = false;
        if (!copyFileRangeWorks_) {
            if (buffer_.empty()) {
                buffer_.resize(kFallbackBufferSize);
            }
            got = ::read(in, buffer_.data(),
                         static_cast<std::size_t>(std::min<std::int64_t>(want, buffer_.size())));
            if (got > 0) {
                for (ssize_t written = 0; written < got;) {
                    const ssize_t w = ::write(out, buffer_.data() + written,
                                              static_cast<std::size_t>(got - written));
                    if (w <= 0) {
                        result.Failed = true;
                        result.Error = WriteError(out, w < 0 ? errno : EIO, size - done);
                        return result;
                    }
                    written += w;
                }
            }
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.Failed = true;
            result.Error = WriteError(out, errno, size - done);
            return result;
        }
        if (got == 0) {
            // The file shrank. Inside the last partial block that gives a shorter copy;
            // a missing full block is a failed copy.
            if (done < fullBytes) {
                result.Failed = true;
                result.Error = EIO;
                return result;
            }
            break;
        }
        done += got;
        report(done);
    }
    if (sparse && done == size && ::ftruncate(out, size) != 0) {
        result.Failed = true;
        result.Error = WriteError(out, errno, 0);
        return result;
    }
    if (fullBytes < size) {
        progress.OnCopyProgress(fullBlocks + 1, fullBlocks + 1, done, size);
    }
    result.Bytes = size;
    return result;
}

CopyResult FileCopier::CopyFileChunked(int sourceFolderFd, const char* name,
                                       const EntryStat& source, const SharedFd& destinationFolder,
                                       const char* destinationName, bool replacing,
                                       const std::string& sourcePath,
                                       const std::string& destinationPath, CopyProgress& progress) {
    CopyResult result;
    const std::int64_t size = source.Size;
    progress.OnCopyProgress(0, size / kBlockSize + 1, 0, size);
    if (stop_.load(std::memory_order_relaxed)) {
        result.Stopped = true;
        return result;
    }
    TempPlace temp = NewTempPlace(destinationFolder, destinationName);
    const int tempFolder = temp.Folder->Get();

    if (source.Kind == EntryKind::Symlink) {
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(sourceFolderFd, name, target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            result.Failed = true;
            result.Error = length < 0 ? errno : ENAMETOOLONG;
            return result;
        }
        target.resize(static_cast<std::size_t>(length));
        if (CreateTemporary(temp.Name, temp.InStaging, [&](const char* tempName) {
                return ::symlinkat(target.c_str(), tempFolder, tempName);
            }) != 0) {
            result.Failed = true;
            result.Error = errno;
            return result;
        }
        if (runningAsRoot_ &&
            ::fchownat(tempFolder, temp.Name.c_str(), source.Uid, source.Gid,
                       AT_SYMLINK_NOFOLLOW) != 0 &&
            !HoldsNoPermissions(errno)) {
            result.NotKept |= kNotKeptOwner;
        }
        result.NotKept |= StampTemporary(temp, source, destinationPath);
        result.Bytes = size;
        // A link holds no data to flush: it replaces the old copy at once.
        return Place(result, temp, source, destinationFolder, destinationName, false, sourcePath,
                     destinationPath);
    }

    const int in = OpenSource(sourceFolderFd, name, sourcePath);
    if (in < 0) {
        result.Failed = true;
        result.Error = -in;
        return result;
    }
    UniqueFd input(in);
    // A new file goes, where the file system can, into an unnamed file in its own folder
    // that gets its name once complete: nothing of it can show under a name before then,
    // and it spares the temporary's own entry and the rename between folders.
    UniqueFd unnamed(replacing ? -1 : OpenUnnamed(destinationFolder, temp.Device));
    const bool isUnnamed = unnamed.Valid();
    UniqueFd output(isUnnamed ? unnamed.Release()
                              : CreateTemporary(temp.Name, temp.InStaging, [&](const char* n) {
                                    return ::openat(tempFolder, n,
                                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                }));
    if (!output.Valid()) {
        result.Failed = true;
        result.Error = errno;
        return result;
    }
    const auto discard = [&] {
        output.Reset();
        if (!isUnnamed) {
            ::unlinkat(tempFolder, temp.Name.c_str(), 0);
        }
    };
    const CopyResult data =
        CopyData(input.Get(), output.Get(), source, progress, sourcePath, destinationPath);
    if (data.Failed || data.Stopped) {
        discard();
        return data;
    }
    result.Bytes = data.Bytes;
    if (ChangedWhileCopied(input.Get(), source)) {
        result.NotKept |= kChangedWhileCopied;
    }
    // Before the permission bits: a read-only copy would refuse its tags.
    if (!KeepCarriedAttributes(
            input.Get(), output.Get(),
            InjectedFault(faults_, FaultPoint::SetAttributes, destinationPath))) {
        result.NotKept |= kNotKeptExtendedAttributes;
    }
    // A new file belongs to us, unless a set-group-id folder gave it the folder's group.
    const bool madeInOurFolder = isUnnamed ? !lastFolderGivesItsGroup_ : temp.InStaging;
    const bool ownerIsOurs =
        madeInOurFolder && source.Uid == effectiveUid_ && source.Gid == effectiveGid_;
    if (runningAsRoot_ && !ownerIsOurs && ::fchown(output.Get(), source.Uid, source.Gid) != 0 &&
        !HoldsNoPermissions(errno)) {
        result.NotKept |= kNotKeptOwner;
    }
    int modeError = InjectedFault(faults_, FaultPoint::SetMode, destinationPath);
    if (modeError == 0 && ::fchmod(output.Get(), source.Mode & 07777) != 0) {
        modeError = errno;
    }
    if (modeError != 0 && !HoldsNoPermissions(modeError)) {
        result.NotKept |= kNotKeptPermissions;
    }
    if (isUnnamed) {
        return PlaceUnnamed(result, std::move(output), temp, source, destinationFolder,
                            destinationName, sourcePath, destinationPath);
    }
    if (::close(output.Release()) != 0) {
        result.Failed = true;
        result.Error = errno;
        ::unlinkat(tempFolder, temp.Name.c_str(), 0);
        return result;
    }
    result.NotKept |= StampTemporary(temp, source, destinationPath);
    return Place(result, temp, source, destinationFolder, destinationName, replacing, sourcePath,
                 destinationPath);
}

int FileCopier::OpenUnnamed(const SharedFd& folder, dev_t device) {
    if (!unnamedFilesLinkable_ || std::find(noUnnamedFiles_.begin(), noUnnamedFiles_.end(),
                                            device) != noUnnamedFiles_.end()) {
        return -1;
    }
    const int fd = ::openat(folder->Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS)) {
        // FUSE, network and FAT file systems have none: they are not asked again. Any other
        // error is left to the named temporary, which reports it.
        noUnnamedFiles_.push_back(device);
    }
    return fd;
}

CopyResult FileCopier::PlaceUnnamed(CopyResult result, UniqueFd output, TempPlace& temp,
                                    const EntryStat& source, const SharedFd& destinationFolder,
                                    const char* destinationName, const std::string& sourcePath,
                                    const std::string& destinationPath) {
    // A local file system stamps nothing at the close: the times go onto the open file.
    const timespec times[2] = {source.Accessed, source.Modified};
    if (InjectedFault(faults_, FaultPoint::SetTimes, destinationPath) != 0 ||
        ::futimens(output.Get(), times) != 0) {
        result.NotKept |= kNotKeptTimes;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", output.Get());
    const auto link = [&](int folder, const char* linkName) {
        return ::linkat(AT_FDCWD, self, folder, linkName, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    };
    NoteWritten(destinationFolder, temp.Device,
                std::string_view(destinationPath).substr(0, destinationPath.rfind('/') + 1));
    int error = InjectedFault(faults_, FaultPoint::Rename, destinationPath);
    if (error == 0) {
        error = link(destinationFolder->Get(), destinationName);
    }
    if (error == EEXIST) {
        // The name was taken after the walk looked: the copy waits under a temporary name
        // and replaces it after the flush, as any replacement does.
        const int tempFolder = temp.Folder->Get();
        if (CreateTemporary(temp.Name, temp.InStaging, [&](const char* n) {
                const int linked = link(tempFolder, n);
                errno = linked;
                return linked == 0 ? 0 : -1;
            }) != 0) {
            result.Failed = true;
            result.Error = errno;
            return result;
        }
        return Place(result, temp, source, destinationFolder, destinationName, true, sourcePath,
                     destinationPath);
    }
    if (error != 0) {
        result.Failed = true;
        result.Error = NameRefusal(error, destinationName);
        return result;
    }
    result.NotKept |= CheckPlaced(destinationFolder->Get(), destinationName,
                                  CopiedStat{source.Accessed, source.Modified, source.Mode});
    return result;
}

bool FileCopier::ChangedWhileCopied(int in, const EntryStat& listed) {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    struct stat st;
    if (::fstat(in, &st) != 0) {
        return false;
    }
    return st.st_size != listed.Size || !same(st.st_mtim, listed.Modified) ||
           !same(st.st_ctim, listed.Changed);
}

unsigned FileCopier::StampTemporary(const TempPlace& temp, const EntryStat& source,
                                    const std::string& destinationPath) {
    // By name and after the close: a FUSE or network file system that writes the data when
    // the file is closed stamps it then, over times set on the open file.
    const timespec times[2] = {source.Accessed, source.Modified};
    if (InjectedFault(faults_, FaultPoint::SetTimes, destinationPath) != 0 ||
        ::utimensat(temp.Folder->Get(), temp.Name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return kNotKeptTimes;
    }
    return 0;
}

unsigned FileCopier::CheckPlaced(int folder, const char* name, const CopiedStat& source) {
    // Read back what stuck under the final name: some file systems (fusefat) stamp a file
    // that moves to another folder. Such a time is set once more. Within a second counts
    // as kept: FAT holds times in steps of two.
    const auto drifted = [&](const struct stat& st) {
        const std::int64_t drift = static_cast<std::int64_t>(st.st_mtim.tv_sec) -
                                   static_cast<std::int64_t>(source.Modified.tv_sec);
        return drift > 1 || drift < -1;
    };
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return 0;
    }
    unsigned notKept = 0;
    if (drifted(st)) {
        const timespec times[2] = {source.Accessed, source.Modified};
        if (::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || drifted(st)) {
            notKept |= kNotKeptTimes;
        }
    }
    if (S_ISREG(st.st_mode) && (source.Mode & S_IWUSR) == 0 && (st.st_mode & S_IWUSR) != 0) {
        notKept |= kNotKeptReadOnly;
    }
    return notKept;
}

CopyResult FileCopier::Place(CopyResult result, const TempPlace& temp, const EntryStat& source,
                             const SharedFd& destinationFolder, const char* destinationName,
                             bool replacing, const std::string& sourcePath,
                             const std::string& destinationPath) {
    const int tempFolder = temp.Folder->Get();
    NoteWritten(destinationFolder, temp.Device,
                std::string_view(destinationPath).substr(0, destinationPath.rfind('/') + 1));
    if (!replacing) {
        int error = InjectedFault(faults_, FaultPoint::Rename, destinationPath);
        if (error == 0) {
            error = RenameNoReplace(tempFolder, temp.Name.c_str(), destinationFolder->Get(),
                                    destinationName);
        }
        if (error == 0) {
            result.NotKept |=
                CheckPlaced(destinationFolder->Get(), destinationName,
                            CopiedStat{source.Accessed, source.Modified, source.Mode});
            return result;
        }
        if (error != EEXIST) {
            ::unlinkat(tempFolder, temp.Name.c_str(), 0);
            result.Failed = true;
            result.Error = NameRefusal(error, destinationName);
            return result;
        }
    }
    pending_.push_back(Pending{temp.Folder, temp.Device, temp.Name, destinationFolder,
                               destinationName, sourcePath, destinationPath, result.Bytes,
                               result.NotKept,
                               CopiedStat{source.Accessed, source.Modified, source.Mode}});
    pendingBytes_ += result.Bytes;
    result.Deferred = true;
    return result;
}

bool FileCopier::ShouldFlush() const {
    return pending_.size() >= kMaxPending || pendingBytes_ >= kMaxPendingBytes;
}

std::vector<DeferredCopy> FileCopier::Flush() {
    std::vector<DeferredCopy> placed;
    if (pending_.empty()) {
        return placed;
    }
    placed.reserve(pending_.size());
    // One flush of a file system stands for a flush of every pending file on it.
    std::vector<std::pair<dev_t, int>> flushed;
    for (const Pending& p : pending_) {
        const bool done = std::any_of(flushed.begin(), flushed.end(),
                                      [&](const auto& f) { return f.first == p.Device; });
        if (!done) {
            int error = InjectedFault(faults_, FaultPoint::Flush, p.DestinationPath);
            if (error == 0 && ::syncfs(p.TempFolder->Get()) != 0) {
                error = errno;
            }
            flushed.emplace_back(p.Device, error);
        }
    }
    for (Pending& p : pending_) {
        int error = 0;
        for (const auto& [device, syncError] : flushed) {
            if (device == p.Device) {
                error = syncError;
            }
        }
        if (error == 0) {
            error = InjectedFault(faults_, FaultPoint::Rename, p.DestinationPath);
        }
        if (error == 0 && ::renameat(p.TempFolder->Get(), p.TempName.c_str(),
                                     p.DestinationFolder->Get(), p.DestinationName.c_str()) != 0) {
            error = NameRefusal(errno, p.DestinationName);
        }
        if (error != 0) {
            ::unlinkat(p.TempFolder->Get(), p.TempName.c_str(), 0);
        } else {
            p.NotKept |=
                CheckPlaced(p.DestinationFolder->Get(), p.DestinationName.c_str(), p.Source);
        }
        placed.push_back(DeferredCopy{std::move(p.SourcePath), std::move(p.DestinationPath),
                                      p.Bytes, p.NotKept, error});
    }
    pending_.clear();
    pendingBytes_ = 0;
    return placed;
}

void FileCopier::NoteWritten(const SharedFd& folder, std::string_view folderPath) {
    struct stat st;
    if (::fstat(folder->Get(), &st) == 0) {
        NoteWritten(folder, st.st_dev, folderPath);
    }
}

void FileCopier::NoteWritten(const SharedFd& folder, dev_t device, std::string_view path) {
    for (const Written& written : written_) {
        if (written.Device == device) {
            return;
        }
    }
    // The root's file system goes by the root's name, whichever of its folders was first.
    written_.push_back(device == root_.Device && root_.Folder
                           ? root_
                           : Written{device, folder, std::string(path)});
}

std::vector<FlushFailure> FileCopier::FlushWritten() {
    std::vector<FlushFailure> failed;
    for (const Written& written : written_) {
        int error = InjectedFault(faults_, FaultPoint::Flush, written.FolderPath);
        if (error == 0 && ::syncfs(written.Folder->Get()) != 0) {
            error = errno;
        }
        if (error != 0) {
            failed.push_back(FlushFailure{written.FolderPath, error});
        }
    }
    written_.clear();
    return failed;
}

std::vector<DeferredCopy> FileCopier::Finish() {
    std::vector<DeferredCopy> placed = Flush();
    for (Staging& staging : stagings_) {
        if (staging.Folder) {
            staging.Folder.reset();
            ::unlinkat(staging.Parent->Get(), kStagingFolderName, AT_REMOVEDIR);
        }
    }
    stagings_.clear();
    return placed;
}

}  // namespace tessivar

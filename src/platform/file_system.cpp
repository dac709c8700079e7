#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/mask_match.h"
#include "platform/path_rules.h"

namespace tessivar {

// The listing of one search. The folder stays open until the search ends so that each
// entry is read relative to the folder that was listed, even if the folder is renamed.
struct FindState {
    struct Item {
        std::string name;
        unsigned char type = DT_UNKNOWN;
        std::int32_t mask = 0;
    };

    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        if (folder != nullptr) {
            ::closedir(folder);
        }
    }

    DIR* folder = nullptr;
    std::vector<Item> items;  // in the order they are produced
    std::size_t next = 0;
};

namespace {

thread_local int lastApiError = 0;

std::atomic<std::intptr_t> nextSearchHandle{1};

// A failure that left no errno still has to read as a failure.
void NoteFailure(int code) {
    lastApiError = code != 0 ? code : -1;
}

// What one lstat-like read of a path gives, with the creation time where the file system
// keeps one.
struct PathInfo {
    struct stat st {};
    bool hasBirth = false;
    struct timespec birth {};
};

std::atomic<bool> statxMissing{false};

struct timespec ToTimespec(const struct statx_timestamp& t) {
    struct timespec result {};
    result.tv_sec = static_cast<time_t>(t.tv_sec);
    result.tv_nsec = static_cast<long>(t.tv_nsec);
    return result;
}

// Reads the details of name relative to dirFd without following a final symbolic link and
// without triggering an automount. One statx call gives everything, the creation time
// included; a kernel or sandbox without statx gets fstatat and no creation time. Returns 0
// or the errno.
int ReadPathInfo(int dirFd, const char* name, PathInfo& info) {
    info = PathInfo{};
    if (!statxMissing.load(std::memory_order_relaxed)) {
        struct statx sx {};
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
            info.st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
            info.st.st_ino = sx.stx_ino;
            info.st.st_mode = sx.stx_mode;
            info.st.st_nlink = sx.stx_nlink;
            info.st.st_uid = sx.stx_uid;
            info.st.st_gid = sx.stx_gid;
            info.st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
            info.st.st_size = static_cast<off_t>(sx.stx_size);
            info.st.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
            info.st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
            info.st.st_atim = ToTimespec(sx.stx_atime);
            info.st.st_mtim = ToTimespec(sx.stx_mtime);
            info.st.st_ctim = ToTimespec(sx.stx_ctime);
            info.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
            info.birth = ToTimespec(sx.stx_btime);
            return 0;
        }
        const int error = errno;
        // Old container sandboxes refuse unknown system calls with EPERM.
        if (error != ENOSYS && error != EPERM) {
            return error;
        }
        statxMissing.store(true, std::memory_order_relaxed);
    }
    if (::fstatat(dirFd, name, &info.st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
        return errno;
    }
    return 0;
}

FileTime UnavailableTime() {
    FileTime time;
    time.Invalid = true;
    time.Raw = std::numeric_limits<std::uint64_t>::max();
    return time;
}

std::string ExtensionOf(std::string_view name) {
    if (name == "." || name == "..") {
        return std::string();
    }
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// The last component of a path; a final "/" is skipped, so "/a/b/" gives "b".
std::string_view LastComponent(std::string_view path) {
    std::size_t separator = std::string_view::npos;
    if (path.size() >= 2) {
        separator = path.rfind(kPathSeparator, path.size() - 2);
    }
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    if (!name.empty() && name.back() == kPathSeparator) {
        name.remove_suffix(1);
    }
    return name;
}

// Name, Extension, FullPath and ShortName from Name and FolderPart.
void CompleteName(FileEntry& entry) {
    entry.Extension = ExtensionOf(entry.Name);
    entry.FullPath = entry.FolderPart + entry.Name;
    entry.ShortName = entry.Name;
}

// The names of a single queried path. A root has no name of its own and keeps its path as
// FullPath.
void NameFromPath(FileEntry& entry, std::string_view path) {
    entry.Name = std::string(LastComponent(path));
    if (entry.Name.empty()) {
        entry.FullPath = std::string(path);
        return;
    }
    CompleteName(entry);
}

void FillDetails(FileEntry& entry, const PathInfo& info) {
    entry.Attributes = AttributesFromStat(info.st, entry.Name);
    entry.IsFolder = (entry.Attributes & kAttributeFolder) != 0;
    entry.IsFile = !entry.IsFolder;
    entry.Created = info.hasBirth ? FileTimeFromTimespec(info.birth) : UnavailableTime();
    entry.LastAccessed = FileTimeFromTimespec(info.st.st_atim);
    entry.LastWritten = FileTimeFromTimespec(info.st.st_mtim);
    entry.Size = entry.IsFolder ? 0 : static_cast<std::int64_t>(info.st.st_size);
    entry.SpaceOnDisk = entry.Size;
}

// An entry the listing named but whose details could not be read: what the listing told
// about it, nothing more.
void FillUnreadable(FileEntry& entry, unsigned char type, int error) {
    std::uint32_t attributes = type == DT_DIR ? kAttributeFolder : 0;
    if (!entry.Name.empty() && entry.Name.front() == '.') {
        attributes |= kAttributeHidden;
    }
    entry.Attributes = attributes != 0 ? attributes : kAttributeNormal;
    entry.IsFolder = type == DT_DIR;
    entry.IsFile = !entry.IsFolder;
    entry.Created = UnavailableTime();
    entry.LastAccessed = UnavailableTime();
    entry.LastWritten = UnavailableTime();
    entry.Size = -1;
    entry.SpaceOnDisk = -1;
    entry.Failed = true;
    entry.ErrorCode = static_cast<std::uint32_t>(error);
    NoteFailure(error);
}

void ProduceNext(FileEntry& entry) {
    FindState& state = *entry.Search;
    const FindState::Item& item = state.items[state.next++];
    entry.MaskIndex = item.mask;
    entry.SearchSpec = entry.FolderPart + entry.Masks[static_cast<std::size_t>(item.mask)];
    entry.Name = item.name;
    CompleteName(entry);
    entry.Found = true;
    PathInfo info;
    const int error = ReadPathInfo(::dirfd(state.folder), item.name.c_str(), info);
    if (error != 0) {
        FillUnreadable(entry, item.type, error);
        return;
    }
    FillDetails(entry, info);
    entry.Failed = false;
    entry.ErrorCode = 0;
    lastApiError = 0;
}

// Ends a search that found nothing; a listing failure keeps its errno.
std::intptr_t EndWithNothing(FileEntry& entry, int error) {
    EndFind(entry);
    entry.Failed = error != 0;
    entry.ErrorCode = static_cast<std::uint32_t>(error);
    if (error != 0) {
        NoteFailure(error);
    }
    return -1;
}

std::intptr_t StartSearch(FileEntry& entry, std::shared_ptr<FindState> state) {
    entry.Search = std::move(state);
    entry.SearchHandle = nextSearchHandle.fetch_add(1, std::memory_order_relaxed);
    return entry.SearchHandle;
}

// The search for an empty mask list: the folder text names the one path to produce.
std::intptr_t FindThePathItself(FileEntry& entry, std::string_view path) {
    entry.Masks.assign(1, std::string());
    entry.LastMaskIndex = 0;
    entry.SearchSpec = std::string(path);
    SplitSearchSpec(path, entry);
    if (entry.Kind == PathKind::Ftp) {
        return 0;
    }
    PathInfo info;
    const int error = ReadPathInfo(AT_FDCWD, entry.SearchSpec.c_str(), info);
    if (error != 0) {
        return EndWithNothing(entry, error);
    }
    NameFromPath(entry, path);
    FillDetails(entry, info);
    entry.Found = true;
    lastApiError = 0;
    return StartSearch(entry, std::make_shared<FindState>());
}

// Reads every name of the folder once. Returns 0 or the errno of the failure.
int ListFolder(const std::string& folder, FindState& state, std::vector<FindState::Item>& listing) {
    // O_DIRECTORY refuses anything that is not a folder before it is opened, so a FIFO
    // given as the folder cannot block here.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    state.folder = ::fdopendir(fd);
    if (state.folder == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    while (true) {
        errno = 0;
        const struct dirent* record = ::readdir(state.folder);
        if (record == nullptr) {
            return errno;
        }
        const std::string_view name = record->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        listing.push_back({std::string(name), record->d_type, 0});
    }
}

}  // namespace

int LastApiError() {
    return lastApiError;
}

void SetLastApiError(int code) {
    lastApiError = code;
}

std::uint32_t AttributesFromStat(const struct stat& info, std::string_view name) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= kAttributeFolder;
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= kAttributeReadOnly;
    }
    if (!name.empty() && name.front() == '.') {
        attributes |= kAttributeHidden;
    }
    return attributes != 0 ? attributes : kAttributeNormal;
}

FileTime FileTimeFromTimespec(const struct timespec& time) {
    // Seconds from 1601-01-01 to 1970-01-01, and from 1899-12-30 to 1970-01-01.
    constexpr std::int64_t kFileTimeEpochOffset = 11644473600;
    constexpr std::int64_t kDateTimeEpochOffset = 25569 * DateTime::kSecondsPerDay;
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kLastRawSecond =
        static_cast<std::int64_t>(std::numeric_limits<std::uint64_t>::max() / kTicksPerSecond) - 1 -
        kFileTimeEpochOffset;

    FileTime result;
    const std::int64_t seconds = time.tv_sec;
    if (seconds >= -kFileTimeEpochOffset && seconds <= kLastRawSecond) {
        result.Raw = static_cast<std::uint64_t>(seconds + kFileTimeEpochOffset) * kTicksPerSecond +
                     static_cast<std::uint64_t>(time.tv_nsec) / 100;
    } else {
        result.Invalid = true;
        result.Raw = std::numeric_limits<std::uint64_t>::max();
    }

    if (seconds >= DateTime::Min().Seconds() - kDateTimeEpochOffset &&
        seconds <= DateTime::Max().Seconds() - kDateTimeEpochOffset) {
        result.Universal = DateTime::FromSeconds(seconds + kDateTimeEpochOffset);
    } else {
        result.Invalid = true;
    }

    const std::time_t unixSeconds = time.tv_sec;
    std::tm local{};
    std::optional<DateTime> localTime;
    if (::localtime_r(&unixSeconds, &local) != nullptr) {
        // A leap second is shown as the last second of its minute.
        localTime = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                        local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
    }
    if (localTime) {
        result.Local = *localTime;
    } else {
        result.Invalid = true;
    }
    return result;
}

std::intptr_t FindFirstEntry(FileEntry& entry, std::string_view folder, std::string_view maskList) {
    entry.Search.reset();
    entry.Found = false;
    entry.Failed = false;
    entry.ErrorCode = 0;
    entry.MaskIndex = 0;
    if (folder.empty()) {
        return 0;
    }
    if (maskList.empty()) {
        return FindThePathItself(entry, folder);
    }

    entry.Masks.clear();
    for (const std::string_view mask : SplitMaskList(maskList)) {
        entry.Masks.emplace_back(mask);
    }
    entry.LastMaskIndex = static_cast<std::int32_t>(entry.Masks.size()) - 1;
    std::string base(folder);
    if (base.back() != kPathSeparator) {
        base.push_back(kPathSeparator);
    }
    entry.SearchSpec = base + entry.Masks.front();
    SplitSearchSpec(entry.SearchSpec, entry);
    if (entry.Kind == PathKind::Ftp) {
        return 0;
    }
    // A mask holding a "/" must not move the folder: it simply matches no name.
    entry.FolderPart = base;

    auto state = std::make_shared<FindState>();
    std::vector<FindState::Item> listing;
    const int error = ListFolder(std::string(folder), *state, listing);
    if (error != 0) {
        return EndWithNothing(entry, error);
    }

    // Each name goes to the first mask it matches, so it is produced once; the stable sort
    // keeps the listing order within a mask.
    for (FindState::Item& item : listing) {
        const auto first = std::find_if(
            entry.Masks.begin(), entry.Masks.end(),
            [&item](const std::string& mask) { return MatchesFindMask(item.name, mask); });
        if (first != entry.Masks.end()) {
            item.mask = static_cast<std::int32_t>(first - entry.Masks.begin());
            state->items.push_back(std::move(item));
        }
    }
    if (state->items.empty()) {
        entry.MaskIndex = entry.LastMaskIndex;
        entry.SearchSpec = base + entry.Masks.back();
        return EndWithNothing(entry, 0);
    }
    std::stable_sort(
        state->items.begin(), state->items.end(),
        [](const FindState::Item& a, const FindState::Item& b) { return a.mask < b.mask; });
    const std::intptr_t handle = StartSearch(entry, std::move(state));
    ProduceNext(entry);
    return handle;
}

bool FindNextEntry(FileEntry& entry) {
    if (!entry.Search) {
        entry.Found = false;
        return false;
    }
    FindState& state = *entry.Search;
    if (state.folder != nullptr && state.next < state.items.size()) {
        ProduceNext(entry);
        return true;
    }
    const bool closed = EndFind(entry);
    entry.Failed = !closed;
    entry.ErrorCode = closed ? 0 : static_cast<std::uint32_t>(lastApiError);
    return false;
}

bool EndFind(FileEntry& entry) {
    bool closed = true;
    if (entry.Search) {
        FindState& state = *entry.Search;
        if (state.folder != nullptr) {
            if (::closedir(state.folder) != 0) {
                NoteFailure(errno);
                closed = false;
            }
            state.folder = nullptr;
        }
        state.items.clear();
        state.next = 0;
        entry.Search.reset();
    }
    if (closed) {
        lastApiError = 0;
    }
    entry.SearchHandle = -1;
    entry.Found = false;
    return closed;
}

FileEntry QueryFileEntry(std::string_view path) {
    FileEntry entry;
    entry.FullPath = std::string(path);
    entry.SearchSpec = entry.FullPath;
    SplitSearchSpec(path, entry);
    if (entry.Kind == PathKind::Ftp) {
        return entry;
    }
    entry.Created = UnavailableTime();
    entry.LastAccessed = UnavailableTime();
    entry.LastWritten = UnavailableTime();
    entry.Size = -1;
    entry.SpaceOnDisk = -1;

    PathInfo info;
    const int error = ReadPathInfo(AT_FDCWD, entry.SearchSpec.c_str(), info);
    if (error != 0) {
        NoteFailure(error);
        entry.Failed = true;
        entry.ErrorCode = static_cast<std::uint32_t>(lastApiError);
        return entry;
    }
    NameFromPath(entry, path);
    FillDetails(entry, info);
    lastApiError = 0;
    return entry;
}

std::int64_t QueryFileSize(std::string_view path) {
    const std::string text(path);
    struct stat info {};
    if (::lstat(text.c_str(), &info) != 0) {
        NoteFailure(errno);
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        NoteFailure(EISDIR);
        return -1;
    }
    lastApiError = 0;
    return static_cast<std::int64_t>(info.st_size);
}

std::int64_t GetPathAttributes(std::string_view path) {
    const std::string text(path);
    struct stat info {};
    if (::lstat(text.c_str(), &info) != 0) {
        NoteFailure(errno);
        return -1;
    }
    lastApiError = 0;
    return AttributesFromStat(info, LastComponent(path));
}

int SetPathAttributes(std::string_view path, std::uint32_t attributes) {
    const std::string text(path);
    struct stat info {};
    if (::lstat(text.c_str(), &info) != 0) {
        NoteFailure(errno);
        return lastApiError;
    }
    if (S_ISLNK(info.st_mode)) {
        lastApiError = 0;
        return lastApiError;
    }
    const mode_t mode = info.st_mode & 07777;
    const mode_t wanted =
        (attributes & kAttributeReadOnly) != 0 ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    // An unchanged mode is not written: that would fail needlessly on a file of another
    // owner and touch its change time.
    if (wanted != mode && ::chmod(text.c_str(), wanted) != 0) {
        NoteFailure(errno);
        return lastApiError;
    }
    lastApiError = 0;
    return lastApiError;
}

int DeleteFilePath(std::string_view path) {
    if (!path.empty() && path.back() == kPathSeparator) {
        return RemoveFolderPath(path);
    }
    const std::string text(path);
    if (::unlink(text.c_str()) != 0) {
        NoteFailure(errno);
        return lastApiError;
    }
    lastApiError = 0;
    return lastApiError;
}

int RemoveFolderPath(std::string_view path) {
    if (path.empty()) {
        return 0;
    }
    if (IsRootPath(path)) {
        lastApiError = -1;
        return lastApiError;
    }
    if (path.back() == kPathSeparator) {
        path.remove_suffix(1);
    }
    const std::string text(path);
    if (::rmdir(text.c_str()) != 0) {
        NoteFailure(errno);
        return lastApiError;
    }
    lastApiError = 0;
    return lastApiError;
}

bool FolderExists(std::string_view path) {
    bool exists = PathKindOf(path) == PathKind::Ftp;
    if (!exists) {
        const std::string text(path);
        struct stat info {};
        exists = ::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    lastApiError = 0;
    return exists;
}

bool FileExists(std::string_view path) {
    if (TrimBlanks(path).empty()) {
        return false;
    }
    const std::string text(path);
    struct stat info {};
    if (::lstat(text.c_str(), &info) != 0) {
        NoteFailure(errno);
        return false;
    }
    lastApiError = 0;
    return !S_ISDIR(info.st_mode);
}

bool WaitSeconds(int seconds, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPollInterval = std::chrono::milliseconds(50);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(std::max(seconds, 0));
    while (true) {
        if (stop.load()) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, end - now));
    }
}

}  // namespace tessivar

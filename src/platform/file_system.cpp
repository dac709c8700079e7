/*
 * Carries out simple path operations with plain POSIX calls and std::filesystem, each answering 0,
 * the errno of a failure, or -1 through FailureCode when the failure left no errno. DeleteFilePath
 * hands a path ending in the separator to RemoveFolderPath. WaitSeconds is a polling wait that a
 * stop flag can cut short.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/path_rules.h"

namespace tessivar {

namespace {

// A failure that left no errno still has to read as a failure.
int FailureCode(int code) {
    // A call that failed with errno still 0 would otherwise read as a success.
    return code != 0 ? code : -1;
}

}  // namespace

int SetPathAttributes(std::string_view path, std::uint32_t attributes) {
    const std::string text(path);
    struct stat info {};
    if (::lstat(text.c_str(), &info) != 0) {
        return FailureCode(errno);
    }
    // lstat did not follow the link, but chmod would change the link's target, so a link is
    // answered with success untouched.
    if (S_ISLNK(info.st_mode)) {
        return 0;
    }
    // All 12 mode bits (set-id and sticky too) are kept, so chmod writes them back unchanged apart
    // from the owner's write bit: 0644 with read-only gives 0444, and 0444 without it gives 0644.
    const mode_t mode = info.st_mode & 07777;
    const mode_t wanted =
        (attributes & kAttributeReadOnly) != 0 ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    // An unchanged mode is not written: that would fail needlessly on a file of another
    // owner and touch its change time.
    if (wanted != mode && ::chmod(text.c_str(), wanted) != 0) {
        return FailureCode(errno);
    }
    return 0;
}

int DeleteFilePath(std::string_view path) {
    if (!path.empty() && path.back() == kPathSeparator) {
        return RemoveFolderPath(path);
    }
    const std::string text(path);
    if (::unlink(text.c_str()) != 0) {
        return FailureCode(errno);
    }
    return 0;
}

int RemoveFolderPath(std::string_view path) {
    if (path.empty()) {
        return 0;
    }
    if (IsRootPath(path)) {
        return -1;
    }
    if (path.back() == kPathSeparator) {
        path.remove_suffix(1);
    }
    const std::string text(path);
    if (::rmdir(text.c_str()) != 0) {
        return FailureCode(errno);
    }
    return 0;
}

bool FolderExists(std::string_view path) {
    // An ftp address is never stat'ed and counts as existing.
    bool exists = PathKindOf(path) == PathKind::Ftp;
    if (!exists) {
        const std::string text(path);
        struct stat info {};
        exists = ::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return exists;
}

bool WaitSeconds(int seconds, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPollInterval = std::chrono::milliseconds(50);
    // A negative count is clamped to 0, so the loop checks stop once and then returns false.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(std::max(seconds, 0));
    while (true) {
        // Stop is checked before the clock, so a stop already set wins even for a zero wait.
        if (stop.load()) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return false;
        }
        // Sleeps at most 50 ms, or the time left if that is shorter, so the end is not overshot; a
        // 3-second wait makes about 60 checks.
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, end - now));
    }
}

int RemoveTree(std::string_view path) {
    std::error_code error;
    // The error_code overload reports failures instead of throwing; a missing path leaves the code
    // at 0.
    std::filesystem::remove_all(std::filesystem::path(std::string(path)), error);
    return error.value();
}

}  // namespace tessivar

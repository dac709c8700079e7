/*
 * Renames an entry to a marked name beside itself, never over an existing entry. NameWithMark
 * builds the name, KeptBeforeRestoreName fixes the mark, and KeepBeforeRestore tries the numbered
 * names 1, 2, 3 and so on in order until a rename succeeds.
 */
#include "platform/set_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace tessivar {
namespace {

// Tries beyond this many names already taken are pointless: something else is wrong.
constexpr int kMostNumbers = 100;

}  // namespace

std::string NameWithMark(std::string_view name, std::string_view mark, int number, bool whole) {
    std::string bracket = " (" + std::string(mark);
    if (number > 1) {
        bracket += " " + std::to_string(number);
    }
    bracket += ")";
    // A folder's name (whole) is never split; otherwise the last dot decides, so "a.tar.gz"
    // becomes "a.tar (MARK).gz".
    const std::size_t dot = whole ? std::string_view::npos : name.rfind('.');
    // A dot at position 0 starts a hidden name, not an extension, so ".bashrc" gets the bracket at
    // its end.
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(name) + bracket;
    }
    return std::string(name.substr(0, dot)) + bracket + std::string(name.substr(dot));
}

std::string KeptBeforeRestoreName(std::string_view name, int number) {
    return NameWithMark(name, "還原前", number);
}

int KeepBeforeRestore(int folderFd, const char* name, std::string& keptName) {
    for (int number = 1; number <= kMostNumbers; ++number) {
        const std::string candidate = KeptBeforeRestoreName(name, number);
        int result = ::renameat2(folderFd, name, folderFd, candidate.c_str(), RENAME_NOREPLACE);
        // EINVAL here means the file system rejects RENAME_NOREPLACE; the existence check and
        // plain renameat stand in for the refusal.
        if (result != 0 && errno == EINVAL) {
            // A file system that cannot refuse to replace: look first, then rename.
            struct stat st {};
            if (::fstatat(folderFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                continue;
            }
            result = ::renameat(folderFd, name, folderFd, candidate.c_str());
        }
        if (result == 0) {
            keptName = candidate;
            return 0;
        }
        // Only a taken name moves on to the next number; any other failure ends the loop with its
        // errno.
        if (errno != EEXIST) {
            return errno;
        }
    }
    // All 100 numbered names were taken.
    return EEXIST;
}

}  // namespace tessivar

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

std::string KeptBeforeRestoreName(std::string_view name, int number) {
    std::string mark = " (還原前";
    if (number > 1) {
        mark += " " + std::to_string(number);
    }
    mark += ")";
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(name) + mark;
    }
    return std::string(name.substr(0, dot)) + mark + std::string(name.substr(dot));
}

int KeepBeforeRestore(int folderFd, const char* name, std::string& keptName) {
    for (int number = 1; number <= kMostNumbers; ++number) {
        const std::string candidate = KeptBeforeRestoreName(name, number);
        int result = ::renameat2(folderFd, name, folderFd, candidate.c_str(), RENAME_NOREPLACE);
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
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

}  // namespace tessivar

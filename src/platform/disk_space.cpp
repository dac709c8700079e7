#include "platform/disk_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <limits>
#include <optional>
#include <string>

#include "platform/path_rules.h"

namespace tessivar {
namespace {

// The folder that holds a path: the path without its last component. A relative name
// without a separator lives in the current folder.
std::string ParentOf(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) {
        path.pop_back();
    }
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos) {
        return ".";
    }
    if (separator == 0) {
        return std::string(1, kPathSeparator);
    }
    return path.substr(0, separator);
}

// The path itself when it is a folder, else the nearest of its parents that is one.
// Links are followed: the volume asked about is where the data would go.
std::optional<std::string> NearestExistingFolder(std::string_view path) {
    std::string current(path);
    while (true) {
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            return current;
        }
        if (current == "." || IsRootPath(current)) {
            return std::nullopt;
        }
        current = ParentOf(std::move(current));
    }
}

}  // namespace

std::int64_t GetDiskSpace(std::string_view path, DiskSpaceKind kind) {
    if (path.empty() || PathKindOf(path) == PathKind::Ftp) {
        return -1;
    }
    const std::optional<std::string> folder = NearestExistingFolder(path);
    if (!folder) {
        return -1;
    }
    struct statvfs volume {};
    if (::statvfs(folder->c_str(), &volume) != 0) {
        return -1;
    }
    const auto blockSize = static_cast<unsigned long long>(volume.f_frsize);
    unsigned long long blocks = 0;
    switch (kind) {
        case DiskSpaceKind::TotalBytes:
            blocks = volume.f_blocks;
            break;
        case DiskSpaceKind::AvailableBytes:
            blocks = volume.f_bavail;
            break;
    }
    constexpr auto kLargest =
        static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > kLargest / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}

}  // namespace tessivar

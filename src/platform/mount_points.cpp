#include "platform/mount_points.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>

#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace tessivar {
namespace {

// A base folder below which a desktop or the user mounts removable disks, with the number
// of levels below the base that name one mount point.
struct MountBase {
    std::string_view Folder;
    int Levels;
};

// The first name below folder in path ("ann" for /media/ann/STICK below /media).
std::string_view FirstNameBelow(std::string_view folder, std::string_view path) {
    if (path.size() <= folder.size() + 1) {
        return {};
    }
    const std::string_view rest = path.substr(folder.size() + 1);
    return rest.substr(0, rest.find('/'));
}

// /media/USER/LABEL is where udisks mounts on Debian, /media/LABEL on older systems and by
// hand; /run/media/USER/LABEL is udisks' elsewhere; /mnt/LABEL by hand.
std::vector<MountBase> MountBasesFor(const MountTables& tables, std::string_view path) {
    const bool userFolder =
        !tables.UserName.empty() && FirstNameBelow(tables.Media, path) == tables.UserName;
    return {{tables.Media, userFolder ? 2 : 1}, {tables.RunMedia, 2}, {tables.Mnt, 1}};
}

// Nothing is there, or an empty folder: what a mount point looks like with nothing
// mounted. A folder that cannot be read counts as holding something: the write says why.
bool MissingOrEmptyFolder(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return errno == ENOENT;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

// A path field of the mount table or fstab: spaces, tabs and backslashes come as \040,
// \011, \134 (octal escapes).
std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && field.size() - i >= 4 && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out += static_cast<char>(value);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

struct MountLine {
    std::string Point;
    std::string Type;
};

// The second and third field of each line that is not a comment: the mount point and the
// file system's type.
std::vector<MountLine> MountLinesIn(const std::string& file) {
    std::vector<MountLine> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device;
        MountLine mount;
        if (!(fields >> device >> mount.Point) || device.empty() || device[0] == '#') {
            continue;
        }
        fields >> mount.Type;
        mount.Point = Unescape(mount.Point);
        if (mount.Point.size() > 1 && mount.Point.back() == '/') {
            mount.Point.pop_back();
        }
        if (!mount.Point.empty() && mount.Point[0] == '/') {
            lines.push_back(std::move(mount));
        }
    }
    return lines;
}

// folder is path itself or one of its folders ("/" holds everything).
bool Holds(std::string_view folder, std::string_view path) {
    if (folder == "/") {
        return true;
    }
    return path.substr(0, folder.size()) == folder &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// The path with its longest existing part resolved (links, "." and ".."), no trailing "/".
std::string Resolved(const std::string& path) {
    std::string existing = path;
    while (existing.size() > 1 && existing.back() == '/') {
        existing.pop_back();
    }
    std::string rest;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(existing.c_str(), resolved) != nullptr) {
            std::string out = resolved;
            if (!rest.empty()) {
                out += (out == "/" ? "" : "/") + rest;
            }
            return out;
        }
        const std::size_t slash = existing.rfind('/');
        if (slash == std::string::npos || existing == "/") {
            return path;
        }
        const std::string last = existing.substr(slash + 1);
        rest = rest.empty() ? last : last + "/" + rest;
        existing.resize(slash == 0 ? 1 : slash);
    }
}

// The base's folder plus the levels that name one mount point, as far as path has them.
std::string MountPointBelow(const MountBase& base, const std::string& path) {
    std::size_t end = base.Folder.size();
    for (int level = 0; level < base.Levels && end < path.size(); ++level) {
        const std::size_t next = path.find('/', end + 1);
        end = next == std::string::npos ? path.size() : next;
    }
    return path.substr(0, end);
}

// The file system a resolved path is on: the deepest mount that holds it ("/" with no type
// when the table names none).
MountLine DeepestMountHolding(const std::string& target, const MountTables& tables) {
    MountLine deepest{"/", {}};
    for (MountLine& mount : MountLinesIn(tables.Mounted)) {
        if (Holds(mount.Point, target) &&
            (mount.Point.size() > deepest.Point.size() || mount.Point == deepest.Point)) {
            deepest = std::move(mount);
        }
    }
    return deepest;
}

}  // namespace

std::optional<std::string> UnmountedMountPointOf(const std::string& path,
                                                 const MountTables& tables) {
    if (path.empty() || path[0] != '/') {
        return std::nullopt;
    }
    std::string target = Resolved(path);
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    const std::string mountedAt = DeepestMountHolding(target, tables).Point;
    // A folder meant for mounting that holds the path must be, or hold, that mount;
    // otherwise the path is on the disk the folder itself belongs to. Such a folder that
    // holds data of its own is a plain folder of that disk, and is used as one.
    std::optional<std::string> unmounted;
    const auto check = [&](std::string_view meant, std::string named) {
        if (Holds(meant, target) && !Holds(meant, mountedAt) &&
            (!unmounted || named.size() > unmounted->size()) && MissingOrEmptyFolder(named)) {
            unmounted = std::move(named);
        }
    };
    for (const MountBase& base : MountBasesFor(tables, target)) {
        check(base.Folder, MountPointBelow(base, target));
    }
    for (const MountLine& fstab : MountLinesIn(tables.Fstab)) {
        if (fstab.Point != "/") {
            check(fstab.Point, fstab.Point);
        }
    }
    return unmounted;
}

std::string FileSystemTypeOf(const std::string& path, const MountTables& tables) {
    if (path.empty() || path[0] != '/') {
        return {};
    }
    std::string target = Resolved(path);
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    return DeepestMountHolding(target, tables).Type;
}

}  // namespace tessivar

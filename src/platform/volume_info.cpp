#include "platform/volume_info.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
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

struct MountRecord {
    std::string mountPoint;
    std::string type;
    std::string source;
    unsigned major = 0;
    unsigned minor = 0;
};

// The mount table writes a blank, tab, newline and backslash as a backslash and three
// octal digits.
std::string UnescapeMountField(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            text.push_back(static_cast<char>(((field[i + 1] - '0') << 6) |
                                             ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

// One line of /proc/self/mountinfo: "id parent major:minor root mount-point options
// [optional fields...] - type source super-options".
std::optional<MountRecord> ParseMountLine(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    std::string field;
    while (in >> field) {
        fields.push_back(field);
    }
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) {
        return std::nullopt;
    }
    MountRecord record;
    record.mountPoint = UnescapeMountField(fields[4]);
    record.type = *(dash + 1);
    record.source = UnescapeMountField(*(dash + 2));
    const std::string& numbers = fields[2];
    const std::size_t colon = numbers.find(':');
    if (colon != std::string::npos) {
        record.major = static_cast<unsigned>(std::strtoul(numbers.c_str(), nullptr, 10));
        record.minor =
            static_cast<unsigned>(std::strtoul(numbers.c_str() + colon + 1, nullptr, 10));
    }
    return record;
}

bool MountPointHolds(std::string_view mountPoint, std::string_view path) {
    if (mountPoint == "/") {
        return true;
    }
    return path.substr(0, mountPoint.size()) == mountPoint &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == kPathSeparator);
}

// The mount whose mount point is the longest prefix of the folder's real path; of two
// mounts on the same point the later one is the one in view.
std::optional<MountRecord> MountHolding(const std::string& folder) {
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    const std::string real(resolved);
    ::free(resolved);

    std::ifstream table("/proc/self/mountinfo");
    std::optional<MountRecord> best;
    std::string line;
    while (std::getline(table, line)) {
        std::optional<MountRecord> record = ParseMountLine(line);
        if (record && MountPointHolds(record->mountPoint, real) &&
            (!best || record->mountPoint.size() >= best->mountPoint.size())) {
            best = std::move(record);
        }
    }
    return best;
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// "1" in the removable flag of the block device or, for a partition, of its disk.
bool BlockDeviceIsRemovable(unsigned major, unsigned minor) {
    const std::string device =
        "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    for (const char* flag : {"/removable", "/../removable"}) {
        std::ifstream in(device + flag);
        char value = 0;
        if (in.get(value)) {
            return value == '1';
        }
    }
    return false;
}

int KindOfMount(const MountRecord& mount) {
    if (IsOneOf(mount.type, {"tmpfs", "ramfs"})) {
        return kDriveRam;
    }
    if (IsOneOf(mount.type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p",
                             "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs"})) {
        return kDriveNetwork;
    }
    if (IsOneOf(mount.type, {"iso9660", "udf"})) {
        return kDriveCdRom;
    }
    unsigned major = mount.major;
    unsigned minor = mount.minor;
    // Some file systems (btrfs among them) report an anonymous device number; the source
    // names the real block device.
    struct stat source {};
    if (major == 0 && mount.source.rfind("/dev/", 0) == 0 &&
        ::stat(mount.source.c_str(), &source) == 0 && S_ISBLK(source.st_mode)) {
        major = ::major(source.st_rdev);
        minor = ::minor(source.st_rdev);
    }
    if (major != 0 && BlockDeviceIsRemovable(major, minor)) {
        return kDriveRemovable;
    }
    return kDriveFixed;
}

VolumeInfo Examine(std::string_view path) {
    VolumeInfo info;
    info.Root = GetPathRoot(path);
    if (path.empty() || PathKindOf(path) == PathKind::Ftp) {
        info.DriveKind = kDriveNoRoot;
        return info;
    }
    const std::optional<std::string> folder = NearestExistingFolder(path);
    if (!folder) {
        info.DriveKind = kDriveNoRoot;
        return info;
    }
    const std::optional<MountRecord> mount = MountHolding(*folder);
    if (!mount) {
        return info;
    }
    info.Root = mount->mountPoint;
    info.DriveKind = KindOfMount(*mount);
    info.Removable = info.DriveKind == kDriveRemovable;
    info.UnicodeNames = true;
    return info;
}

}  // namespace

std::int64_t GetDiskSpace(std::string_view path, DiskSpaceKind kind) {
    if (path.empty() || PathKindOf(path) == PathKind::Ftp) {
        return -1;
    }
    const std::optional<std::string> folder = NearestExistingFolder(path);
    if (!folder) {
        SetLastApiError(ENOENT);
        return -1;
    }
    struct statvfs volume {};
    if (::statvfs(folder->c_str(), &volume) != 0) {
        SetLastApiError(errno != 0 ? errno : -1);
        return -1;
    }
    SetLastApiError(0);
    const auto blockSize = static_cast<unsigned long long>(volume.f_frsize);
    unsigned long long blocks = 0;
    switch (kind) {
        case DiskSpaceKind::TotalBytes:
            blocks = volume.f_blocks;
            break;
        case DiskSpaceKind::FreeBytes:
            blocks = volume.f_bfree;
            break;
        case DiskSpaceKind::AvailableBytes:
            blocks = volume.f_bavail;
            break;
        case DiskSpaceKind::BytesPerBlock:
            return static_cast<std::int64_t>(blockSize);
    }
    constexpr auto kLargest =
        static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > kLargest / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}

int GetDriveKind(std::string_view path) {
    return Examine(path).DriveKind;
}

VolumeInfo GetVolumeInfo(std::string_view path) {
    return Examine(path);
}

}  // namespace tessivar

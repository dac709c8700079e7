// Folders meant for mounting a disk or a share: /media, /run/media, /mnt and the mount
// points of /etc/fstab. While nothing is mounted there such a folder is just a folder of
// the disk below it, and a backup into it would fill the system disk instead of the stick.
#pragma once

#include <optional>
#include <string>

namespace tessivar {

// Where the mount table and fstab are read; tests give files of their own.
struct MountTables {
    std::string Mounted = "/proc/self/mounts";
    std::string Fstab = "/etc/fstab";
};

// The folder meant for mounting that path lies in while nothing is mounted there
// ("/mnt/stick" for "/mnt/stick/Backup/"); nullopt when what path lies in is mounted, or
// path is in no such folder. Links in the part of path that exists are followed.
std::optional<std::string> UnmountedMountPointOf(const std::string& path,
                                                 const MountTables& tables);

}  // namespace tessivar

// Folders meant for mounting a disk or a share: /media, /run/media, /mnt and the mount
// points of /etc/fstab. While nothing is mounted there such a folder is just a folder of
// the disk below it, and a backup into it would fill the system disk instead of the stick.
#pragma once

#include <optional>
#include <string>

#include "platform/system_info.h"

namespace tessivar {

// Where the mount table and fstab are read, and the folders below which disks are mounted;
// tests give files and folders of their own.
struct MountTables {
    std::string Mounted = "/proc/self/mounts";
    std::string Fstab = "/etc/fstab";
    std::string Media = "/media";
    std::string RunMedia = "/run/media";
    std::string Mnt = "/mnt";
    // The desktop mounts this user's disks at Media/USER/LABEL; other folders of Media are
    // taken for LABEL itself.
    std::string UserName = ApiUserName();
};

// The folder meant for mounting that path lies in, while nothing is mounted there and the
// folder is missing or empty ("/media/ann/STICK" for "/media/ann/STICK/Backup/" with user
// ann); nullopt when what path lies in is mounted, when that folder holds data of its own
// (a plain folder of the disk it lies on), or when path is in no such folder. Links in the
// part of path that exists are followed.
std::optional<std::string> UnmountedMountPointOf(const std::string& path,
                                                 const MountTables& tables);

// The type the mount table gives the file system that holds path ("ext4", "fuse.rclone"),
// the last mount of the deepest mount point that holds it; empty when the table names none.
std::string FileSystemTypeOf(const std::string& path, const MountTables& tables);

}  // namespace tessivar

// Space, kind and root of the volume that holds a path. A destination may not exist yet, so
// every question is asked of the nearest existing folder of the path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivar {

enum DriveKind : int {
    kDriveUnknown = 0,
    kDriveNoRoot = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveNetwork = 4,
    kDriveCdRom = 5,
    kDriveRam = 6,
};

enum class DiskSpaceKind : int {
    TotalBytes = 1,
    FreeBytes = 2,
    AvailableBytes = 3,  // free bytes available to this user
    BytesPerBlock = 4,
};

// The volume's figure of that kind; -1 for an empty path, an ftp address or a failure
// (LastApiError then holds the errno).
std::int64_t GetDiskSpace(std::string_view path, DiskSpaceKind kind);

// The kind of the mounted file system that holds the path, from the mount table: RAM for
// tmpfs and ramfs, network for NFS, SMB, sshfs and 9p, CD-ROM for iso9660 and udf,
// removable when its block device (or the disk it is part of) is marked removable, fixed
// otherwise. No root for an empty path or an ftp address; unknown when the mount table
// cannot be read.
int GetDriveKind(std::string_view path);

struct VolumeInfo {
    std::string Root;  // the mount point
    int DriveKind = kDriveUnknown;
    bool Removable = false;
    // File names are byte strings here, so any volume that exists takes every name.
    bool UnicodeNames = false;
};

VolumeInfo GetVolumeInfo(std::string_view path);

}  // namespace tessivar

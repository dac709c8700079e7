// A disk the tests plug in and pull out: a FUSE file system (fusefat on an image made by
// mkfs.vfat, ntfs-3g on one made by mkntfs, or an rclone mount of a local folder) served by
// a process the test starts, so that killing that process pulls the disk out. Whatever it
// mounted is unmounted when the object goes, also when an assertion failed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace tessivar::torture {

// The program is installed in one of the system's program folders.
bool ProgramExists(const std::string& name);

// Runs a program to its end (at most the tests' deadline) with its output appended to
// logPath; its exit status, or -1.
int RunProgram(const std::vector<std::string>& arguments, const std::string& logPath);

struct FileSystemKind {
    const char* Name;  // "fat32", "ntfs" or "rclone"
    std::vector<std::string> Tools;
    bool CaseInsensitive;
    bool FullDiskShows;  // a full disk fails the copy (rclone's cache takes it and uploads later)
    int PulledOutFiles;  // enough files that the disk goes while they are copied
};

inline const FileSystemKind kFat32{"fat32", {"fusefat", "mkfs.vfat"}, true, true, 80};

// Why a FUSE disk of this kind cannot be had here (no /dev/fuse, a tool missing), for a
// skip message; empty when it can.
std::string FuseDiskUnavailable(const FileSystemKind& kind);

// One FUSE file system the test started: its image or folder, and the process serving it.
class FuseDisk {
public:
    // work: a folder of the test for the image and the tools' logs.
    FuseDisk(const FileSystemKind& kind, const std::string& work, const std::string& mountPoint)
        : kind_(kind), work_(work), mountPoint_(mountPoint) {}
    ~FuseDisk() { Unmount(); }
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    // Makes the empty disk (once); empty on success, else why not.
    std::string Format(std::size_t mebibytes);
    // Starts the file system's process and waits until the mount point shows it; empty on
    // success, else why not.
    std::string Mount();
    // The disk pulled out: its process ends at once, leaving a dead mount.
    void Kill();
    // The disk stops answering: its process is stopped and its mount stays, so that a
    // request on it waits until the process goes on or the disk is cut off. False when the
    // process did not stop within the kill deadline.
    bool Freeze() const;
    // Unmounts (lazily, so that a dead or busy mount goes too) and ends the process.
    void Unmount();
    // Cuts the disk off at once, from any thread: the process group is killed, the FUSE
    // connection aborted and the mount detached (root only, as the last two need), so that
    // every request on the mount, waiting or later, fails instead of waiting for an answer.
    // Unmount still reaps the process.
    void CutOff() const;
    // What the file system's process is doing, for a message.
    std::string ProcessState() const;

private:
    // Fails every pending and later request of the mount's FUSE connection (root only; the
    // control file system is mounted when it is not yet).
    void AbortConnection() const;

    const FileSystemKind& kind_;
    std::string work_;
    std::string mountPoint_;
    // Read by CutOff on another thread.
    std::atomic<pid_t> pid_{-1};
    std::atomic<dev_t> device_{0};  // the mount's device: its minor number names the connection
    bool mounted_ = false;
};

// A disk of that kind for one test, served at a folder below /mnt (meant for mounting, so
// that the unplugged disk is seen for what it is) that is made for the test and removed
// afterwards, once the disk is unmounted.
class TestDisk {
public:
    // name: what makes the mount point's name this test's own.
    TestDisk(const FileSystemKind& kind, const std::string& work, const std::string& name);
    ~TestDisk();
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    // Why the disk cannot be had here (no FUSE, a tool missing, no right to make the mount
    // point), for a skip message; empty when it can.
    std::string Prepare();
    const std::string& MountPoint() const { return mountPoint_; }
    FuseDisk& Disk() { return disk_; }

private:
    const FileSystemKind& kind_;
    std::string mountPoint_;
    bool madeMountPoint_ = false;
    FuseDisk disk_;
};

}  // namespace tessivar::torture

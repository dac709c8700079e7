/*
 * Helpers that start programs in a process group of their own, plus the FuseDisk and TestDisk
 * lifecycle. Format makes an image, or only a folder for rclone. Mount starts the FUSE server and
 * polls until the mount point's device number changes. Unmount detaches lazily, waits for the
 * server and then kills it. Freeze, CutOff and AbortConnection make a disk hang or fail on
 * purpose. TestDisk needs Prepare before Format and Mount, and removes its mount point only after
 * the disk is unmounted.
 */
#include "torture/fuse_disk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "support/deadline.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program in a process group of its own with its output appended to logPath.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logPath) {
    // The child makes its own process group, so that kill(-pid) also reaches any helpers the
    // program starts. Exit code 127 marks an exec that failed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // These pointers into arguments stay valid because the child keeps its copy of the
        // parent's memory until execvp replaces it.
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Whether every thread of the process is stopped by a signal ("T" in its stat line).
bool AllThreadsStopped(pid_t pid) {
    std::error_code error;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    bool any = false;
    // A stat line reads "pid (name) S ...": the state is two characters after the last ')', which
    // copes with a ')' inside the name. With no task readable, any stays false and the result is
    // false.
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        const std::string stat = ReadFileBytes(task.path() / "stat");
        // The state follows the command's name, which ends at the last ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'T') {
            return false;
        }
        any = true;
    }
    return any;
}

// 0 means the stat failed; Mount reads that as not mounted yet.
dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

// Only these fixed folders are searched, not PATH.
bool ProgramExists(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/", "/usr/local/bin/"}) {
        if (::access((folder + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// -1 when the child cannot be reaped or was ended by a signal rather than exiting.
int RunProgram(const std::vector<std::string>& arguments, const std::string& logPath) {
    const pid_t pid = Spawn(arguments, logPath);
    int status = 0;
    if (!testing::ReapChild(pid, status) || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Returns the first reason found, checking /dev/fuse before the tools.
std::string FuseDiskUnavailable(const FileSystemKind& kind) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "/dev/fuse is missing: these file systems run in FUSE";
    }
    for (const std::string& tool : kind.Tools) {
        if (!ProgramExists(tool)) {
            return tool + " is not installed (scripts/install-deps.sh installs it)";
        }
    }
    return {};
}

// rclone serves a plain folder, so it needs no image or formatting.
std::string FuseDisk::Format(std::size_t mebibytes) {
    const std::string log = work_ + "/tools.log";
    const std::string image = work_ + "/disk.img";
    if (std::string_view(kind_.Name) == "rclone") {
        fs::create_directories(work_ + "/cloud");
        return {};
    }
    {
        // The image is sized with ftruncate: 16 MiB is 16 << 20 = 16777216 bytes.
        const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(mebibytes) << 20) != 0) {
            return "cannot make the image " + image;
        }
        ::close(fd);
    }
    const std::vector<std::string> format =
        std::string_view(kind_.Name) == "fat32"
            ? std::vector<std::string>{"mkfs.vfat", "-F", "32", image}
            : std::vector<std::string>{"mkntfs", "-F", "-Q", "-q", image};
    // On failure the reason is the whole tools.log, which is appended to, so it can hold earlier
    // output too.
    return RunProgram(format, log) == 0 ? std::string()
                                        : format[0] + " failed: " + ReadFileBytes(log);
}

// A mount is seen when the mount point's device differs from the one it had before the mount.
// fusefat's -f and ntfs-3g's no_detach keep them in the foreground, so the spawned pid is the
// serving process.
std::string FuseDisk::Mount() {
    fs::create_directories(mountPoint_);
    const dev_t below = DeviceOf(mountPoint_);
    const std::string image = work_ + "/disk.img";
    std::vector<std::string> command;
    const std::string_view name = kind_.Name;
    if (name == "fat32") {
        command = {"fusefat", "-f", "-o", "rw+", image, mountPoint_};
    } else if (name == "ntfs") {
        command = {"ntfs-3g", "-o", "no_detach", image, mountPoint_};
    } else {
        command = {"rclone", "mount",       work_ + "/cloud", mountPoint_, "--vfs-cache-mode",
                   "writes", "--cache-dir", work_ + "/cache", "--config",  work_ + "/rclone.conf"};
    }
    const std::string log = work_ + "/mount.log";
    pid_ = Spawn(command, log);
    // mounted_ is set before waiting, so Unmount also tidies up after a mount that failed or was
    // slow.
    mounted_ = true;
    for (const auto deadline = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
        const dev_t now = DeviceOf(mountPoint_);
        if (now != 0 && now != below) {
            device_ = now;
            return {};
        }
        int status = 0;
        // The server already ended and is reaped here, so pid_ becomes -1 and later Kill and
        // Unmount calls leave that pid alone.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return command[0] + " ended: " + ReadFileBytes(log);
        }
    }
    return command[0] + " did not mount within 20 seconds: " + ReadFileBytes(log);
}

void FuseDisk::Kill() {
    const pid_t pid = pid_.load();
    if (pid <= 0) {
        return;
    }
    // The whole group: the file system's process and any helper it started.
    ::kill(-pid, SIGKILL);
    int status = 0;
    // When the process is not reaped after SIGKILL, the test aborts the connection and tries once
    // more.
    if (!testing::KillAndReap(pid, status)) {
        // Stuck in a request on its own mount: aborting the connection fails every
        // request in flight, as the kernel does when a disk goes.
        AbortConnection();
        if (!testing::KillAndReap(pid, status)) {
            ADD_FAILURE() << kind_.Name << " did not end after SIGKILL and an abort of its "
                          << "connection: " << testing::ProcessState(pid);
        }
    }
    pid_ = -1;
}

// False when there is no process or the group cannot be signalled.
bool FuseDisk::Freeze() const {
    const pid_t pid = pid_.load();
    if (pid <= 0 || ::kill(-pid, SIGSTOP) != 0) {
        return false;
    }
    // SIGSTOP takes effect when each thread next leaves the kernel: until every thread is
    // stopped, one of them may still take and answer a request.
    return testing::WaitUntil([pid] { return AllThreadsStopped(pid); }, testing::kKillDeadline);
}

void FuseDisk::AbortConnection() const {
    const dev_t device = device_.load();
    if (device == 0) {
        return;
    }
    const std::string connections = "/sys/fs/fuse/connections";
    // The connection folder is named after the mount device's minor number; for minor 45 the file
    // is /sys/fs/fuse/connections/45/abort.
    const std::string abort = connections + "/" + std::to_string(minor(device)) + "/abort";
    if (::access(abort.c_str(), W_OK) != 0) {
        ::mount("fusectl", connections.c_str(), "fusectl", 0, nullptr);
    }
    const int fd = ::open(abort.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, "1", 1);
        ::close(fd);
    }
}

void FuseDisk::Unmount() {
    if (mounted_) {
        // As root the mount is detached directly; otherwise both fusermount variants are tried
        // with their output discarded.
        if (::geteuid() != 0 || ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
            RunProgram({"fusermount", "-uz", mountPoint_}, "/dev/null");
            RunProgram({"fusermount3", "-uz", mountPoint_}, "/dev/null");
        }
        mounted_ = false;
    }
    if (pid_ > 0) {
        // The process ends once its mount is gone; a stuck one is killed.
        if (testing::WaitUntil([&] { return ::waitpid(pid_, nullptr, WNOHANG) != 0; }, 5s)) {
            pid_ = -1;
        }
        Kill();
    }
}

// This reads only atomics and does not clear pid_, so it can run on the watchdog's thread; Unmount
// later reaps the killed process.
void FuseDisk::CutOff() const {
    if (const pid_t pid = pid_.load(); pid > 0) {
        ::kill(-pid, SIGKILL);
    }
    AbortConnection();
    if (::geteuid() == 0) {
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
}

std::string FuseDisk::ProcessState() const {
    const pid_t pid = pid_.load();
    return pid > 0 ? testing::ProcessState(pid) : std::string("no process");
}

// The pid in the mount point's name keeps concurrent runs of the suite apart. disk_ is declared
// after mountPoint_, so it is built with the finished path. kind_ is a reference, so the
// FileSystemKind must outlive this object.
TestDisk::TestDisk(const FileSystemKind& kind, const std::string& work, const std::string& name)
    : kind_(kind),
      mountPoint_("/mnt/quillmere-" + name + "-" + std::to_string(::getpid())),
      disk_(kind, work, mountPoint_) {}

// Unmount comes first, because rmdir fails on a folder that is still mounted.
TestDisk::~TestDisk() {
    disk_.Unmount();
    if (madeMountPoint_) {
        ::rmdir(mountPoint_.c_str());
    }
}

std::string TestDisk::Prepare() {
    if (std::string why = FuseDiskUnavailable(kind_); !why.empty()) {
        return why;
    }
    if (::mkdir(mountPoint_.c_str(), 0755) != 0) {
        return "cannot make " + mountPoint_ + " (run the suite as root, as CI does)";
    }
    // This is set only when mkdir made the folder, so a folder that already existed is never
    // removed.
    madeMountPoint_ = true;
    return {};
}

}  // namespace tessivar::torture

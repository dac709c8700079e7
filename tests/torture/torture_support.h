// What every torture test needs: a scratch folder that goes away whatever it holds, an
// application folder with its own copy of quillmere-cli, job files written the way the
// window program writes them, the command line run as a real process (as another user,
// killed, interrupted, with a timeout), whole-tree comparisons that work below the path
// limit, and readers for the logs a run leaves.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/log_index.h"

namespace tessivar::torture {

// A run that does not end within this time hangs.
inline constexpr std::chrono::seconds kRunTimeout{120};

// The user that runs the program where root would read every folder.
inline constexpr uid_t kUnprivilegedId = 65534;

// The bytes of a name or path with every byte that is not printable ASCII as \xHH, for
// messages.
std::string Printable(std::string_view bytes);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
// Sets the modification and access time (seconds since 1970) without following links.
void SetFileTime(const std::string& path, std::int64_t seconds);

// Removes a tree of any depth and with any permissions, relative to open folders.
void RemoveTree(const std::string& path);
// Gives the owner read, write and search permission on every folder of the tree, so that
// a test not running as root can look into a backup that copied a locked folder's mode.
void GrantOwnerAccess(const std::string& path);
// Changes the owner of every entry of the tree (links themselves, never their targets).
void ChownTree(const std::string& path, uid_t uid, gid_t gid);

// A fresh folder (mode 0755, so that another user can pass through it) that is removed
// with everything in it when the object goes.
class ScratchFolder {
public:
    // base: the folder to make it in; empty for the system's temporary folder.
    explicit ScratchFolder(const std::string& base = std::string());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A tmpfs the test mounts itself (root only), unmounted by Unmount or when the object goes.
class TmpfsMount {
public:
    TmpfsMount() = default;
    ~TmpfsMount() { Unmount(); }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Makes the folder and mounts a tmpfs of that size ("8m") on it. Empty on success, else
    // why not, for a skip message.
    std::string Mount(const std::string& folder, const std::string& size);
    void Unmount();

private:
    std::string folder_;
};

// One line of the job file. Folders are given with their trailing "/"; the backup lands in
// destination + the source folder's last component.
struct JobEntry {
    std::string Name;
    std::string Source;
    std::string Destination;
    int CompareFlags = 0;  // 0 full, 1 time, 3 time and size
    bool Sync = false;
    bool Recycle = false;
    std::string NextRun = "2030/1/1";  // as the job file holds it; the default is not due
};

inline JobEntry BackupJob(std::string name, std::string source, std::string destination,
                          int compareFlags) {
    return JobEntry{std::move(name), std::move(source), std::move(destination), compareFlags};
}

inline JobEntry SyncJob(std::string name, std::string source, std::string destination,
                        int compareFlags, bool recycle) {
    return JobEntry{std::move(name), std::move(source), std::move(destination), compareFlags, true,
                    recycle};
}

// Writes the job file of the application folder (TAB after every field, CR LF).
void WriteJobFile(const std::string& appFolder, const std::vector<JobEntry>& jobs);
// Makes the folder and puts a copy of quillmere-cli into it; returns the folder.
std::string InstallCli(const std::string& appFolder);

struct CliOptions {
    std::optional<uid_t> User;             // run as this user and its group of the same id
    std::vector<std::string> Environment;  // NAME=value, added to this process's environment
};

// quillmere-cli of an application folder, started as a process of its own with its
// output in files of that folder. The destructor kills a process still running.
class CliProcess {
public:
    CliProcess(const std::string& appFolder, const std::vector<std::string>& arguments,
               const CliOptions& options = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits for the end of the process; false when the timeout passed first.
    bool Wait(std::chrono::milliseconds timeout);
    void Signal(int signal) const;
    // SIGKILL, then waits for the end; a process that does not go within a few seconds
    // (stuck in the kernel) is a test failure and is left behind.
    void Kill();
    // What a running process is doing (its kernel state and wait), or how it ended.
    std::string State() const;
    // Whether the running process holds a file open under folder that has no name yet (a
    // copy being written as an unnamed file) and already some data in it.
    bool WritesUnnamedFileIn(const std::string& folder) const;

    bool Ended() const { return ended_; }
    // The exit code, or -1 when the process did not exit by itself.
    int ExitCode() const;
    // The signal that ended the process, or 0.
    int EndSignal() const;
    // "exit code 1", "killed by signal 9", "still running".
    std::string Describe() const;
    std::string Stdout() const;
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string stdoutPath_;
    std::string stderrPath_;
};

// Runs quillmere-cli to its end; a run that hangs is killed and fails the test.
struct CliResult {
    bool Ended = false;
    int ExitCode = -1;
    std::string Description;
    std::string Stdout;
    std::string Stderr;
};
CliResult RunCli(const std::string& appFolder, const std::vector<std::string>& arguments,
                 const CliOptions& options = {});

// Every difference between a source tree and its backup: a regular file that is missing or
// not byte-identical, a folder or a link (compared by its target) that is missing or of
// another kind, anything in the backup the source does not have. FIFOs, sockets and devices
// of the source must not be in the backup. Works at any depth; opens no special file.
std::vector<std::string> TreeDifferences(const std::string& source, const std::string& backup);

// What `diff -r --no-dereference` (run through /bin/sh) prints for the two trees, with its
// exit status; empty and 0 when they are the same.
struct DiffResult {
    int Status = -1;
    std::string Output;
};
DiffResult DiffTrees(const std::string& source, const std::string& backup);

// The copier's temporary files and folders left anywhere in the tree: the staging folder
// ".quillmere-partial" and files named ".quillmere-*.part".
std::vector<std::string> TemporaryLeftovers(const std::string& root);
bool IsTemporaryName(std::string_view name);

// The run log files of the application folder, oldest first, as their raw bytes and as
// text decoded from code page 950.
std::vector<std::string> RunLogPaths(const std::string& appFolder);
std::string RunLogBytes(const std::string& appFolder);
std::string RunLogText(const std::string& appFolder);

// The number a summary line gives after its label ("備份失敗檔案總計　：1,234"), at the last
// summary in the text; nullopt when there is none.
std::optional<std::int64_t> SummaryCount(std::string_view text, std::string_view label);
inline constexpr std::string_view kFailedLabel = "備份失敗檔案總計　：";
inline constexpr std::string_view kStatusLabel = "備份執行狀態　　　：";
inline constexpr std::string_view kRecycledFilesLabel = "資源回收筒檔案總計：";
inline constexpr std::string_view kRecycledFoldersLabel = "資源回收筒目錄總計：";
// The last summary's status text ("備份完成", "備份中斷").
std::string SummaryStatus(std::string_view text);

int CountOf(std::string_view text, std::string_view part);
bool Contains(std::string_view text, std::string_view part);

// The rows of Log/SPFlog.log read straight from its bytes; nullopt when the file cannot be
// read or holds bytes that are not code page 950.
std::optional<std::vector<LogRow>> ReadLogIndexFile(const std::string& appFolder);

// The jobs' names in the job file as the program loads it; nullopt when it cannot be read.
struct LoadedJob {
    std::string Name;
    std::string Source;
    std::string Destination;
};
std::optional<std::vector<LoadedJob>> LoadJobs(const std::string& appFolder);

}  // namespace tessivar::torture

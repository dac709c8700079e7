/*
 * Implements the torture tests' helpers on raw POSIX calls. Tree walks go through open folder
 * descriptors with openat and fstatat and do not follow links, so deep trees never need long
 * paths. Fd owns each descriptor and FolderNames lists one folder; the recursive helpers for
 * removing, chowning, granting access, comparing and collecting leftovers all build on these two.
 * CliProcess forks the command-line program with its output in files, and its Wait, Signal and
 * Kill share pid_, ended_ and status_, so a reaped process is not waited on or signalled again.
 * RunCli wraps one such process with the run timeout, and the log readers decode run logs and pull
 * values out of their last summary.
 */
#include "torture/torture_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "jobs/job_file.h"
#include "jobs/missed_run_prompt.h"
#include "platform/clock.h"
#include "platform/cp950.h"
#include "support/deadline.h"

// Passed to execve by both child launches, so children start from this process's environment.
extern char** environ;

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;

// Owns a descriptor of the tests' own.
class Fd {
public:
    // -1 means nothing is owned: the destructor closes only a non-negative descriptor, and the
    // deleted copies keep each one closed exactly once.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// O_NOFOLLOW makes a link in a folder's place fail to open instead of leading out of the tree, and
// O_DIRECTORY rejects every other kind; failure gives -1, which Fd treats as not valid.
int OpenFolder(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names of an open folder ("." and ".." left out), sorted.
std::vector<std::string> FolderNames(int folder) {
    std::vector<std::string> names;
    // closedir closes the descriptor fdopendir was given, so the listing runs on a duplicate and
    // the caller's folder stays open.
    const int copy = ::dup(folder);
    if (copy < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    // Sorting gives each walk and its messages a stable order.
    std::sort(names.begin(), names.end());
    return names;
}

// Empties an open folder depth first, ignoring failures; each subfolder first gets mode 0700 so
// that one copied with a locked mode can still be listed and emptied.
void RemoveContents(int folder) {
    for (const std::string& name : FolderNames(folder)) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ::fchmodat(folder, name.c_str(), 0700, 0);
            const Fd sub(OpenFolder(folder, name.c_str()));
            if (sub.Valid()) {
                RemoveContents(sub.Get());
            }
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

// Adds owner read, write and search to the folder's existing bits before opening it, e.g. 0000
// becomes 0700 and 0555 becomes 0755; the mask 07777 keeps set-id and sticky bits, and links and
// non-folders are left untouched.
void GrantOwnerAccessAt(int parent, const char* name) {
    struct stat st {};
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
        return;
    }
    ::fchmodat(parent, name, (st.st_mode & 07777) | S_IRWXU, 0);
    const Fd folder(OpenFolder(parent, name));
    if (folder.Valid()) {
        for (const std::string& child : FolderNames(folder.Get())) {
            GrantOwnerAccessAt(folder.Get(), child.c_str());
        }
    }
}

// The owner is changed on the entry itself, then the entry is checked again without following
// links, and only a real folder is entered.
void ChownContents(int folder, uid_t uid, gid_t gid) {
    for (const std::string& name : FolderNames(folder)) {
        ::fchownat(folder, name.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW);
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const Fd sub(OpenFolder(folder, name.c_str()));
            if (sub.Valid()) {
                ChownContents(sub.Get(), uid, gid);
            }
        }
    }
}

// Reads a regular file of an open folder; nullopt when it cannot be opened. O_NONBLOCK: a
// FIFO put in its place must not hang the test.
std::optional<std::string> ReadAt(int folder, const char* name) {
    const Fd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    // Room for the whole file and one byte more, so that the end shows without growing.
    struct stat st {};
    std::string bytes(::fstat(fd.Get(), &st) == 0 ? static_cast<std::size_t>(st.st_size) + 1 : 1,
                      '\0');
    // Example: a 10-byte file gets an 11-byte buffer, the second read returns 0 with done at 10,
    // and the string is cut back to 10.
    std::size_t done = 0;
    for (;;) {
        // Growth happens only when the buffer is full, e.g. 11 to 22 bytes for a file that grew
        // past its stat size, or from 1 byte when fstat failed.
        if (done == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t got = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        // An interrupted read is retried; every other read error gives nullopt.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            bytes.resize(done);
            return bytes;
        }
        done += static_cast<std::size_t>(got);
    }
}

// readlinkat returns the byte count and adds no terminating zero, so the string is cut to that
// length; an entry that is not a link fails and gives nullopt.
std::optional<std::string> LinkTargetAt(int folder, const char* name) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(folder, name, target.data(), target.size());
    if (length < 0) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// Any kind not matched above, such as a character or block device, is called a device.
const char* KindName(mode_t mode) {
    if (S_ISREG(mode)) {
        return "file";
    }
    if (S_ISDIR(mode)) {
        return "folder";
    }
    if (S_ISLNK(mode)) {
        return "link";
    }
    if (S_ISFIFO(mode)) {
        return "FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "socket";
    }
    return "device";
}

// Compares one level, recursing into folders present on both sides, and appends one message per
// difference; relative prefixes the names in messages, empty at the top and ending in "/" below,
// e.g. "a/" then "a/b/".
void CompareFolders(int source, int backup, const std::string& relative,
                    std::vector<std::string>& out) {
    const std::vector<std::string> sourceNames = FolderNames(source);
    // Kept for the closing pass that finds names only the backup has.
    const std::set<std::string> sourceSet(sourceNames.begin(), sourceNames.end());
    for (const std::string& name : sourceNames) {
        const std::string path = relative + name;
        struct stat s {};
        if (::fstatat(source, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
            out.push_back("cannot read the source entry " + Printable(path));
            continue;
        }
        struct stat b {};
        const bool inBackup = ::fstatat(backup, name.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0;
        // FIFOs, sockets and devices are only checked for absence from the backup; they are never
        // opened or read.
        const bool special = !S_ISREG(s.st_mode) && !S_ISDIR(s.st_mode) && !S_ISLNK(s.st_mode);
        if (special) {
            if (inBackup) {
                out.push_back(std::string("the source's ") + KindName(s.st_mode) + " " +
                              Printable(path) + " is in the backup as a " + KindName(b.st_mode));
            }
            continue;
        }
        if (!inBackup) {
            out.push_back(std::string("missing from the backup: ") + KindName(s.st_mode) + " " +
                          Printable(path));
            continue;
        }
        // Only the type bits are compared; permission differences are not reported.
        if ((s.st_mode & S_IFMT) != (b.st_mode & S_IFMT)) {
            out.push_back("the " + std::string(KindName(s.st_mode)) + " " + Printable(path) +
                          " is a " + KindName(b.st_mode) + " in the backup");
            continue;
        }
        if (S_ISDIR(s.st_mode)) {
            const Fd sourceSub(OpenFolder(source, name.c_str()));
            const Fd backupSub(OpenFolder(backup, name.c_str()));
            if (!sourceSub.Valid() || !backupSub.Valid()) {
                out.push_back("cannot open the folder " + Printable(path));
                continue;
            }
            CompareFolders(sourceSub.Get(), backupSub.Get(), path + "/", out);
        } else if (S_ISLNK(s.st_mode)) {
            const auto a = LinkTargetAt(source, name.c_str());
            const auto c = LinkTargetAt(backup, name.c_str());
            // A link that cannot be read on either side counts as pointing elsewhere, with "?"
            // standing in for the unreadable target.
            if (!a || !c || *a != *c) {
                out.push_back("the link " + Printable(path) +
                              " points elsewhere in the backup: " + Printable(c.value_or("?")) +
                              " instead of " + Printable(a.value_or("?")));
            }
        } else {
            const auto a = ReadAt(source, name.c_str());
            const auto c = ReadAt(backup, name.c_str());
            if (!a || !c) {
                out.push_back("cannot read the file " + Printable(path));
            } else if (*a != *c) {
                // The sizes in the message are the backup's first, then the source's.
                out.push_back("the copy of " + Printable(path) + " differs (" +
                              std::to_string(c->size()) + " bytes instead of " +
                              std::to_string(a->size()) + ")");
            }
        }
    }
    // Names present in the source, special entries included, are skipped here, so each difference
    // is reported only once.
    for (const std::string& name : FolderNames(backup)) {
        if (sourceSet.count(name) == 0) {
            out.push_back("only in the backup: " + Printable(relative + name));
        }
    }
}

// A temporary-named entry is reported and not entered, so a staging folder counts once rather than
// entry by entry; all other folders are searched at any depth.
void CollectLeftovers(int folder, const std::string& relative, std::vector<std::string>& out) {
    for (const std::string& name : FolderNames(folder)) {
        if (IsTemporaryName(name)) {
            out.push_back(Printable(relative + name));
            continue;
        }
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const Fd sub(OpenFolder(folder, name.c_str()));
            if (sub.Valid()) {
                CollectLeftovers(sub.Get(), relative + name + "/", out);
            }
        }
    }
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// One process of the tests' own with its output read through a pipe.
DiffResult RunShell(const std::string& script, const std::vector<std::string>& arguments) {
    DiffResult result;
    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends in the child at exec, while the dup2 copies on stdout and
    // stderr stay open; if the pipe fails, Status stays -1 with empty output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    // "sh" becomes $0, so the arguments land in $1, $2 and on, as the script expects.
    std::vector<std::string> strings = {"/bin/sh", "-c", script, "sh"};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        // The alarm outlives the exec: a command that hangs ends, and the read below with it.
        ::alarm(static_cast<unsigned>(testing::kTestDeadline.count()));
        ::execve("/bin/sh", argv.data(), environ);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's write end is already closed, so the read reaches end of file once the child and
    // everything it started have closed theirs; a failed fork reaches it at once.
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        result.Output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Status is the exit code only for a normal exit; a signal such as the alarm's SIGALRM, or a
    // failed fork, gives -1, and a failed exec exits with 127.
    result.Status = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

// Backslash is escaped as well, so every backslash in the result starts an escape; e.g. the bytes
// "a\" followed by byte 0xFF become "a\x5C\xFF".
std::string Printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            char text[8];
            std::snprintf(text, sizeof text, "\\x%02X", byte);
            out += text;
        }
    }
    return out;
}

// A missing or unreadable file gives the same empty string as an empty file.
std::string ReadFileBytes(const std::string& path) {
    return ReadAt(AT_FDCWD, path.c_str()).value_or(std::string());
}

// Truncates or creates the file; write errors are not reported.
void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Access and modification time get the same whole second, with zero nanoseconds.
void SetFileTime(const std::string& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// lstat makes a link at path be removed itself; the top folder gets 0700 first so it can be opened
// and emptied, and an empty path does nothing.
void RemoveTree(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    ::chmod(path.c_str(), 0700);
    {
        // The block closes the descriptor before rmdir removes the emptied folder.
        const Fd folder(OpenFolder(AT_FDCWD, path.c_str()));
        if (folder.Valid()) {
            RemoveContents(folder.Get());
        }
    }
    ::rmdir(path.c_str());
}

void GrantOwnerAccess(const std::string& path) {
    GrantOwnerAccessAt(AT_FDCWD, path.c_str());
}

// The top entry is changed with lchown; when it is not a folder, OpenFolder fails and nothing more
// is done.
void ChownTree(const std::string& path, uid_t uid, gid_t gid) {
    ::lchown(path.c_str(), uid, gid);
    const Fd folder(OpenFolder(AT_FDCWD, path.c_str()));
    if (folder.Valid()) {
        ChownContents(folder.Get(), uid, gid);
    }
}

// mkdtemp replaces the XXXXXX and makes the folder with mode 0700, widened here to 0755; on
// failure path_ stays empty, and RemoveTree returns at once for an empty path.
ScratchFolder::ScratchFolder(const std::string& base) {
    const std::string folder = base.empty() ? fs::temp_directory_path().string() : base;
    std::string pattern = folder + "/tessivar-torture-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(path_);
}

// folder_ is set only after a successful mount, so Unmount after a failed or skipped Mount does
// nothing.
std::string TmpfsMount::Mount(const std::string& folder, const std::string& size) {
    if (::geteuid() != 0) {
        return "mounting a tmpfs needs root; run the suite as root (CI does)";
    }
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string options = "size=" + size;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        return "cannot mount a tmpfs at " + folder + ": " + std::strerror(errno);
    }
    folder_ = folder;
    return {};
}

// A busy mount fails the plain unmount and is then detached lazily; clearing folder_ keeps the
// destructor from unmounting a second time.
void TmpfsMount::Unmount() {
    if (!folder_.empty() && ::umount2(folder_.c_str(), 0) != 0) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    folder_.clear();
}

// Every line carries the same 17 fields in this order, each followed by a TAB, the last one
// included, and ends with CR LF.
void WriteJobFile(const std::string& appFolder, const std::vector<JobEntry>& jobs) {
    std::string text;
    for (const JobEntry& job : jobs) {
        const std::string fields[] = {
            job.Sync ? "1" : "0",
            job.Name,
            "1",
            job.Recycle ? "1" : "0",
            job.Source,
            job.Destination,
            std::to_string(job.CompareFlags),
            "*.*",
            job.NextRun,
            "0",  // minutes
            "0",  // hours
            "1",  // days
            "0",  // weeks
            "0",  // months
            "0",  // the filter includes
            "0",  // no weekday excluded
            "",   // never run
        };
        for (const std::string& field : fields) {
            text += field;
            text += '\t';
        }
        text += "\r\n";
    }
    WriteFileBytes(appFolder + "/" + kJobFileName, text);
}

// The std::filesystem calls here take no error_code, so a failed copy or chmod throws rather than
// returning.
std::string InstallCli(const std::string& appFolder) {
    fs::create_directories(appFolder);
    const std::string target = appFolder + "/quillmere-cli";
    fs::copy_file(QUILLMERE_CLI, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms(0755));
    return appFolder;
}

CliProcess::CliProcess(const std::string& appFolder, const std::vector<std::string>& arguments,
                       const CliOptions& options) {
    // The counter is shared by every CliProcess of the test binary, so each run gets its own pair
    // of output files, e.g. cli-run-1.out, then cli-run-2.out.
    static std::atomic<int> counter{0};
    const std::string stem = appFolder + "/cli-run-" + std::to_string(++counter);
    stdoutPath_ = stem + ".out";
    stderrPath_ = stem + ".err";

    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> argStrings = {appFolder + "/quillmere-cli"};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        // The name keeps its '=', so an override "HOME=/tmp" replaces "HOME=/root" but leaves
        // "HOMEDIR=..." alone.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced =
            std::any_of(options.Environment.begin(), options.Environment.end(),
                        [&](const std::string& extra) { return extra.rfind(name, 0) == 0; });
        if (!replaced) {
            envStrings.emplace_back(entry);
        }
    }
    // Overrides are added after the inherited entries they did not replace.
    envStrings.insert(envStrings.end(), options.Environment.begin(), options.Environment.end());
    std::vector<char*> envp;
    for (std::string& s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    const bool dropPrivileges = options.User.has_value();
    const uid_t user = options.User.value_or(0);
    const gid_t group = static_cast<gid_t>(user);

    // The parent returns at once; a failed fork leaves pid_ at -1, so Started is false and Wait,
    // Signal and Kill do nothing.
    pid_ = ::fork();
    if (pid_ != 0) {
        return;
    }
    // The copies dup2 makes stay open across exec; the originals close.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Each exit code tells the child's failure step apart: 125 for the output files, 126 for
    // dropping privileges, 127 for exec.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
        ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
        ::_exit(125);
    }
    // Groups are dropped before the user id because, once setresuid leaves root, the process could
    // no longer change them.
    if (dropPrivileges && (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
                           ::setresuid(user, user, user) != 0)) {
        ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

CliProcess::~CliProcess() {
    Kill();
}

// Polls without blocking every millisecond; a waitpid error other than EINTR also counts as ended,
// so a process that cannot be waited for does not stall the test.
bool CliProcess::Wait(std::chrono::milliseconds timeout) {
    if (ended_ || pid_ <= 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            ended_ = true;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Once reaped, the process is not signalled, as its pid may already belong to another process.
void CliProcess::Signal(int signal) const {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, signal);
    }
}

void CliProcess::Kill() {
    if (pid_ <= 0 || ended_) {
        return;
    }
    // The failure message takes State() while pid_ still names the process; pid_ then becomes -1
    // so the destructor and later calls leave it alone.
    if (!testing::KillAndReap(pid_, status_)) {
        // Left behind rather than waited for: the test fails with what it is stuck in.
        ADD_FAILURE() << "quillmere-cli did not end after SIGKILL: " << State();
        pid_ = -1;
        return;
    }
    ended_ = true;
}

// Scans the process's open descriptors in /proc, each a link to what it has open; a process that
// is gone or an unreadable folder yields an empty listing and false.
bool CliProcess::WritesUnnamedFileIn(const std::string& folder) const {
    const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
        // The kernel shows an unnamed file as "FOLDER/#INODE (deleted)".
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        // An entry must lie under folder, have a "/#" part and end in " (deleted)", e.g.
        // "/tmp/x/#1234 (deleted)".
        if (target.rfind(folder, 0) != 0 || target.find("/#") == std::string::npos ||
            !EndsWith(target, " (deleted)")) {
            continue;
        }
        struct stat st {};
        // stat follows the descriptor link to the open file itself, so st_size is the data written
        // so far.
        if (::stat(entry.path().c_str(), &st) == 0 && st.st_size > 0) {
            return true;
        }
    }
    return false;
}

std::string CliProcess::State() const {
    return pid_ > 0 && !ended_ ? testing::ProcessState(pid_) : Describe();
}

// Gives -1 while running or when a signal ended the process.
int CliProcess::ExitCode() const {
    return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int CliProcess::EndSignal() const {
    return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

std::string CliProcess::Describe() const {
    if (!ended_) {
        return "still running";
    }
    if (WIFEXITED(status_)) {
        return "exit code " + std::to_string(WEXITSTATUS(status_));
    }
    if (WIFSIGNALED(status_)) {
        return "ended by signal " + std::to_string(WTERMSIG(status_)) + " (" +
               strsignal(WTERMSIG(status_)) + ")";
    }
    return "ended with status " + std::to_string(status_);
}

std::string CliProcess::Stdout() const {
    return ReadFileBytes(stdoutPath_);
}

std::string CliProcess::Stderr() const {
    return ReadFileBytes(stderrPath_);
}

// Output is read even after a timeout, so the test failure can show what the killed run printed;
// Ended stays false in that case.
CliResult RunCli(const std::string& appFolder, const std::vector<std::string>& arguments,
                 const CliOptions& options) {
    CliProcess process(appFolder, arguments, options);
    CliResult result;
    if (!process.Wait(kRunTimeout)) {
        process.Kill();
        ADD_FAILURE() << "quillmere-cli did not end within " << kRunTimeout.count()
                      << " seconds and was killed";
    } else {
        result.Ended = true;
    }
    result.ExitCode = process.ExitCode();
    result.Description = process.Describe();
    result.Stdout = process.Stdout();
    result.Stderr = process.Stderr();
    return result;
}

std::vector<std::string> TreeDifferences(const std::string& source, const std::string& backup) {
    std::vector<std::string> out;
    const Fd sourceFd(OpenFolder(AT_FDCWD, source.c_str()));
    const Fd backupFd(OpenFolder(AT_FDCWD, backup.c_str()));
    if (!sourceFd.Valid() || !backupFd.Valid()) {
        // When both folders fail to open, only the source is named.
        out.push_back("cannot open " + (sourceFd.Valid() ? backup : source));
        return out;
    }
    CompareFolders(sourceFd.Get(), backupFd.Get(), std::string(), out);
    return out;
}

DiffResult DiffTrees(const std::string& source, const std::string& backup) {
    // exec makes diff's own status the result, "--" keeps a path starting with "-" from being read
    // as an option, and the quotes keep spaces inside paths.
    return RunShell("exec diff -r --no-dereference -- \"$1\" \"$2\"", {source, backup});
}

// Example: ".quillmere-3f.part" and ".quillmere-partial" match; ".quillmere-3f" and "x.part" do
// not.
bool IsTemporaryName(std::string_view name) {
    return name == ".quillmere-partial" ||
           (name.rfind(".quillmere-", 0) == 0 && EndsWith(name, ".part"));
}

std::vector<std::string> TemporaryLeftovers(const std::string& root) {
    std::vector<std::string> out;
    const Fd folder(OpenFolder(AT_FDCWD, root.c_str()));
    if (folder.Valid()) {
        CollectLeftovers(folder.Get(), std::string(), out);
    }
    return out;
}

std::vector<std::string> RunLogPaths(const std::string& appFolder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(LogFolderPath(appFolder), error)) {
        // The comparison is case-sensitive, so only files ending exactly in ".Txt" are taken; a
        // missing log folder gives an empty list.
        if (entry.path().extension() == ".Txt") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string RunLogBytes(const std::string& appFolder) {
    std::string bytes;
    for (const std::string& path : RunLogPaths(appFolder)) {
        // Files are joined in the sorted order of their paths.
        bytes += ReadFileBytes(path);
    }
    return bytes;
}

std::string RunLogText(const std::string& appFolder) {
    return DecodeCp950(RunLogBytes(appFolder));
}

// rfind picks the last summary; commas are skipped and the first other character ends the number,
// e.g. label then "1,234\r\n" gives 1234, while a space right after the label gives nullopt.
std::optional<std::int64_t> SummaryCount(std::string_view text, std::string_view label) {
    const std::size_t at = text.rfind(label);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    bool any = false;
    for (std::size_t i = at + label.size(); i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            any = true;
        } else if (text[i] != ',') {
            break;
        }
    }
    return any ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::string SummaryStatus(std::string_view text) {
    const std::size_t at = text.rfind(kStatusLabel);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t start = at + kStatusLabel.size();
    // The status runs to the end of its line, or to the end of the text when no line break
    // follows.
    const std::size_t end = text.find_first_of("\r\n", start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

// Matches do not overlap: "aaaa" holds "aa" twice.
int CountOf(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::optional<std::vector<LogRow>> ReadLogIndexFile(const std::string& appFolder) {
    std::ifstream in(LogIndexPath(appFolder), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = DecodeCp950(bytes);
    // Any decoded text containing this byte sequence is rejected as a whole instead of being
    // parsed.
    if (Contains(text, "\xEF\xBF\xBD")) {
        return std::nullopt;
    }
    return ParseLogIndex(text);
}

std::optional<std::vector<LoadedJob>> LoadJobs(const std::string& appFolder) {
    JobTable table;
    SystemClock clock;
    // The file is loaded the way the program does, with the system clock; any error message gives
    // nullopt, even when some jobs were read.
    const JobFileLoadResult result = LoadJobFile(table, appFolder, clock);
    if (!result.ErrorMessage.empty()) {
        return std::nullopt;
    }
    std::vector<LoadedJob> jobs;
    for (const JobRecord& job : table.Jobs) {
        jobs.push_back(LoadedJob{job.Name, job.Source.Path, job.Destination.Path});
    }
    return jobs;
}

}  // namespace tessivar::torture

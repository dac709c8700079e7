// Backups onto the file systems people plug in or mount, through the real command line:
// FAT32 (fusefat on an image made by mkfs.vfat), NTFS (ntfs-3g on an image made by mkntfs)
// and a cloud folder (rclone mount of a local folder with its write cache). Each is a FUSE
// file system the test starts as a process of its own, so that it can also "pull the disk
// out" by killing that process. Everything the test mounts is unmounted again, also when an
// assertion fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/deadline.h"
#include "support/file_nature.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kCopiedLabel = "已完成檔案總計　　：";
constexpr std::string_view kUnchangedLabel = "備份已存在檔案總計：";
constexpr std::string_view kSourceLabel = "來源檔案總計　　　：";
constexpr std::string_view kGoneLine = ": 備份目的地無法使用 (失敗)：";

bool ProgramExists(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/", "/usr/local/bin/"}) {
        if (::access((folder + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Starts a program in a process group of its own with its output appended to logPath.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logPath) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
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

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& arguments, const std::string& logPath) {
    const pid_t pid = Spawn(arguments, logPath);
    int status = 0;
    if (!testing::ReapChild(pid, status) || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

struct FileSystemKind {
    const char* Name;
    std::vector<std::string> Tools;
    bool CaseInsensitive;
    bool FullDiskShows;  // a full disk fails the copy (rclone's cache takes it and uploads later)
    int PulledOutFiles;  // enough files that the disk goes while they are copied
};

// One FUSE file system the test started: its image or folder, and the process serving it.
class FuseDisk {
public:
    FuseDisk(const FileSystemKind& kind, const std::string& work, const std::string& mountPoint)
        : kind_(kind), work_(work), mountPoint_(mountPoint) {}
    ~FuseDisk() { Unmount(); }
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    // Makes the empty disk (once); empty on success, else why not.
    std::string Format(std::size_t mebibytes) {
        const std::string log = work_ + "/tools.log";
        const std::string image = work_ + "/disk.img";
        if (std::string_view(kind_.Name) == "rclone") {
            fs::create_directories(work_ + "/cloud");
            return {};
        }
        {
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
        return RunProgram(format, log) == 0 ? std::string()
                                            : format[0] + " failed: " + ReadFileBytes(log);
    }

    // Starts the file system's process and waits until the mount point shows it.
    std::string Mount() {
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
            command = {
                "rclone", "mount",       work_ + "/cloud", mountPoint_, "--vfs-cache-mode",
                "writes", "--cache-dir", work_ + "/cache", "--config",  work_ + "/rclone.conf"};
        }
        const std::string log = work_ + "/mount.log";
        pid_ = Spawn(command, log);
        mounted_ = true;
        for (const auto deadline = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
            const dev_t now = DeviceOf(mountPoint_);
            if (now != 0 && now != below) {
                device_ = now;
                return {};
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return command[0] + " ended: " + ReadFileBytes(log);
            }
        }
        return command[0] + " did not mount within 20 seconds: " + ReadFileBytes(log);
    }

    // The disk pulled out: its process ends at once, leaving a dead mount.
    void Kill() {
        if (pid_ <= 0) {
            return;
        }
        // The whole group: the file system's process and any helper it started.
        ::kill(-pid_, SIGKILL);
        int status = 0;
        if (!testing::KillAndReap(pid_, status)) {
            // Stuck in a request on its own mount: aborting the connection fails every
            // request in flight, as the kernel does when a disk goes.
            AbortConnection();
            if (!testing::KillAndReap(pid_, status)) {
                ADD_FAILURE() << kind_.Name << " did not end after SIGKILL and an abort of its "
                              << "connection: " << testing::ProcessState(pid_);
            }
        }
        pid_ = -1;
    }

    void Unmount() {
        if (mounted_) {
            // Lazily, so that a dead or busy mount goes too.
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

private:
    // Fails every pending and later request of the mount's FUSE connection (root only; the
    // control file system is mounted when it is not yet).
    void AbortConnection() const {
        if (device_ == 0) {
            return;
        }
        const std::string connections = "/sys/fs/fuse/connections";
        const std::string abort = connections + "/" + std::to_string(minor(device_)) + "/abort";
        if (::access(abort.c_str(), W_OK) != 0) {
            ::mount("fusectl", connections.c_str(), "fusectl", 0, nullptr);
        }
        const int fd = ::open(abort.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "1", 1);
            ::close(fd);
        }
    }

private:
    const FileSystemKind& kind_;
    std::string work_;
    std::string mountPoint_;
    pid_t pid_ = -1;
    dev_t device_ = 0;  // the mount's device: its minor number names the FUSE connection
    bool mounted_ = false;
};

class RemovableDestinationTest : public ::testing::TestWithParam<FileSystemKind> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "/dev/fuse is missing: these file systems run in FUSE";
        }
        for (const std::string& tool : GetParam().Tools) {
            if (!ProgramExists(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
        // A folder meant for mounting, so that the unplugged disk is seen for what it is.
        mountPoint_ = "/mnt/quillmere-test-" + std::to_string(::getpid()) + "-" + GetParam().Name;
        if (::mkdir(mountPoint_.c_str(), 0755) != 0) {
            GTEST_SKIP() << "cannot make " << mountPoint_ << " (run the suite as root, as CI does)";
        }
        madeMountPoint_ = true;
        disk_ = std::make_unique<FuseDisk>(GetParam(), scratch_.Path(), mountPoint_);
        InstallCli(app_);
    }

    void TearDown() override {
        disk_.reset();
        if (madeMountPoint_) {
            ::rmdir(mountPoint_.c_str());
        }
    }

    void WriteSource(const std::string& name, const std::string& bytes,
                     std::int64_t seconds = 1700000001) {
        const std::string path = source_ + name;
        fs::create_directories(fs::path(path).parent_path());
        WriteFileBytes(path, bytes);
        SetFileTime(path, seconds);
    }

    // The run's log, this run's part only.
    CliResult Run(const std::string& job) {
        const std::size_t before = RunLogText(app_).size();
        CliResult result = RunCli(app_, {"run", job});
        lastLog_ = RunLogText(app_).substr(before);
        return result;
    }

    // The summary adds up: every source file was copied, failed or unchanged.
    void ExpectSummaryAddsUp(const std::string& output) {
        const auto source = SummaryCount(output, kSourceLabel);
        const auto copied = SummaryCount(output, kCopiedLabel);
        const auto failed = SummaryCount(output, kFailedLabel);
        const auto unchanged = SummaryCount(output, kUnchangedLabel);
        ASSERT_TRUE(source && copied && failed && unchanged) << output;
        EXPECT_EQ(*source, *copied + *failed + *unchanged) << output;
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string mountPoint_;
    bool madeMountPoint_ = false;
    std::unique_ptr<FuseDisk> disk_;
    std::string lastLog_;
};

TEST_P(RemovableDestinationTest, BacksUpIncrementallySyncsAndSurvivesAFullOrPulledDisk) {
    const FileSystemKind& kind = GetParam();
    const std::string backup = mountPoint_ + "/Backup/src";
    if (const std::string why = disk_->Format(16); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    // By time and size: a cloud mount whose process is killed while it still uploads from
    // its cache can leave empty files that carry their source's time.
    WriteJobFile(app_, {BackupJob("stick", source_, mountPoint_ + "/Backup/", 3),
                        SyncJob("mirror", source_, mountPoint_ + "/Backup/", 3, false)});
    for (int i = 0; i < 12; ++i) {
        // Odd seconds: FAT keeps only even ones.
        WriteSource("docs/part-" + std::to_string(i) + ".txt", std::string(1000 + i, 'a' + i % 26),
                    1700000001 + 2 * i);
    }
    WriteSource("Report.txt", "quarterly numbers");
    WriteSource("read-only.txt", "keep me");
    ::chmod((source_ + "read-only.txt").c_str(), 0444);
    const int files = 14;

    // Unplugged: the mount point is an empty folder of the system disk. Nothing is written.
    {
        const CliResult refused = Run("stick");
        EXPECT_EQ(refused.ExitCode, 1) << refused.Description << refused.Stdout << refused.Stderr;
        EXPECT_EQ(CountOf(lastLog_, kGoneLine), 1) << lastLog_;
        EXPECT_TRUE(fs::is_empty(mountPoint_));
    }

    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    const CliResult full = Run("stick");
    EXPECT_EQ(full.ExitCode, 0) << full.Stdout << full.Stderr << lastLog_;
    EXPECT_EQ(SummaryCount(full.Stdout, kCopiedLabel), files) << full.Stdout;
    ExpectSummaryAddsUp(full.Stdout);
    EXPECT_EQ(CountOf(lastLog_, "(失敗)"), 0) << lastLog_;
    EXPECT_TRUE(TreeDifferences(source_, backup).empty());

    // Twice nothing changed: the times stuck, so nothing is copied again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const CliResult again = Run("stick");
        EXPECT_EQ(again.ExitCode, 0) << again.Stdout << lastLog_;
        EXPECT_EQ(SummaryCount(again.Stdout, kCopiedLabel), 0) << again.Stdout << lastLog_;
        EXPECT_EQ(SummaryCount(again.Stdout, kUnchangedLabel), files) << again.Stdout;
    }

    // A rename that only changes the case: the backup follows it and keeps the data.
    fs::rename(source_ + "Report.txt", source_ + "report.txt");
    const CliResult renamed = Run("mirror");
    EXPECT_EQ(renamed.ExitCode, 0) << renamed.Stdout << lastLog_;
    ExpectSummaryAddsUp(renamed.Stdout);
    EXPECT_EQ(ReadFileBytes(backup + "/report.txt"), "quarterly numbers");
    EXPECT_TRUE(TreeDifferences(source_, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup));

    // A name the destination cannot hold says so.
    if (kind.CaseInsensitive) {
        WriteSource("notes 10:30.txt", "minutes");
        const CliResult named = Run("stick");
        EXPECT_EQ(named.ExitCode, 1);
        EXPECT_TRUE(Contains(lastLog_, ": 備份檔案 (失敗)：" + source_ + "notes 10:30.txt" +
                                           " 目的地不接受這個名稱 (含有不允許的字元或太長)"))
            << lastLog_;
        ExpectSummaryAddsUp(named.Stdout);
        fs::remove(source_ + "notes 10:30.txt");
    }

    // A full disk fails what does not fit, keeps every older copy and still sums up.
    if (kind.FullDiskShows) {
        WriteSource("big.bin", std::string(24u << 20, 'b'));
        const CliResult fullDisk = Run("stick");
        EXPECT_EQ(fullDisk.ExitCode, 1);
        EXPECT_TRUE(Contains(lastLog_, source_ + "big.bin 目的地的磁碟空間不足")) << lastLog_;
        ExpectSummaryAddsUp(fullDisk.Stdout);
        fs::remove(source_ + "big.bin");
        EXPECT_TRUE(TreeDifferences(source_, backup).empty());
    }

    // Pulled out during a run: the job ends with one line, soon.
    for (int i = 0; i < kind.PulledOutFiles; ++i) {
        WriteSource("many/f" + std::to_string(i) + ".txt", std::string(4096, 'm'));
    }
    {
        const std::size_t before = RunLogText(app_).size();
        CliProcess run(app_, {"run", "stick"});
        ASSERT_TRUE(run.Started());
        bool copying = false;
        for (const auto deadline = std::chrono::steady_clock::now() + 60s;
             !copying && std::chrono::steady_clock::now() < deadline && !run.Wait(10ms);) {
            std::error_code ignored;
            copying = fs::exists(backup + "/many/f1.txt", ignored) ||
                      fs::exists(backup + "/many/f100.txt", ignored);
        }
        if (!copying) {
            GTEST_SKIP() << "the run ended before the disk could be pulled out";
        }
        disk_->Kill();
        ASSERT_TRUE(run.Wait(30s))
            << "the run did not end after the disk went away: " << run.State();
        const std::string log = RunLogText(app_).substr(before);
        EXPECT_EQ(run.ExitCode(), 1) << run.Describe();
        EXPECT_EQ(CountOf(log, kGoneLine), 1) << log;
        EXPECT_LE(CountOf(log, ": 備份檔案 (失敗)："), 1) << log;
        ExpectSummaryAddsUp(run.Stdout());
    }

    // Plugged in again, the next run completes the tree.
    disk_->Unmount();
    ASSERT_EQ(disk_->Mount(), "");
    const CliResult completed = Run("stick");
    EXPECT_EQ(completed.ExitCode, 0) << completed.Stdout << lastLog_;
    EXPECT_TRUE(TreeDifferences(source_, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup));
    EXPECT_TRUE(TemporaryLeftovers(mountPoint_).empty());
}

// A sparse disk image copies with the same bytes (FAT has no holes: the zeros are written);
// tags and access lists of a file and a folder are kept, or their lines name them as not
// kept (always on FAT), and the run still succeeds.
TEST_P(RemovableDestinationTest, SparseAndTaggedFilesCopyOrSayWhatWasNotKept) {
    using testing::AccessList;
    using testing::Attribute;
    using testing::kMiB;
    const bool fat = std::string_view(GetParam().Name) == "fat32";
    const std::string backup = mountPoint_ + "/Backup/src/";
    if (const std::string why = disk_->Format(64); !why.empty()) {
        GTEST_SKIP() << "cannot make the disk: " << why;
    }
    WriteJobFile(app_, {BackupJob("stick", source_, mountPoint_ + "/Backup/", 3)});
    WriteSource("project/notes.txt", "notes");
    WriteSource("tagged.txt", "tagged");
    testing::MakeSparse(source_ + "disk.img", 24 * kMiB,
                        {{0, std::string(70000, 's')},
                         {12 * kMiB + 7, std::string(5000, 'm')},
                         {24 * kMiB - 100, std::string(100, 'e')}});
    SetFileTime(source_ + "disk.img", 1700000001);
    for (const std::string item : {"tagged.txt", "project"}) {
        testing::SetAttribute(source_ + item, "user.xdg.tags", "red");
        testing::SetAttribute(source_ + item, "system.posix_acl_access", AccessList(1234));
    }
    if (const std::string why = disk_->Mount(); !why.empty()) {
        GTEST_SKIP() << "FUSE mounts do not work here: " << why;
    }
    const CliResult run = Run("stick");
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr << lastLog_;
    EXPECT_EQ(SummaryCount(run.Stdout, kCopiedLabel), 3) << run.Stdout;
    ExpectSummaryAddsUp(run.Stdout);
    EXPECT_EQ(CountOf(lastLog_, "(失敗)"), 0) << lastLog_;
    EXPECT_TRUE(ReadFileBytes(backup + "disk.img") == ReadFileBytes(source_ + "disk.img"));
    const struct {
        std::string Item;
        std::string Line;
    } named[] = {{"tagged.txt", ": 備份檔案 (成功)：" + source_ + "tagged.txt (未保留：延伸屬性)"},
                 {"project", ": 備份資料夾 (成功)：" + source_ + "project/ (未保留：延伸屬性)"}};
    for (const auto& n : named) {
        SCOPED_TRACE(n.Item);
        if (fat || Contains(lastLog_, n.Line)) {
            EXPECT_TRUE(Contains(lastLog_, n.Line)) << lastLog_;
        } else {
            for (const char* name : {"user.xdg.tags", "system.posix_acl_access"}) {
                EXPECT_EQ(Attribute(backup + n.Item, name), Attribute(source_ + n.Item, name));
            }
        }
    }
    // Nothing changed: nothing is copied again.
    const CliResult again = Run("stick");
    EXPECT_EQ(again.ExitCode, 0) << again.Stdout << lastLog_;
    EXPECT_EQ(SummaryCount(again.Stdout, kCopiedLabel), 0) << again.Stdout << lastLog_;
    EXPECT_TRUE(TreeDifferences(source_, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup));
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, RemovableDestinationTest,
    ::testing::Values(FileSystemKind{"fat32", {"fusefat", "mkfs.vfat"}, true, true, 80},
                      FileSystemKind{"ntfs", {"ntfs-3g", "mkntfs"}, false, true, 400},
                      FileSystemKind{"rclone", {"rclone"}, false, false, 400}),
    [](const ::testing::TestParamInfo<FileSystemKind>& info) {
        return std::string(info.param.Name);
    });

}  // namespace
}  // namespace tessivar::torture

// Entries that trip up naive walkers, in one source tree: symbolic-link loops, a FIFO that
// nobody writes to, a socket, names that are not UTF-8, names outside code page 950, a
// name with a newline, and a tree deeper than the path limit. A full run and a sync over
// the result must end, copy every regular file byte for byte, open neither the FIFO nor
// the socket, and log escapes instead of raw bytes.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;

const std::string kNotUtf8 = "bad\xFF\xFEname.txt";
const std::string kOutsideCp950 = "简体😀.txt";
const std::string kNewline = "line\nbreak.txt";
const std::string kNotUtf8Folder = "folder-\xC3(\x80";

// A chain of folders below root whose names are so long that the paths of its lower
// levels pass PATH_MAX; made level by level relative to open folders. Returns the names.
std::vector<std::string> MakeDeepTree(const std::string& root, std::size_t pathBytes) {
    std::vector<std::string> names;
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t length = root.size();
    for (int level = 0; folder >= 0 && length <= pathBytes; ++level) {
        std::string name = "level-" + std::to_string(level) + "-";
        name.resize(200, 'd');
        if (::mkdirat(folder, name.c_str(), 0755) != 0) {
            break;
        }
        const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string content = "level " + std::to_string(level) + " of the deep tree\n";
        const int file = ::openat(next, "here.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file >= 0) {
            static_cast<void>(::write(file, content.data(), content.size()));
            ::close(file);
        }
        ::close(folder);
        folder = next;
        names.push_back(name);
        length += name.size() + 1;
    }
    if (folder >= 0) {
        ::close(folder);
    }
    return names;
}

// Creates an entry in the backup below the deep chain, relative to open folders.
bool WriteBelow(const std::string& root, const std::vector<std::string>& levels, const char* name) {
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& level : levels) {
        const int next = ::openat(folder, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
        if (folder < 0) {
            return false;
        }
    }
    const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(folder);
    if (file < 0) {
        return false;
    }
    ::close(file);
    return true;
}

// Reports every open of the watched paths.
class OpenWatch {
public:
    OpenWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Add(const std::string& path) {
        return ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY) >= 0;
    }
    // The number of events since the last call.
    int Events() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return count;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_IGNORED) == 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
};

class OddEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        InstallCli(app_);
        WriteJobFile(app_, {BackupJob("odd", source_, destination_, 0),
                            SyncJob("odd-sync", source_, destination_, 3, false)});
        fs::create_directories(source_);
    }

    void TearDown() override {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }

    // The socket stays bound while the test runs.
    void BindSocket(const std::string& path) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path) << path;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
        ASSERT_EQ(::listen(socket_, 1), 0);
    }

    // Runs a job to its end and checks it against the source.
    void RunAndCompare(const std::string& job) {
        SCOPED_TRACE("run of " + job);
        const CliResult result = RunCli(app_, {"run", job});
        ASSERT_TRUE(result.Ended) << "the run hung";
        EXPECT_EQ(result.ExitCode, 0) << result.Description << "\n"
                                      << result.Stdout << result.Stderr;
        EXPECT_EQ(SummaryCount(result.Stdout, kFailedLabel), 0) << result.Stdout;
        EXPECT_EQ(watch_.Events(), 0) << "the run opened a FIFO";
        const std::vector<std::string> differences = TreeDifferences(source_, backup_);
        EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
        EXPECT_TRUE(TemporaryLeftovers(destination_).empty());
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string destination_ = scratch_.Path() + "/out/";
    std::string backup_ = destination_ + "src";
    OpenWatch watch_;
    int socket_ = -1;
};

TEST_F(OddEntriesTest, RunsEndCopyEveryFileAndLogEscapes) {
    WriteFileBytes(source_ + "plain.txt", "plain");
    // Names that path rules made for another system would trim, split or match as masks.
    const std::string awkward[] = {
        kNotUtf8,
        kOutsideCp950,
        kNewline,
        " leading space.txt",
        "trailing space ",
        "trailing dot.",
        "back\\slash.txt",
        "wild*card?.txt",
        "colon:name.txt",
        "-starts-like-an-option",
        std::string(255, 'n'),
    };
    for (const std::string& name : awkward) {
        WriteFileBytes(source_ + name, "content of " + name);
    }
    fs::create_directories(source_ + kNotUtf8Folder);
    WriteFileBytes(source_ + kNotUtf8Folder + "/inside.txt", "inside a folder not UTF-8");
    const struct {
        const char* name;
        const char* target;
    } links[] = {
        {"loop", "."},    {"up", ".."},     {"self", "self"},
        {"ping", "pong"}, {"pong", "ping"}, {"to-plain", "plain.txt"},
    };
    for (const auto& link : links) {
        ASSERT_EQ(::symlink(link.target, (source_ + link.name).c_str()), 0) << link.name;
    }
    ASSERT_EQ(::mkfifo((source_ + "pipe").c_str(), 0644), 0);
    BindSocket(source_ + "sock");
    const std::vector<std::string> deep = MakeDeepTree(source_, PATH_MAX + 400);
    ASSERT_GT(source_.size() + deep.size() * 201, static_cast<std::size_t>(PATH_MAX));
    ASSERT_TRUE(watch_.Add(source_ + "pipe"));

    RunAndCompare("odd");
    struct stat st {};
    EXPECT_NE(::lstat((backup_ + "/pipe").c_str(), &st), 0) << "the FIFO was copied";
    EXPECT_NE(::lstat((backup_ + "/sock").c_str(), &st), 0) << "the socket was copied";

    // The log is code page 950 throughout: names show as escapes, never as raw bytes.
    const std::string bytes = RunLogBytes(app_);
    const std::string log = RunLogText(app_);
    EXPECT_EQ(bytes.find('\xFF'), std::string::npos) << "a raw byte 0xFF in the log";
    EXPECT_FALSE(Contains(log, "\xEF\xBF\xBD")) << "the log holds bytes that are not code page 950";
    EXPECT_FALSE(Contains(log, kNewline)) << "a raw newline inside a logged name";
    const std::string escapes[] = {
        "bad\\x{FF}\\x{FE}name.txt",
        "\\u{7B80}体\\u{1F600}.txt",
        "line\\x{0A}break.txt",
        "folder-\\x{C3}(\\x{80}/inside.txt",
    };
    for (const std::string& escape : escapes) {
        EXPECT_TRUE(Contains(log, escape)) << "no " << escape << " in the log:\n" << log;
    }
    EXPECT_TRUE(Contains(log, ": 略過特殊檔案：" + source_ + "pipe")) << log;
    EXPECT_TRUE(Contains(log, ": 略過特殊檔案：" + source_ + "sock")) << log;
    EXPECT_TRUE(Contains(log, deep.back() + "/here.txt")) << "the deepest file was not logged";

    // A sync over the backup: it removes what the source no longer has, below the path limit
    // too and a FIFO among it, and leaves the rest.
    ASSERT_EQ(::mkfifo((backup_ + "/stale-pipe").c_str(), 0644), 0);
    ASSERT_TRUE(watch_.Add(backup_ + "/stale-pipe"));
    WriteFileBytes(backup_ + "/stale\xFF.txt", "stale");
    ASSERT_TRUE(WriteBelow(backup_, deep, "stale.txt"));
    RunAndCompare("odd-sync");
}

}  // namespace
}  // namespace tessivar::torture

// Ctrl-C in the middle of a large copy: the run stops, says so in its summary, leaves no
// partial file, names the jobs that did not run and ends with 128 + SIGINT.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The copier's copy below the backup folder (an unnamed file or a temporary), once it
// holds data.
bool CopyInProgress(const CliProcess& process, const std::string& backup) {
    if (process.WritesUnnamedFileIn(backup)) {
        return true;
    }
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(backup, error)) {
        const std::string name = entry.path().filename().string();
        const bool temporary =
            entry.path().parent_path().filename() == ".quillmere-partial" || IsTemporaryName(name);
        std::error_code sizeError;
        if (temporary && entry.is_regular_file(sizeError) && entry.file_size(sizeError) > 0) {
            return true;
        }
    }
    return false;
}

TEST(InterruptTest, SigintDuringALargeCopyEndsTheRunAsInterruptedWithoutAPartialFile) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string app = InstallCli(scratch.Path() + "/app");
    const std::string source = scratch.Path() + "/src/";
    const std::string destination = scratch.Path() + "/out/";
    const std::string backup = destination + "src";
    WriteJobFile(app, {BackupJob("large", source, destination, 0),
                       BackupJob("after", source, destination, 0)});
    fs::create_directories(source);
    // A gigabyte of data: long enough a copy to be caught in the middle. It must be data,
    // not holes, which a copy skips in no time.
    {
        const int fd = ::open((source + "huge.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(1 << 20, 'x');
        for (int written = 0; written < 1024; ++written) {
            ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        }
        ::close(fd);
    }

    CliProcess process(app, {"run", "large", "after"});
    ASSERT_TRUE(process.Started());
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    bool caught = false;
    while (!process.Wait(milliseconds(1)) && std::chrono::steady_clock::now() < deadline) {
        if (CopyInProgress(process, backup)) {
            process.Signal(SIGINT);
            caught = true;
            break;
        }
    }
    ASSERT_TRUE(caught) << "the copy was never seen in progress: " << process.Describe();
    ASSERT_TRUE(process.Wait(kRunTimeout)) << "the run did not stop";
    EXPECT_EQ(process.ExitCode(), 130) << process.Describe() << "\n" << process.Stderr();
    EXPECT_NE(process.Stderr().find("未執行的備份專案：「after」"), std::string::npos)
        << process.Stderr();
    EXPECT_EQ(process.Stdout().find("開始備份「after」"), std::string::npos) << process.Stdout();

    EXPECT_EQ(SummaryStatus(process.Stdout()), "備份中斷") << process.Stdout();
    EXPECT_EQ(SummaryStatus(RunLogText(app)), "備份中斷");
    struct stat st {};
    EXPECT_NE(::lstat((backup + "/huge.bin").c_str(), &st), 0)
        << "the interrupted copy is in the backup under its final name";
    EXPECT_TRUE(TemporaryLeftovers(destination).empty())
        << ::testing::PrintToString(TemporaryLeftovers(destination));
}

}  // namespace
}  // namespace tessivar::torture

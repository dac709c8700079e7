#include "cli/terminal_progress.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/deadline.h"
#include "support/manual_clock.h"
#include "support/temp_folder.h"

namespace tessivar::cli {
namespace {

// Standard error into a file for the scope, as a terminal would receive it.
class CapturedStderr {
public:
    explicit CapturedStderr(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(file), STDERR_FILENO);
        std::fclose(file);
    }
    ~CapturedStderr() { Restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string Text() {
        Restore();
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }

    std::string path_;
    int saved_ = -1;
};

// The line is drawn by its own thread while the run changes the snapshot and the command
// moves on to its next job: it shows the job's place and count, and is cleared at the end.
constexpr const char* kLastLine = "\r\033[K[2/3] 文件：已處理 2,000 個檔案，0 bytes";

TEST(TerminalProgressTest, TheLineFollowsTheRunFromItsOwnThreadAndIsClearedAtTheEnd) {
    testing::TempFolder folder;
    CapturedStderr captured(folder.Path() + "/stderr");
    ProgressSnapshot snapshot;
    {
        const ManualClock clock(DateTime::FromSeconds(1'000'000'000));
        TerminalProgress progress(snapshot, true, clock);
        progress.SetJobPosition(2, 3);
        std::thread run([&] {
            for (int i = 1; i <= 2000; ++i) {
                snapshot.Update([&](ProgressState& state) {
                    state.Running = true;
                    state.JobName = "文件";
                    state.Stats.FilesCopied = i;
                });
            }
        });
        run.join();
        // The drawing thread wakes a few times a second; wait until it has drawn the end.
        ASSERT_TRUE(testing::WaitUntil(
            [&] {
                std::ifstream in(folder.Path() + "/stderr", std::ios::binary);
                const std::string shown(std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>{});
                return shown.find(kLastLine) != std::string::npos;
            },
            std::chrono::seconds(10)));
        progress.SetJobPosition(3, 3);
    }
    const std::string text = captured.Text();
    EXPECT_NE(text.find(kLastLine), std::string::npos) << text;
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K") << "the line is cleared at the end";
}

}  // namespace
}  // namespace tessivar::cli

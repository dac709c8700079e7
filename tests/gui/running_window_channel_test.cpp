// A second start of the window program speaks to the first over the folder's socket.
#include "app/services/running_window_channel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace tessivar::app {
namespace {

using namespace std::chrono_literals;

class RunningWindowChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", oldRuntime_); }

    // Asks on a thread of its own, as a second process would, while this thread serves.
    bool AskWhileServing(const std::string& folder) {
        std::atomic<int> answer{-1};
        std::thread asker([&] { answer = RunningWindowChannel::AskToShow(folder, 5s) ? 1 : 0; });
        const bool answered = QTest::qWaitFor([&] { return answer.load() >= 0; }, 10000);
        asker.join();
        EXPECT_TRUE(answered);
        return answer.load() == 1;
    }

    QTemporaryDir runtime_;
    QByteArray oldRuntime_;
};

TEST_F(RunningWindowChannelTest, SecondStartMakesTheRunningProgramShowItsWindow) {
    RunningWindowChannel channel("/home/ann/.local/share/tessivar");
    QSignalSpy shown(&channel, &RunningWindowChannel::ShowRequested);
    ASSERT_TRUE(channel.Listen());
    EXPECT_TRUE(AskWhileServing("/home/ann/.local/share/tessivar"));
    EXPECT_EQ(shown.count(), 1);
    // The socket lies in the user's runtime folder.
    EXPECT_TRUE(RunningWindowChannel::SocketPath("/x").startsWith(runtime_.path() + "/"));
}

TEST_F(RunningWindowChannelTest, NobodyListeningOrAnotherFoldersProgramIsNoAnswer) {
    RunningWindowChannel other("/home/ann/Tessivar");
    QSignalSpy shown(&other, &RunningWindowChannel::ShowRequested);
    ASSERT_TRUE(other.Listen());
    EXPECT_FALSE(AskWhileServing("/home/ann/.local/share/tessivar"));
    EXPECT_EQ(shown.count(), 0);
}

// A program that crashed left its socket behind; the next holder of the lock listens
// again on the same path.
TEST_F(RunningWindowChannelTest, StaleSocketOfACrashedProgramIsReplaced) {
    {
        RunningWindowChannel crashed("/data");
        ASSERT_TRUE(crashed.Listen());
        RunningWindowChannel next("/data");
        QSignalSpy shown(&next, &RunningWindowChannel::ShowRequested);
        ASSERT_TRUE(next.Listen());
        EXPECT_TRUE(AskWhileServing("/data"));
        EXPECT_EQ(shown.count(), 1);
    }
}

// The file manager's "versions of this file": the path arrives byte for byte, whatever it
// holds (a line end, a name that is no UTF-8), and the window is not merely brought forward.
TEST_F(RunningWindowChannelTest, AVersionsRequestCarriesItsPathWhole) {
    RunningWindowChannel channel("/data");
    QSignalSpy shown(&channel, &RunningWindowChannel::ShowRequested);
    QSignalSpy versions(&channel, &RunningWindowChannel::VersionsRequested);
    ASSERT_TRUE(channel.Listen());
    for (const std::string& path :
         {std::string("/home/ann/文件/報告 1.txt"), std::string("/home/ann/two\nlines"),
          std::string("/home/ann/caf\xE9")}) {
        SCOPED_TRACE(path);
        std::atomic<int> answer{-1};
        std::thread asker(
            [&] { answer = RunningWindowChannel::AskToShowVersions("/data", path, 5s) ? 1 : 0; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() >= 0; }, 10000));
        asker.join();
        EXPECT_EQ(answer.load(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !versions.isEmpty(); }, 5000));
        EXPECT_EQ(versions.takeFirst().at(0).toByteArray().toStdString(), path);
    }
    EXPECT_EQ(shown.count(), 0);
}

}  // namespace
}  // namespace tessivar::app

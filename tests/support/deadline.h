// Waits for tests that end at a deadline: a fault makes the test fail, never hang.
#pragma once

#include <cerrno>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace tessivar::testing {

// Long enough for a slow, busy machine (a sanitizer build), short against a hang.
inline constexpr std::chrono::seconds kTestDeadline{60};

// Polls the condition until it holds; false when the time ran out first.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kTestDeadline) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reaps a child process: true when it ended by itself in time, its wait status in status.
// One still running at the deadline is killed and reaped, and the answer is false.
inline bool ReapChild(pid_t pid, int& status, std::chrono::milliseconds limit = kTestDeadline) {
    if (pid <= 0) {
        return false;
    }
    pid_t done = 0;
    WaitUntil(
        [&] {
            done = ::waitpid(pid, &status, WNOHANG);
            return done != 0 && !(done < 0 && errno == EINTR);
        },
        limit);
    if (done == 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return done == pid;
}

}  // namespace tessivar::testing

// Waits for tests that end at a deadline: a fault makes the test fail, never hang.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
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

// How long a process that got SIGKILL may take to go. A process that does not is stuck in
// the kernel (typically in a request to a FUSE file system that no longer answers); waiting
// on would hang the test until ctest's time-out, so the caller reports it instead.
inline constexpr std::chrono::seconds kKillDeadline{10};

// Kills a child process and reaps it within kKillDeadline: true when it went, its wait status
// in status. False leaves an unkillable child behind, which the caller names with ProcessState.
inline bool KillAndReap(pid_t pid, int& status) {
    if (pid <= 0) {
        return false;
    }
    ::kill(pid, SIGKILL);
    pid_t done = 0;
    WaitUntil(
        [&] {
            done = ::waitpid(pid, &status, WNOHANG);
            return done != 0 && !(done < 0 && errno == EINTR);
        },
        kKillDeadline);
    return done == pid;
}

// Reaps a child process: true when it ended by itself in time, its wait status in status.
// One still running at the deadline is killed and reaped (within kKillDeadline), and the
// answer is false.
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
        KillAndReap(pid, status);
    }
    return done == pid;
}

// What a process is doing, for the message of a test that could not end it: its state, the
// kernel function it waits in and, for root, its kernel stack.
inline std::string ProcessState(pid_t pid) {
    const auto read = [](const std::string& path) {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                text.append(buffer, got);
            }
            std::fclose(file);
        }
        return text;
    };
    const std::string folder = "/proc/" + std::to_string(pid);
    std::string state = "process " + std::to_string(pid);
    const std::string status = read(folder + "/status");
    if (const auto at = status.find("State:"); at != std::string::npos) {
        state += ", " + status.substr(at, status.find('\n', at) - at);
    }
    state += ", waiting in " + read(folder + "/wchan");
    if (const std::string stack = read(folder + "/stack"); !stack.empty()) {
        state += ", kernel stack:\n" + stack;
    }
    return state;
}

}  // namespace tessivar::testing

// Shows a run under way on a terminal: a line on standard error, redrawn a few times a
// second from the run's progress snapshot by a thread of its own, so that the run never
// waits for the terminal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/progress_snapshot.h"
#include "platform/clock.h"

namespace tessivar::cli {

class TerminalProgress {
public:
    // Shows nothing unless enabled (standard error is a terminal); clock: for the time left.
    TerminalProgress(const ProgressSnapshot& snapshot, bool enabled, const Clock& clock);
    // Stops drawing and clears the line.
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Clears the line now (before other output); drawing goes on at the next change.
    void Clear();
    // The job's place among the command's jobs, shown before its name when there are
    // several.
    void SetJobPosition(std::size_t number, std::size_t count);

private:
    void Loop();
    void Draw();

    const ProgressSnapshot& snapshot_;
    const Clock& clock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool lineShown_ = false;
    std::uint64_t drawnVersion_ = 0;
    std::size_t jobNumber_ = 1;
    std::size_t jobCount_ = 1;
    std::thread thread_;
};

}  // namespace tessivar::cli

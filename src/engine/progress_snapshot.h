// What a window shows of a run under way. The engine writes it as it goes; a reader takes
// a copy at the rate it likes (a window's timer), and the engine never waits for one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/run_stats.h"
#include "platform/date_time.h"

namespace tessivar {

struct ProgressState {
    bool Running = false;
    bool Restore = false;
    std::string JobName;
    RunStats Stats;
    // The two progress labels: the source side and the destination side of the last item.
    std::string SourceLabel;
    std::string DestinationLabel;
    // The file being copied, in 65536-byte blocks and in bytes.
    std::int64_t BlocksDone = 0;
    std::int64_t BlockMaximum = 0;
    std::int64_t BytesDone = 0;
    std::int64_t TotalBytes = 0;
    std::string FreeSpaceCaption;
    // For the estimate of how far the run is: the files of the job's previous complete run
    // (0: none) and when this run began.
    std::int64_t ExpectedFiles = 0;
    DateTime Started;
    // Grows with every change, so that a reader can tell whether anything moved.
    std::uint64_t Version = 0;
};

class ProgressSnapshot {
public:
    ProgressState Read() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

    // Changes the state under the lock; the change must be quick.
    template <typename Change>
    void Update(Change&& change) {
        std::lock_guard lock(mutex_);
        change(state_);
        ++state_.Version;
    }

private:
    mutable std::mutex mutex_;
    ProgressState state_;
};

}  // namespace tessivar

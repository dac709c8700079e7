/*
 * Redraws a one-line status of the running job on standard error from a background thread, which
 * the constructor starts only when enabled; the run itself only updates the snapshot. Loop, Draw,
 * Clear and SetJobPosition all run under mutex_, so writes to the line never interleave. The
 * destructor stops and joins the thread before erasing the line.
 */
#include "cli/terminal_progress.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/run_estimate.h"
#include "engine/summary.h"

namespace tessivar::cli {
namespace {

constexpr std::chrono::milliseconds kInterval{200};

}  // namespace

TerminalProgress::TerminalProgress(const ProgressSnapshot& snapshot, bool enabled,
                                   const Clock& clock)
    : snapshot_(snapshot), clock_(clock) {
    if (enabled) {
        thread_ = std::thread([this] { Loop(); });
    }
}

TerminalProgress::~TerminalProgress() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Clear();
}

void TerminalProgress::Clear() {
    std::lock_guard lock(mutex_);
    if (lineShown_) {
        std::fputs("\r\033[K", stderr);
        lineShown_ = false;
    }
}

void TerminalProgress::SetJobPosition(std::size_t number, std::size_t count) {
    std::lock_guard lock(mutex_);
    jobNumber_ = number;
    jobCount_ = count;
}

void TerminalProgress::Loop() {
    std::unique_lock lock(mutex_);
    // wait_for returns true only once finished_ is set; each 200 ms timeout instead leads to a
    // draw, made with the mutex held.
    while (!wake_.wait_for(lock, kInterval, [this] { return finished_; })) {
        Draw();
    }
}

void TerminalProgress::Draw() {
    const ProgressState state = snapshot_.Read();
    // An unchanged Version means nothing new to show, so the line is not rewritten.
    if (!state.Running || state.Version == drawnVersion_) {
        return;
    }
    drawnVersion_ = state.Version;
    const RunStats& stats = state.Stats;
    std::string line = "\r\033[K";
    // A single job shows no "[n/m]" prefix.
    if (jobCount_ > 1) {
        line += "[" + std::to_string(jobNumber_) + "/" + std::to_string(jobCount_) + "] ";
    }
    line +=
        state.JobName + "：" + RunEstimateText(EstimateRun(state, clock_.Now()), stats.BytesCopied);
    if (stats.FilesFailed > 0) {
        line += "，失敗 " + GroupedNumber(stats.FilesFailed) + " 個";
    }
    if (state.TotalBytes > 0 && state.BytesDone < state.TotalBytes) {
        line += "，複製中 " + SizeText(state.BytesDone, SizeTextMode::Plain) + " / " +
                SizeText(state.TotalBytes, SizeTextMode::Plain);
    }
    std::fputs(line.c_str(), stderr);
    lineShown_ = true;
}

}  // namespace tessivar::cli

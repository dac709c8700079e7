// Shows a run on a terminal: a progress line on standard error (when it is a terminal)
// and each job's summary block on standard output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/run_observer.h"

namespace tessivar::cli {

class TerminalObserver final : public RunObserver {
public:
    explicit TerminalObserver(bool showProgress) : showProgress_(showProgress) {}

    void OnJobStarted(const JobRecord& job) override;
    void OnFileDone(FileOutcome outcome, std::string_view sourceFolder,
                    std::string_view destinationFolder, std::string_view name) override;
    void OnCopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum, std::int64_t bytesDone,
                        std::int64_t totalBytes) override;
    void OnJobEnded(const JobRecord& job, const LogRow& row,
                    const std::string& summaryBlock) override;

    // Some file of some job failed.
    bool AnyFailed() const { return anyFailed_; }

private:
    void ShowProgress(bool force);
    void ClearProgress();

    bool showProgress_;
    bool anyFailed_ = false;
    std::string jobName_;
    std::int64_t filesDone_ = 0;
    std::int64_t filesFailed_ = 0;
    std::int64_t copyDone_ = 0;
    std::int64_t copyTotal_ = 0;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace tessivar::cli

// Whether a job's latest backup needs the user's eye: files that failed, or a stop. The
// run-log list is where the outcome of every run is kept, also across restarts, so the
// mark is read from its rows.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/log_index.h"

namespace tessivar::app {

struct LastRunMark {
    std::int64_t Failed = 0;
    bool Stopped = false;

    // The tool tip of the job's row: how many files failed, or that the run was stopped.
    QString ToolTip() const;
    // The tool tip of the run's own row in the log list.
    QString RunToolTip() const;
};

// The mark of one run of the log list, read from what its row holds (its failed count and
// its state): files that failed, or a stop; nothing for a run that went through.
std::optional<LastRunMark> RunMarkOf(const LogRow& row);

// The mark of the job's latest backup among the rows (oldest first); nothing when that
// backup was complete or the job has no backup row. Restores say nothing of the backup.
std::optional<LastRunMark> LastRunMarkFor(const std::vector<LogRow>& rows,
                                          const std::string& jobName);

}  // namespace tessivar::app

/*
 * Derives the warning mark of a job's last run from the rows of the run log: how many files failed
 * and whether the run was stopped. LastRunMarkFor walks the rows from the newest back and uses the
 * first finished or stopped backup of that job. RunMarkOf turns one row into a mark only when
 * there is something to warn about. The two tooltip methods word that mark, one for the window and
 * one for a single run.
 */
#include "app/main_window/last_run_mark.h"

#include <charconv>

namespace tessivar::app {

namespace {

constexpr const char* kBackupDone = "備份完成";
constexpr const char* kBackupStopped = "備份中斷";
constexpr const char* kRestoreStopped = "還原中斷";

// A grouped count such as "1,234"; 0 when the text is no count.
std::int64_t GroupedCount(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c != ',') {
            digits += c;
        }
    }
    std::int64_t value = 0;
    // Example: "1,234" loses its comma and parses to 1234; "12a" leaves ptr short of the end and
    // gives 0, as do an empty text and a count beyond int64.
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size() ? value : 0;
}

}  // namespace

QString LastRunMark::ToolTip() const {
    if (Stopped && Failed > 0) {
        return QStringLiteral("上次備份已中斷，有 %1 個檔案備份失敗").arg(Failed);
    }
    if (Stopped) {
        return QStringLiteral("上次備份已中斷");
    }
    return QStringLiteral("上次備份有 %1 個檔案備份失敗").arg(Failed);
}

QString LastRunMark::RunToolTip() const {
    if (Stopped && Failed > 0) {
        return QStringLiteral("已中斷，有 %1 個檔案失敗").arg(Failed);
    }
    if (Stopped) {
        return QStringLiteral("已中斷");
    }
    return QStringLiteral("有 %1 個檔案失敗").arg(Failed);
}

std::optional<LastRunMark> RunMarkOf(const LogRow& row) {
    LastRunMark mark;
    mark.Failed = GroupedCount(row.FilesFailed);
    mark.Stopped = row.Status == kBackupStopped || row.Status == kRestoreStopped;
    if (mark.Failed > 0 || mark.Stopped) {
        return mark;
    }
    return std::nullopt;
}

std::optional<LastRunMark> LastRunMarkFor(const std::vector<LogRow>& rows,
                                          const std::string& jobName) {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const std::string& status = row->Status;
        // Rows of other jobs and other statuses are skipped; only the newest matching row counts,
        // so a clean latest backup gives no mark even after an earlier failure.
        if (row->JobName != jobName || (status != kBackupDone && status != kBackupStopped)) {
            continue;
        }
        return RunMarkOf(*row);
    }
    return std::nullopt;
}

}  // namespace tessivar::app

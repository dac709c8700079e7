/*
 * Builds desktop notices. One is for a backup that ran with failed files, titled by who started it
 * and pointing at the run's log. The other is for a job waiting for its disk.
 */
#include "app/runs/run_notice.h"

#include "log/log_index.h"

namespace tessivar::app {

std::optional<RunNotice> NoticeForRun(const RunResult& result, bool startedByScheduler) {
    // No notice for a run that did not happen, for a restore, or for zero failed files.
    if (!result.Ran || result.Kind != RunKind::Backup || result.Stats.FilesFailed <= 0) {
        return std::nullopt;
    }
    RunNotice notice;
    notice.Title = startedByScheduler ? QStringLiteral("Tessivar：排程備份失敗")
                                      : QStringLiteral("Tessivar：備份失敗");
    notice.Text = QStringLiteral("備份專案「%1」有 %2 個檔案備份失敗，按一下開啟備份日誌。")
                      .arg(QString::fromStdString(result.Job.Name))
                      .arg(result.Stats.FilesFailed);
    notice.LogFile = result.Row.LogFile;
    return notice;
}

RunNotice NoticeForDiskWait(const QString& jobName, const QString& folder) {
    RunNotice notice;
    notice.Title = QStringLiteral("Tessivar：等待備份磁碟");
    // %1 takes the folder and %2 the job's name.
    notice.Text = QStringLiteral("插上「%1」所在的磁碟後，就會開始備份「%2」").arg(folder, jobName);
    return notice;
}

}  // namespace tessivar::app

// What a verification shows of itself: a log line for every difference and the summary
// block, in the style of a run's.
#pragma once

#include <string>
#include <string_view>

#include "engine/backup_verify.h"
#include "log/run_log.h"

namespace tessivar {

// The name a verification log starts with, before the minute: it never shares a run's file.
inline constexpr std::string_view kVerifyLogPrefix = "驗證";
// The label of the line that names the backup a verification compared.
inline constexpr std::string_view kVerifyBackupFolderLabel = "驗證備份資料夾　　：";

namespace verify_text {
inline constexpr std::string_view kMissing = ": 驗證檔案 (缺少)：";
inline constexpr std::string_view kExtra = ": 驗證檔案 (多出)：";
inline constexpr std::string_view kDiffering = ": 驗證檔案 (不同)：";
inline constexpr std::string_view kUnreadable = ": 驗證檔案 (無法讀取)：";
inline constexpr std::string_view kFolderMissing = ": 驗證資料夾 (缺少)：";
inline constexpr std::string_view kFolderExtra = ": 驗證資料夾 (多出)：";
inline constexpr std::string_view kFolderUnreadable = ": 驗證資料夾 (無法讀取)：";
}  // namespace verify_text

// Writes a line into the log for every item that is not identical: the source's path for a
// missing or differing item (with the kind of difference), the backup's for an extra one,
// the path that could not be read for an unreadable one.
class VerifyLog final : public VerifySink {
public:
    explicit VerifyLog(RunLog& log) : log_(log) {}
    void OnItem(const VerifyItem& item) override;

private:
    RunLog& log_;
};

// "備份與來源相同", "備份與來源不同", "部分項目無法讀取" or "驗證中斷".
std::string_view VerifyStatusText(const VerifyResult& result);

// The block of the summary, lines joined by CR LF.
std::string VerifySummaryBlock(std::string_view jobName, const VerifyResult& result);

// Writes the summary into the log, framed as a run's summary is.
void WriteVerifySummary(std::string_view jobName, const VerifyResult& result, RunLog& log);

}  // namespace tessivar

/*
 * Turns a verification's results into log text. VerifyLog::OnItem writes one action line per item
 * that is not identical, picking a file or folder label and the path of the side where the item
 * can be found, and DifferenceText adds the kind of difference for a differing item.
 * VerifySummaryBlock builds the summary lines from the result's verdict, counts and times, and
 * WriteVerifySummary frames that block with the source and backup folders in the log.
 */
#include "engine/verify_report.h"

#include "engine/summary.h"
#include "platform/date_text.h"

namespace tessivar {
namespace {

// The suffix written after a differing item's path. None gives an empty suffix, so nothing is
// appended.
std::string_view DifferenceText(VerifyDifference difference) {
    switch (difference) {
        case VerifyDifference::None:
            return {};
        case VerifyDifference::Kind:
            return " (類型不同)";
        case VerifyDifference::Size:
            return " (大小不同)";
        case VerifyDifference::Time:
            return " (時間不同)";
        case VerifyDifference::Content:
            return " (內容不同)";
        case VerifyDifference::LinkTarget:
            return " (連結目標不同)";
        case VerifyDifference::Attributes:
            return " (延伸屬性不同)";
    }
    // Every listed enumerator returns inside the switch, so this is reached only for a value
    // outside them, which gets no suffix.
    return {};
}

}  // namespace

void VerifyLog::OnItem(const VerifyItem& item) {
    switch (item.Outcome) {
        // Identical items leave no trace in the log; only their count shows, in the summary.
        case VerifyOutcome::Identical:
            break;
        case VerifyOutcome::Missing:
            // A missing item exists only in the source, so the source path is the one logged.
            log_.AddAction(item.Folder ? verify_text::kFolderMissing : verify_text::kMissing,
                           item.SourcePath);
            break;
        case VerifyOutcome::Extra:
            // An extra item exists only in the backup, so the backup path is logged.
            log_.AddAction(item.Folder ? verify_text::kFolderExtra : verify_text::kExtra,
                           item.BackupPath);
            break;
        case VerifyOutcome::Differing:
            // One label serves files and folders here; the kind of difference goes in as the third
            // argument.
            log_.AddAction(verify_text::kDiffering, item.SourcePath,
                           DifferenceText(item.Difference));
            break;
        case VerifyOutcome::Unreadable:
            log_.AddAction(item.Folder ? verify_text::kFolderUnreadable : verify_text::kUnreadable,
                           item.UnreadablePath());
            break;
    }
}

std::string_view VerifyStatusText(const VerifyResult& result) {
    switch (result.Verdict()) {
        case VerifyResult::Status::Match:
            return "備份與來源相同";
        case VerifyResult::Status::Differ:
            return "備份與來源不同";
        case VerifyResult::Status::Unreadable:
            return "部分項目無法讀取";
        case VerifyResult::Status::Cancelled:
            return "驗證中斷";
    }
    return {};
}

std::string VerifySummaryBlock(std::string_view jobName, const VerifyResult& result) {
    const VerifyCounts& c = result.Counts;
    // The method line depends on ContentCompared, so the summary tells whether contents were read
    // or only sizes and times.
    return JoinSummaryLines({
        {"驗證專案名稱　　　：", std::string(jobName)},
        {"驗證開始時間　　　：", LongDateTimeText(result.Start)},
        {"驗證方式　　　　　：",
         result.ContentCompared ? "比對檔案大小、時間與內容" : "比對檔案大小與時間"},
        {"驗證結果　　　　　：", std::string(VerifyStatusText(result))},
        {"比對檔案總計　　　：", GroupedNumber(c.FilesCompared)},
        {"相同檔案總計　　　：", GroupedNumber(c.Identical)},
        {"缺少檔案總計　　　：", GroupedNumber(c.Missing)},
        {"多出檔案總計　　　：", GroupedNumber(c.Extra)},
        {"不同檔案總計　　　：", GroupedNumber(c.Differing)},
        {"無法讀取總計　　　：", GroupedNumber(c.Unreadable)},
        {"執行驗證所花費時間：", ElapsedText(result.Start, result.End)},
    });
}

void WriteVerifySummary(std::string_view jobName, const VerifyResult& result, RunLog& log) {
    WriteSummaryFrame(log, result.SourceFolder, kVerifyBackupFolderLabel, result.BackupFolder,
                      VerifySummaryBlock(jobName, result));
}

}  // namespace tessivar

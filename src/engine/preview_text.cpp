/*
 * Builds the texts a preview shows. PreviewItemLine joins what becomes of an item
 * (PreviewItemText, which gives the copy reason for copy outcomes) to the path it concerns
 * (PreviewItemSubject) with a full-width colon. The totals are SummaryLine pairs whose labels are
 * padded with full-width spaces to one width, so the colons line up the way the run summary's do.
 */
#include "engine/preview_text.h"

#include "engine/summary.h"

namespace tessivar {

std::string_view CopyReasonText(CopyReason reason) {
    switch (reason) {
        case CopyReason::None:
            // A copy outcome whose reason is None therefore has an empty text, and its line starts
            // with the colon.
            return {};
        case CopyReason::Always:
            return "完整備份";
        case CopyReason::New:
            return "新檔案";
        case CopyReason::TimeDiffers:
            return "時間不同";
        case CopyReason::SizeDiffers:
            return "大小不同";
        case CopyReason::Newer:
            return "較新";
    }
    return {};
}

bool PreviewListsItem(const ItemReport& item) {
    // Only Unchanged is left out of a preview's list; failures, skips and removals are all listed.
    return item.Outcome != ItemOutcome::Unchanged;
}

std::string_view PreviewItemText(const ItemReport& item) {
    switch (item.Outcome) {
        case ItemOutcome::Copied:
        case ItemOutcome::CopiedWithWarning:
        case ItemOutcome::WouldCopy:
            // Every copy outcome, including the preview-only WouldCopy, is described by why it is
            // copied rather than by the outcome.
            return CopyReasonText(item.Reason);
        case ItemOutcome::Unchanged:
            return "未變更";
        case ItemOutcome::Failed:
            return "無法備份";
        case ItemOutcome::SkippedSpecial:
            return "略過特殊檔案";
        case ItemOutcome::EntryUnreadable:
            return "無法讀取檔案";
        case ItemOutcome::FolderUnreadable:
            return "無法讀取資料夾";
        case ItemOutcome::FolderNotMade:
            return "無法建立資料夾";
        case ItemOutcome::Deleted:
        case ItemOutcome::WouldDelete:
            return "刪除";
        case ItemOutcome::Trashed:
        case ItemOutcome::WouldTrash:
            return "移到資源回收筒";
        case ItemOutcome::RemoveFailed:
            return "無法刪除";
        case ItemOutcome::SyncSkipped:
            return "不同步刪除";
        case ItemOutcome::FtpRefused:
            return "不支援 FTP 位址";
        case ItemOutcome::SubFolderSkipped:
            return "略過子目錄";
    }
    // Reached only for a value outside the listed outcomes.
    return {};
}

std::string PreviewItemSubject(const ItemReport& item) {
    // The source path is preferred, and the destination is used when the item has no source (a
    // removal). Detail is appended as it is, with no separator added.
    std::string subject = item.SourcePath.empty() ? item.DestinationPath : item.SourcePath;
    subject += item.Detail;
    return subject;
}

std::string PreviewItemLine(const ItemReport& item) {
    std::string line(PreviewItemText(item));
    line += "：";
    line += PreviewItemSubject(item);
    return line;
}

std::vector<SummaryLine> PreviewTotals(const RunStats& stats) {
    // All ten counts use thousands grouping, except the byte total, which SizeText shows in both
    // of its forms.
    return {
        {"來源檔案總計　　　：", GroupedNumber(stats.SourceFiles)},
        {"需要備份檔案總計　：", GroupedNumber(stats.FilesCopied)},
        {"備份已存在檔案總計：", GroupedNumber(stats.FilesUnchanged)},
        {"無法處理項目總計　：", GroupedNumber(stats.FilesFailed)},
        {"需要建立資料夾總計：", GroupedNumber(stats.FoldersTotal)},
        {"同步刪除檔案總計　：", GroupedNumber(stats.SyncFilesDeleted)},
        {"同步刪除資料夾總計：", GroupedNumber(stats.SyncFoldersDeleted)},
        {"資源回收筒檔案總計：", GroupedNumber(stats.FilesRecycled)},
        {"資源回收筒目錄總計：", GroupedNumber(stats.FoldersRecycled)},
        {"需要備份容量總計　：", SizeText(stats.BytesCopied, SizeTextMode::Both)},
    };
}

std::vector<SummaryLine> RestorePreviewTotals(const RunStats& stats) {
    // The same labels reworded for a restore, without the sync and trash counts.
    return {
        {"來源檔案總計　　　：", GroupedNumber(stats.SourceFiles)},
        {"需要還原檔案總計　：", GroupedNumber(stats.FilesCopied)},
        {"還原已存在檔案總計：", GroupedNumber(stats.FilesUnchanged)},
        {"無法處理項目總計　：", GroupedNumber(stats.FilesFailed)},
        {"需要建立資料夾總計：", GroupedNumber(stats.FoldersTotal)},
        {"需要還原容量總計　：", SizeText(stats.BytesCopied, SizeTextMode::Both)},
    };
}

}  // namespace tessivar

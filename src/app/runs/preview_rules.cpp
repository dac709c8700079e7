/*
 * Turns a finished preview into the dialog's text. Finish replaces the rows with one row per
 * listed item, plus an overflow row when items were left out. It also replaces the totals with the
 * backup folder followed by the summary lines. StatusText and Title read the stored state, and
 * until Finish, running_ keeps the status at the running text.
 */
#include "app/runs/preview_rules.h"

#include "app/job_editor/folder_picker_rules.h"
#include "engine/preview_text.h"
#include "engine/summary.h"

namespace tessivar::app {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sets each row's Failure flag: errors, a skipped sync and a refused ftp item are failures, while
// done, unchanged, skipped special and would-be actions are not.
bool IsFailure(ItemOutcome outcome) {
    switch (outcome) {
        case ItemOutcome::Failed:
        case ItemOutcome::EntryUnreadable:
        case ItemOutcome::FolderUnreadable:
        case ItemOutcome::FolderNotMade:
        case ItemOutcome::RemoveFailed:
        case ItemOutcome::SyncSkipped:
        case ItemOutcome::FtpRefused:
            return true;
        case ItemOutcome::Copied:
        case ItemOutcome::CopiedWithWarning:
        case ItemOutcome::Unchanged:
        case ItemOutcome::SkippedSpecial:
        case ItemOutcome::Deleted:
        case ItemOutcome::Trashed:
        case ItemOutcome::WouldCopy:
        case ItemOutcome::WouldDelete:
        case ItemOutcome::WouldTrash:
        case ItemOutcome::SubFolderSkipped:
            return false;
    }
    // Reached only for a value outside the listed outcomes, which then counts as no failure.
    return false;
}

}  // namespace

QString PreviewRules::Title() const {
    return QStringLiteral("預覽備份「") + jobName_ + QStringLiteral("」");
}

QStringList PreviewRules::ColumnCaptions() {
    return {QStringLiteral("動作"), QStringLiteral("項目")};
}

QString PreviewRules::StatusText() const {
    if (running_) {
        return QString::fromUtf8(kPreviewRunning);
    }
    // A stopped preview reports only that, as its counts cover just part of the tree.
    if (result_.Stopped) {
        return QStringLiteral("預覽已停止，清單並不完整");
    }
    const RunStats& stats = result_.Stats;
    // Sync deletions and recycled items alike count as removals; for example, 2 files deleted and
    // 3 folders recycled show 5.
    const int removals = stats.SyncFilesDeleted + stats.SyncFoldersDeleted + stats.FilesRecycled +
                         stats.FoldersRecycled;
    return QStringLiteral("預覽完成：需要備份 %1 個檔案，同步刪除 %2 個項目，%3 個項目無法處理")
        .arg(stats.FilesCopied)
        .arg(removals)
        .arg(stats.FilesFailed);
}

void PreviewRules::Finish(const std::vector<ItemReport>& items, const PreviewResult& result,
                          std::size_t notListed) {
    running_ = false;
    result_ = result;
    rows_.clear();
    for (const ItemReport& item : items) {
        if (PreviewListsItem(item)) {
            // A name that is not UTF-8 shows its odd bytes as visible escapes.
            rows_.push_back(
                Row{Text(PreviewItemText(item)),
                    QString::fromStdString(FolderNameForDisplay(PreviewItemSubject(item))),
                    IsFailure(item.Outcome)});
        }
    }
    // The overflow row carries notListed with grouped digits and is never a failure; with
    // notListed at 0 no such row is added.
    if (notListed > 0) {
        rows_.push_back(Row{
            QStringLiteral("……"),
            QStringLiteral("另有 %1 個項目未列出；quillmere-cli run --dry-run "
                           "會列出全部")
                .arg(QString::fromStdString(GroupedNumber(static_cast<std::int64_t>(notListed)))),
            false});
    }
    // Totals are rebuilt on each Finish, so a second call replaces them rather than appending.
    totals_.clear();
    totals_.push_back(Total{QStringLiteral("目標存放資料夾　　："),
                            QString::fromStdString(FolderNameForDisplay(result.BackupFolder))});
    for (const SummaryLine& line : PreviewTotals(result.Stats)) {
        totals_.push_back(Total{Text(line.Label), QString::fromStdString(line.Value)});
    }
}

}  // namespace tessivar::app

// The one place where an item's outcome becomes what the run shows of it: the counters,
// the run log's line, the progress labels of the snapshot and the report to the caller's
// sink. The walk and the sync pass decide; the reporter records. A preview has no run log:
// it counts and reports, and writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/item_outcome.h"
#include "engine/progress_snapshot.h"
#include "engine/run_stats.h"
#include "log/run_log.h"

namespace tessivar {

// The log literals of the walk and the sync pass.
namespace walk_text {
inline constexpr std::string_view kUnchanged = ": 比對檔案 (成功)：";
inline constexpr std::string_view kCopyFailed = ": 備份檔案 (失敗)：";
inline constexpr std::string_view kCopyFailedTrailer = " 可能正在使用中...";
inline constexpr std::string_view kCopied = ": 備份檔案 (成功)：";
inline constexpr std::string_view kFolderUnreadable = ": 讀取資料夾 (失敗)：";
inline constexpr std::string_view kEntryUnreadable = ": 讀取檔案 (失敗)：";
inline constexpr std::string_view kFolderNotMade = ": 建立資料夾 (失敗)：";
inline constexpr std::string_view kSpecialSkipped = ": 略過特殊檔案：";
inline constexpr std::string_view kRestoreFailed = ": 還原檔案 (失敗)：";
inline constexpr std::string_view kRestored = ": 還原檔案 (成功)：";
inline constexpr std::string_view kFolderCopied = ": 備份資料夾 (成功)：";
inline constexpr std::string_view kFolderRestored = ": 還原資料夾 (成功)：";
inline constexpr std::string_view kFtpRefused = ": 不支援 FTP 位址 (失敗)：";
inline constexpr std::string_view kDestinationUnavailable = ": 備份目的地無法使用 (失敗)：";
inline constexpr std::string_view kRestoreTargetUnavailable = ": 還原目的地無法使用 (失敗)：";
inline constexpr std::string_view kRestoreSourceUnavailable = ": 還原來源無法使用 (失敗)：";
// A file a restore replaced where the trash would not take it: kept under this name.
inline constexpr std::string_view kKeptBeforeRestore = ": 保留還原前的檔案 (成功)：";
// After a copy's path: the source changed while it was copied.
inline constexpr std::string_view kChangedWhileCopied = " (複製時檔案正在變更)";
inline constexpr std::string_view kFlushFailed = ": 寫入磁碟 (失敗)：";
inline constexpr std::string_view kFlushFailedTrailer = " 複製的檔案未能確實寫入磁碟，可能並不完整";
// A new version copies the files it would have shared with the earlier one.
inline constexpr std::string_view kLinksUnsupported =
    ": 目的地不支援硬連結，未變更的檔案已改為複製";
inline constexpr std::string_view kLinkLimit =
    ": 檔案的硬連結數已達目的地檔案系統的上限，這類未變更的檔案已改為複製：";
inline constexpr std::string_view kVersionNotNamed = ": 備份版本無法命名 (失敗)：";
inline constexpr std::string_view kVersionNotRecorded = ": 備份版本的紀錄無法寫入 (失敗)：";
inline constexpr std::string_view kSubFoldersSkipped = ": 略過子目錄：";
inline constexpr std::string_view kSubFoldersCount = " 個子目錄未備份";
inline constexpr std::string_view kSubFoldersOff = " (未勾選「備份子目錄的所有檔案與目錄」)";
// Why, after the destination's path.
inline constexpr std::string_view kMountPoint = " 掛載點 ";
inline constexpr std::string_view kNothingMounted =
    " 目前沒有掛載任何磁碟 (隨身碟或磁碟可能沒有接上)，所以沒有寫入任何檔案";
inline constexpr std::string_view kBackupMissing =
    " 找不到這個備份資料夾 (可能尚未備份過，或備份已被移走)，所以沒有還原任何檔案";
inline constexpr std::string_view kItemMissing = " 這個備份中沒有這個項目，所以沒有還原任何檔案";
inline constexpr std::string_view kBackupNotMounted =
    " 目前沒有掛載任何磁碟 (隨身碟或磁碟可能沒有接上)，所以沒有還原任何檔案";
inline constexpr std::string_view kDestinationGone =
    " 目的地在執行中消失了 (磁碟可能已被拔除或連線已中斷)，此工作已停止";
}  // namespace walk_text

namespace sync_text {
inline constexpr std::string_view kRecycled = ": 移到資源回收筒 (成功)：";
inline constexpr std::string_view kRecycleFailed = ": 移到資源回收筒 (失敗)：";
inline constexpr std::string_view kFileDeleted = ": 刪除檔案 (成功)：";
inline constexpr std::string_view kFileNotDeleted = ": 刪除檔案 (失敗)：";
inline constexpr std::string_view kFolderDeleted = ": 刪除目錄 (成功)：";
inline constexpr std::string_view kFolderNotDeleted = ": 刪除目錄 (失敗)：";
inline constexpr std::string_view kFileInUse = " 請確認此檔案是否正在使用中...";
inline constexpr std::string_view kFolderInUse = " 請確認此資料夾是否正在使用中...";
inline constexpr std::string_view kSkipped = ": 同步刪除 (略過)：";
// Why a sync removed nothing: the reasons that follow the folder in the skipped line.
inline constexpr std::string_view kSourceEmpty =
    " 來源資料夾是空的，但備份資料夾不是：來源可能尚未連接，所以不刪除任何項目";
inline constexpr std::string_view kDestinationRoot =
    " 備份資料夾就是目標資料夾本身，所以不刪除任何項目";
inline constexpr std::string_view kDestinationUnreadable =
    " 無法開啟或讀取備份資料夾，所以其中不再需要的項目都沒有刪除";
}  // namespace sync_text

class RunReporter {
public:
    // log: nullptr for a preview.
    RunReporter(RunStats& stats, RunLog* log, ProgressSnapshot* progress, ItemSink* sink,
                bool restore)
        : stats_(stats),
          log_(log),
          progress_(progress),
          sink_(sink),
          unchangedSink_(sink != nullptr && sink->TakesUnchanged() ? sink : nullptr),
          restore_(restore) {}

    // A file the walk took: Copied, CopiedWithWarning, Unchanged, Failed, EntryUnreadable,
    // SkippedSpecial or WouldCopy. sourcePath is what the log names. notKept: what a
    // CopiedWithWarning copy did not keep (NotKept bits).
    void File(ItemOutcome outcome, std::string_view sourcePath, std::string_view destinationPath,
              int error = 0, std::int64_t bytes = 0, CopyReason reason = CopyReason::None,
              unsigned notKept = 0);
    // A folder the walk could not read (FolderUnreadable) or make (FolderNotMade).
    void Folder(ItemOutcome outcome, std::string_view path, int error);
    // A folder whose copy did not take all of its source's attributes (NotKept bits): its
    // line names what, and the run still succeeds (CopiedWithWarning, counted nowhere).
    void FolderNotKept(std::string_view sourcePath, std::string_view destinationPath,
                       unsigned notKept);
    // A sync removal (Deleted, Trashed, RemoveFailed, WouldDelete or WouldTrash; recycle:
    // into the trash). Only the
    // items the pass meets directly are logged and shown, logItem naming them (a file's
    // name, a folder's path); what goes with a removed folder is counted only.
    // detail: why the item could not be removed, in the trash's words; the line then gives
    // it in place of the general "in use" hint.
    void Removal(ItemOutcome outcome, bool recycle, bool folder, std::string_view path,
                 std::string_view logItem, bool logged, int error = 0,
                 std::string_view detail = {});
    // A sync that removed nothing in the folder: one failure and the reason.
    void SyncSkipped(std::string_view folder, std::string_view reason);
    // An ftp address as source or destination: one failure, nothing touched.
    void FtpRefused(std::string_view path);
    // The destination cannot take the run: one line naming it and why. Before the walk
    // (nothing mounted where it lies) that is one failure. During the walk (the disk went
    // away) the file whose failure showed it, and every copy still waiting, are counted
    // failed without a line each, so the summary still adds up.
    void DestinationUnavailable(std::string_view path, std::string_view reason,
                                bool beforeWalk = false);
    // A restore whose backup folder cannot be read from (missing, or on a disk that is not
    // plugged in): one failure and one line naming it; nothing is read or written.
    void BackupUnavailable(std::string_view path, std::string_view reason);
    // A line of its own: the literal, the path (which may be empty) and what follows it.
    void Note(std::string_view literal, std::string_view path, std::string_view trailing = {}) {
        Log(literal, path, trailing);
    }
    // A file a restore replaced, kept beside its restored version under this path.
    void KeptBeforeRestore(std::string_view keptPath);
    // The one line of a run that could not reach its folders; empty otherwise.
    const std::string& UnavailableLine() const { return unavailableLine_; }
    // The destination could not take the run, before or during the walk.
    bool DestinationLost() const { return destinationLost_; }
    // The sub-folders of the source that a job without sub-folders leaves out (their paths,
    // each ending in "/"): each is reported, and the log says once how many and why.
    void SubFoldersLeftOut(const std::vector<std::string>& paths);
    // The final flush of the file system that holds the folder failed: one failure and one
    // line, as what was copied there may not be on the disk.
    void FlushFailed(std::string_view folder, int error);

    void CopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum, std::int64_t bytesDone,
                      std::int64_t totalBytes);
    void FreeSpace(const std::string& caption);
    // The asterisk beep: the caller plays it when the run is over.
    void Beep() { ++beeps_; }
    int Beeps() const { return beeps_; }
    // True once an ftp address was refused (FtpRefused).
    bool RefusedFtp() const { return ftpRefused_; }
    // Counters changed outside the reporter (a folder made): the snapshot follows.
    void StatsChanged();

    bool Restore() const { return restore_; }

private:
    void Labels(std::string_view sourceLabel, std::string_view sourcePath,
                std::string_view destinationLabel, std::string_view destinationPath);
    void Send(ItemOutcome outcome, bool folder, std::string_view sourcePath,
              std::string_view destinationPath, int error, std::int64_t bytes,
              CopyReason reason = CopyReason::None, std::string_view detail = {});
    void Log(std::string_view literal, std::string_view path, std::string_view trailing = {});

    RunStats& stats_;
    RunLog* log_;
    ProgressSnapshot* progress_;
    ItemSink* sink_;
    ItemSink* unchangedSink_;  // the sink, when it takes Unchanged files
    bool restore_;
    bool quietFailures_ = false;
    bool destinationLost_ = false;
    int beeps_ = 0;
    bool ftpRefused_ = false;
    std::string unavailableLine_;
};

}  // namespace tessivar

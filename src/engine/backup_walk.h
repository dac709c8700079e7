// One job's walk of its source tree: make each destination folder, take the files the
// filter takes, compare them with their copies, copy what the mode asks for, and count
// and log every file.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_observer.h"
#include "engine/run_stats.h"
#include "engine/sync_deletion.h"
#include "engine/tree_scanner.h"
#include "jobs/job_record.h"
#include "log/run_log.h"
#include "platform/file_copy.h"

namespace tessivar {

// The log literals of the walk.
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
}  // namespace walk_text

// What a restore does differently from a backup on the same walk.
struct WalkRules {
    int CompareFlags = 0;
    bool TakeEveryFile = false;  // no file-type filter
    bool CountWarnings = true;   // a copy that ends with a warning has a counter of its own
    bool Restore = false;        // the restore's texts

    static WalkRules ForBackup(const JobRecord& job) { return WalkRules{job.CompareFlags}; }
    // restoreMode: 0 every file, 1 compare sizes, 2 compare times.
    static WalkRules ForRestore(int restoreMode) {
        static constexpr int kFlags[] = {0, kCompareSize, kCompareTime};
        return WalkRules{kFlags[restoreMode >= 0 && restoreMode <= 2 ? restoreMode : 0], true,
                         false, true};
    }
};

struct WalkServices {
    RunLog& Log;
    RunObserver& Observer;
    const StopFlag& Stop;
    // Waits before a source that could not be opened is tried again; false when stopped.
    std::function<bool()> RetryWait;
    // Free space shown at most this often while files are copied.
    std::chrono::milliseconds FreeSpaceInterval{500};
    // The path whose volume the free-space caption describes, and that volume's size.
    std::string FreeSpacePath;
    std::int64_t DestinationTotal = 0;
};

class BackupWalk {
public:
    BackupWalk(const JobRecord& job, RunStats& stats, WalkServices services, WalkRules rules);
    ~BackupWalk();
    BackupWalk(const BackupWalk&) = delete;
    BackupWalk& operator=(const BackupWalk&) = delete;

    // Walks sourceRoot into destinationRoot (both are given a trailing "/").
    void WalkFolder(const std::string& sourceRoot, const std::string& destinationRoot);

private:
    struct Frame;
    class Progress;

    bool EnsureFolderTree(const FolderBatch& batch);
    void FinishFrame();
    void BackupFolderFiles(const FolderBatch& batch);
    void BackupOneFile(const FolderBatch& batch, const ListedEntry& entry);
    // Counts, logs (the file in sourcePath_) and reports one copy.
    void CountCopy(const CopyResult& result, std::string_view sourceFolder,
                   std::string_view destinationFolder, std::string_view name);
    void ApplyDeferredFailures(std::vector<DeferredFailure> failures);
    void RefreshFreeSpace(bool force);
    void OrderFiles(const FolderListing& listing);

    const JobRecord& job_;
    RunStats& stats_;
    WalkServices services_;
    WalkRules rules_;
    SyncDeletion sync_;
    FileCopier copier_;
    std::vector<std::string_view> masks_;
    bool takesEverything_ = false;
    std::string destinationRoot_;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::size_t, std::size_t>> order_;  // (mask, entry)
    std::string sourcePath_;                                  // reused for every file
    std::string destinationPath_;                             // reused for every copy
    std::string lastCaption_;
    std::chrono::steady_clock::time_point lastFreeSpace_{};
    std::unique_ptr<Progress> progress_;
};

}  // namespace tessivar

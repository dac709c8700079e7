// One job's walk of its source tree: make each destination folder, take the files the
// filter takes, compare them with their copies, copy what the mode asks for, and give
// every item its outcome.
//
// A preview walks the same way and takes the same decisions, but changes nothing: it opens
// the destination folders that exist and makes none, copies nothing and removes nothing,
// and reports what a run would do (WouldCopy, WouldDelete, WouldTrash). A folder that does
// not exist yet holds nothing: everything below it is new.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_filter.h"
#include "engine/restore_mode.h"
#include "engine/run_reporter.h"
#include "engine/run_stats.h"
#include "engine/sync_deletion.h"
#include "engine/tree_scanner.h"
#include "jobs/job_record.h"
#include "platform/fault_plan.h"
#include "platform/file_copy.h"
#include "platform/mount_points.h"

namespace tessivar {

// What a restore or a preview does differently from a backup on the same walk.
struct WalkRules {
    int CompareFlags = 0;
    bool TakeEveryFile = false;  // no file-type filter
    bool Preview = false;        // decide and report only: nothing is written
    // A restore: a file it replaces goes to the trash first (or, where the trash refuses
    // it, is kept beside under another name), and so does what its sync pass removes.
    bool SetAsideReplaced = false;
    // Only files the destination lacks are copied; every existing one stays as it is.
    bool OnlyMissing = false;

    static WalkRules ForBackup(const JobRecord& job) { return WalkRules{job.CompareFlags}; }
    static WalkRules ForPreview(const JobRecord& job) {
        return WalkRules{job.CompareFlags, false, true};
    }
    static WalkRules ForRestore(RestoreMode mode) {
        WalkRules rules{0, true, false, true};
        switch (mode) {
            case RestoreMode::Full:
                break;
            case RestoreMode::Size:
                rules.CompareFlags = kCompareSize;
                break;
            case RestoreMode::Time:
                rules.CompareFlags = kCompareTime;
                break;
            case RestoreMode::Missing:
                rules.OnlyMissing = true;
                break;
        }
        return rules;
    }
};

// A new version of a job that keeps versions: the earlier version whose unchanged files it
// shares, and what the walk tells about them.
struct VersionLinks {
    std::string Base;      // the earlier version's folder, with a trailing "/"
    int CompareFlags = 0;  // the comparison that finds a file unchanged against it
    // Files that failed to copy and were taken from the base instead, relative to the
    // version's folder (filled by the walk).
    std::vector<std::string> Stale;
};

struct WalkServices {
    RunReporter& Reporter;
    const StopFlag& Stop;
    RunLog* Log;  // nullptr in a preview
    // Waits before a source that could not be opened is tried again; false when stopped.
    std::function<bool()> RetryWait;
    // Free space shown at most this often while files are copied.
    std::chrono::milliseconds FreeSpaceInterval{500};
    // The path whose volume the free-space caption describes, and that volume's size.
    std::string FreeSpacePath;
    std::int64_t DestinationTotal = 0;
    // The destination as the template gives it, without the source's folder name: a sync
    // never removes anything in this folder itself.
    std::string DestinationTemplateRoot;
    const FaultPlan* Faults = nullptr;
    // Where mounted file systems and fstab are read; nullptr: the system's.
    const MountTables* Mounts = nullptr;
    // A new version with an earlier one to share files with; nullptr otherwise.
    VersionLinks* Version = nullptr;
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

    // Makes (or opens) the batch's destination folder. A folder that cannot be made or
    // opened still gets a frame, without a descriptor: its files are failures, and its
    // sub-folders are tried by path.
    void EnsureFolderTree(const FolderBatch& batch);
    // Makes one destination folder: below parentFd, or by path when parentFd is AT_FDCWD.
    // 0, or the errno.
    int MakeFolder(int parentFd, const char* name, const std::string& path);
    void FinishFrame();
    void BackupFolderFiles(const FolderBatch& batch);
    void BackupOneFile(const FolderBatch& batch, const ListedEntry& entry);
    // A restore: moves the destination's current file out of the way of its restored
    // version (destinationPath_): into the trash, or beside itself where the trash refuses
    // it. False, with the file untouched and counted failed, when neither could be done.
    bool SetAsideCurrent(const SharedFd& folder, const char* name);
    void CountCopy(const CopyResult& result, CopyReason reason);
    // A new version: the file becomes a second name of the base version's copy when the
    // comparison finds that copy unchanged. False when it is not, or the link failed.
    bool LinkFromBase(const Frame& frame, const char* name, const EntryStat& source);
    // 0, or why the link failed; a file system that makes no links is told once.
    int LinkBaseFile(const Frame& frame, const char* name);
    // A resumed version's copy that is the base version's file counts as shared.
    void CountIfShared(const Frame& frame, const char* name, const EntryStat& copy);
    // After a failed copy: the base version's copy takes its place, marked stale.
    void TakeStaleFromBase(const Frame& frame, const char* name);
    void ReportPlaced(std::vector<DeferredCopy> placed);
    void RefreshFreeSpace(bool force);
    // After a failure with this errno: whether the destination went away during the run
    // (its file system gone or disconnected, or its root now on another one). The first
    // time, the walk ends with one line that says so.
    bool DestinationGone(int error);
    void OrderFiles(const FolderListing& listing);
    // A job without sub-folders: says which of the source's sub-folders it leaves out.
    void ReportSubFoldersLeftOut(const FolderBatch& root);
    // Decides, at the source root, whether a sync may remove anything in this run.
    void CheckSyncAllowed(const FolderBatch& root, const Frame& frame);

    const JobRecord& job_;
    RunStats& stats_;
    WalkServices services_;
    RunReporter& reporter_;
    WalkRules rules_;
    FileFilter filter_;
    SyncDeletion sync_;
    FileCopier copier_;
    bool syncAllowed_ = true;
    bool linksUnsupported_ = false;  // said once; no further link is tried
    bool linkLimitSaid_ = false;
    std::string destinationRoot_;
    FolderIdentity destinationIdentity_;
    bool destinationGone_ = false;
    // Levels of the destination root made before the walk, and why the first one that
    // could not be made failed (0: none failed).
    bool rootLevelsMade_ = false;
    int rootLevelError_ = 0;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::size_t, std::size_t>> order_;  // (mask, entry)
    // Why each copy that waits for the copier's flush is made, in the copier's order.
    std::vector<CopyReason> deferredReasons_;
    std::string sourcePath_;       // reused for every file
    std::string destinationPath_;  // reused for every file
    std::string lastCaption_;
    std::chrono::steady_clock::time_point lastFreeSpace_{};
    std::unique_ptr<Progress> progress_;
};

}  // namespace tessivar

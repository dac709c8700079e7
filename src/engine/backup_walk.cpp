#include "engine/backup_walk.h"

#include <algorithm>
#include <cerrno>

#include "engine/compare.h"
#include "engine/summary.h"
#include "platform/mask_match.h"
#include "platform/path_rules.h"
#include "platform/volume_info.h"

namespace tessivar {

struct BackupWalk::Frame {
    int Depth = 0;
    SharedFd Destination;
    std::string DestinationPath;
    bool SetMode = false;
    mode_t Mode = 0;
    bool SetOwner = false;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

// Hands the copy's progress to the observer and keeps the log flushed during long copies.
class BackupWalk::Progress final : public CopyProgress {
public:
    Progress(RunObserver& observer, RunLog& log) : observer_(observer), log_(log) {}
    void OnCopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum, std::int64_t bytesDone,
                        std::int64_t totalBytes) override {
        observer_.OnCopyProgress(blocksDone, blockMaximum, bytesDone, totalBytes);
        log_.MaybeFlush();
    }

private:
    RunObserver& observer_;
    RunLog& log_;
};

BackupWalk::BackupWalk(const JobRecord& job, RunStats& stats, WalkServices services,
                       WalkRules rules)
    : job_(job),
      stats_(stats),
      services_(std::move(services)),
      rules_(rules),
      sync_(job.RecycleDeleted, stats, services_.Log, services_.Observer, services_.Stop),
      copier_(services_.Stop, services_.RetryWait),
      progress_(std::make_unique<Progress>(services_.Observer, services_.Log)) {}

BackupWalk::~BackupWalk() = default;

void BackupWalk::WalkFolder(const std::string& sourceRoot, const std::string& destinationRoot) {
    const std::string source = AddBackslash(sourceRoot);
    destinationRoot_ = AddBackslash(destinationRoot);
    masks_ = SplitMaskList(job_.Filter);
    takesEverything_ =
        rules_.TakeEveryFile || (!job_.ExcludeFilter && masks_.size() == 1 && masks_[0] == "*.*");

    // A destination inside the source tree must be seen by the listing as the walk creates
    // it, so the listing then keeps pace with the walk instead of running ahead.
    const bool destinationInsideSource = destinationRoot_.compare(0, source.size(), source) == 0;
    {
        TreeScanner scanner(source, destinationRoot_, job_.SubFolders, services_.Stop,
                            destinationInsideSource ? TreeScanner::Mode::OnConsumerThread
                                                    : TreeScanner::Mode::Background);
        int skipBelow = -1;
        while (std::unique_ptr<FolderBatch> batch = scanner.Next()) {
            while (!frames_.empty() && frames_.back().Depth >= batch->Depth) {
                FinishFrame();
            }
            if (skipBelow >= 0) {
                if (batch->Depth > skipBelow) {
                    continue;
                }
                skipBelow = -1;
            }
            if (services_.Stop.load(std::memory_order_relaxed)) {
                break;
            }
            if (batch->InsideDestinationRoot) {
                services_.Observer.OnBeep();
                continue;
            }
            if (!EnsureFolderTree(*batch)) {
                skipBelow = batch->Depth;
                continue;
            }
            if (job_.SyncMode) {
                const Frame& frame = frames_.back();
                sync_.SyncDeleteEntries(*batch, frame.Destination->Get(), frame.DestinationPath,
                                        batch->Depth == 0
                                            ? std::string_view(FileCopier::kStagingFolderName)
                                            : std::string_view());
                if (services_.Stop.load(std::memory_order_relaxed)) {
                    break;
                }
            }
            BackupFolderFiles(*batch);
        }
    }
    ApplyDeferredFailures(copier_.Finish());
    while (!frames_.empty()) {
        FinishFrame();
    }
    services_.Log.MaybeFlush();
}

bool BackupWalk::EnsureFolderTree(const FolderBatch& batch) {
    Frame frame;
    frame.Depth = batch.Depth;
    int fd = -1;
    if (batch.Depth == 0) {
        frame.DestinationPath = destinationRoot_;
        // Make each missing level of the destination root.
        for (std::size_t slash = destinationRoot_.find('/', 1); slash != std::string::npos;
             slash = destinationRoot_.find('/', slash + 1)) {
            const std::string level = destinationRoot_.substr(0, slash);
            if (MakeFolderLevel(level) == 0) {
                ++stats_.FoldersTotal;
            }
        }
        fd = OpenFolderPath(destinationRoot_);
    } else {
        const Frame& parent = frames_.back();
        frame.DestinationPath = parent.DestinationPath + batch.Name + "/";
        const int parentFd = parent.Destination->Get();
        fd = OpenFolderAt(parentFd, batch.Name.c_str());
        if (fd == -ENOENT && MakeFolderAt(parentFd, batch.Name.c_str(), 0700) == 0) {
            ++stats_.FoldersTotal;
            fd = OpenFolderAt(parentFd, batch.Name.c_str());
        }
    }
    if (fd < 0) {
        ++stats_.FilesFailed;
        services_.Log.AddAction(walk_text::kFolderNotMade, frame.DestinationPath);
        return false;
    }
    frame.Destination = std::make_shared<const UniqueFd>(fd);

    // The copy takes the source folder's permissions once its contents are written; until
    // then the walk needs to write into it. Only what differs is changed.
    EntryStat current;
    const bool haveCurrent = StatOpen(fd, current) == 0;
    const mode_t currentMode = haveCurrent ? current.Mode & 07777 : 0;
    const bool root = RunningAsRoot();
    if (haveCurrent && !root && (currentMode & 0700) != 0700) {
        SetFolderMode(fd, currentMode | 0700);
        frame.SetMode = true;
        frame.Mode = currentMode;
    }
    if (batch.HasStat) {
        const mode_t wanted = batch.FolderStat.Mode & 07777;
        frame.SetMode = frame.SetMode || !haveCurrent || wanted != currentMode;
        frame.Mode = wanted;
        frame.SetOwner = root && (!haveCurrent || current.Uid != batch.FolderStat.Uid ||
                                  current.Gid != batch.FolderStat.Gid);
        frame.Uid = batch.FolderStat.Uid;
        frame.Gid = batch.FolderStat.Gid;
    }
    frames_.push_back(std::move(frame));
    if (batch.Depth == 0) {
        copier_.UseDestinationRoot(frames_.back().Destination);
    }
    return true;
}

void BackupWalk::FinishFrame() {
    Frame& frame = frames_.back();
    if (frame.SetMode && (frame.Mode & 0300) != 0300 && copier_.HasDeferred()) {
        // Renames into a folder need its write permission: finish them first.
        ApplyDeferredFailures(copier_.Flush());
    }
    if (frame.SetOwner) {
        SetFolderOwner(frame.Destination->Get(), frame.Uid, frame.Gid);
    }
    if (frame.SetMode) {
        SetFolderMode(frame.Destination->Get(), frame.Mode);
    }
    frames_.pop_back();
}

void BackupWalk::OrderFiles(const FolderListing& listing) {
    order_.clear();
    for (std::size_t i = 0; i < listing.Entries.size(); ++i) {
        const ListedEntry& entry = listing.Entries[i];
        if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder) {
            continue;
        }
        const std::string_view name = listing.Name(entry);
        if (takesEverything_) {
            order_.emplace_back(0, i);
        } else if (job_.ExcludeFilter) {
            if (!ApiTextMatch(name, job_.Filter)) {
                order_.emplace_back(0, i);
            }
        } else {
            // Mask by mask, as the find layer lists them; a name that several masks match
            // is taken once, for the first of them.
            for (std::size_t m = 0; m < masks_.size(); ++m) {
                if (MatchesFindMask(name, masks_[m])) {
                    order_.emplace_back(m, i);
                    break;
                }
            }
        }
    }
    if (masks_.size() > 1 && !job_.ExcludeFilter && !takesEverything_) {
        std::stable_sort(order_.begin(), order_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
}

void BackupWalk::BackupFolderFiles(const FolderBatch& batch) {
    if (batch.FolderError != 0 || !batch.Folder) {
        // A folder that cannot be read is a failure, never an empty folder.
        ++stats_.FilesFailed;
        services_.Log.AddAction(walk_text::kFolderUnreadable, batch.SourcePath);
        return;
    }
    OrderFiles(batch.Listing);
    for (const auto& [mask, index] : order_) {
        if (services_.Stop.load(std::memory_order_relaxed)) {
            return;
        }
        BackupOneFile(batch, batch.Listing.Entries[index]);
        if (copier_.ShouldFlush()) {
            ApplyDeferredFailures(copier_.Flush());
        }
    }
}

void BackupWalk::BackupOneFile(const FolderBatch& batch, const ListedEntry& entry) {
    const Frame& frame = frames_.back();
    const std::string_view name = batch.Listing.Name(entry);
    const char* nameZ = batch.Listing.NameZ(entry);
    sourcePath_.assign(batch.SourcePath).append(name);

    if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::Special) {
        // FIFOs, sockets and devices are never opened.
        services_.Log.AddAction(walk_text::kSpecialSkipped, sourcePath_);
        return;
    }
    ++stats_.SourceFiles;
    if (entry.StatError != 0) {
        ++stats_.FilesFailed;
        services_.Log.AddAction(walk_text::kEntryUnreadable, sourcePath_);
        services_.Observer.OnFileDone(FileOutcome::Failed, batch.SourcePath, frame.DestinationPath,
                                      name);
        return;
    }

    EntryStat destination;
    bool haveDestination = false;
    if (rules_.CompareFlags != 0) {
        haveDestination = StatAt(frame.Destination->Get(), nameZ, destination) == 0;
    }
    if (IsUpToDate(entry.Stat, haveDestination ? &destination : nullptr, rules_.CompareFlags)) {
        services_.Log.AddAction(walk_text::kUnchanged, sourcePath_);
        ++stats_.FilesUnchanged;
        services_.Observer.OnFileDone(FileOutcome::Unchanged, batch.SourcePath,
                                      frame.DestinationPath, name);
        return;
    }

    RefreshFreeSpace(false);
    destinationPath_.assign(frame.DestinationPath).append(name);
    const bool replacing = haveDestination && destination.Kind != EntryKind::Folder;
    const CopyResult result =
        copier_.CopyFileChunked(batch.Folder->Get(), nameZ, entry.Stat, frame.Destination, nameZ,
                                replacing, sourcePath_, destinationPath_, *progress_);
    CountCopy(result, batch.SourcePath, frame.DestinationPath, name);
}

void BackupWalk::CountCopy(const CopyResult& result, std::string_view sourceFolder,
                           std::string_view destinationFolder, std::string_view name) {
    if (result.Stopped) {
        // Not copied, and not a failure: the run was stopped.
        return;
    }
    if (result.Failed) {
        ++stats_.FilesFailed;
        services_.Log.AddAction(rules_.Restore ? walk_text::kRestoreFailed : walk_text::kCopyFailed,
                                sourcePath_, walk_text::kCopyFailedTrailer);
        services_.Observer.OnFileDone(
            rules_.Restore ? FileOutcome::RestoreFailed : FileOutcome::Failed, sourceFolder,
            destinationFolder, name);
    } else if (result.Warning) {
        stats_.FilesCopiedWithWarning += rules_.CountWarnings ? 1 : 0;
    } else {
        ++stats_.FilesCopied;
        stats_.BytesCopied += result.Bytes;
        services_.Log.AddAction(rules_.Restore ? walk_text::kRestored : walk_text::kCopied,
                                sourcePath_);
        services_.Observer.OnFileDone(rules_.Restore ? FileOutcome::Restored : FileOutcome::Copied,
                                      sourceFolder, destinationFolder, name);
    }
    RefreshFreeSpace(false);
}

void BackupWalk::ApplyDeferredFailures(std::vector<DeferredFailure> failures) {
    for (const DeferredFailure& failure : failures) {
        if (failure.Warning) {
            stats_.FilesCopiedWithWarning -= rules_.CountWarnings ? 1 : 0;
        } else {
            --stats_.FilesCopied;
            stats_.BytesCopied -= failure.Bytes;
        }
        ++stats_.FilesFailed;
        services_.Log.AddAction(rules_.Restore ? walk_text::kRestoreFailed : walk_text::kCopyFailed,
                                failure.SourcePath, walk_text::kCopyFailedTrailer);
        services_.Observer.OnFileDone(
            rules_.Restore ? FileOutcome::RestoreFailed : FileOutcome::Failed, failure.SourcePath,
            failure.DestinationPath, std::string_view());
    }
}

void BackupWalk::RefreshFreeSpace(bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastFreeSpace_ < services_.FreeSpaceInterval) {
        return;
    }
    lastFreeSpace_ = now;
    std::string caption =
        FreeSpaceCaption(GetDiskSpace(services_.FreeSpacePath, 3), services_.DestinationTotal);
    if (caption != lastCaption_) {
        lastCaption_ = std::move(caption);
        services_.Observer.OnFreeSpaceCaption(lastCaption_);
    }
}

}  // namespace tessivar

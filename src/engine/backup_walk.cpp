#include "engine/backup_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>

#include "engine/compare.h"
#include "engine/set_aside_current.h"
#include "engine/summary.h"
#include "platform/disk_space.h"
#include "platform/extended_attributes.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace tessivar {
namespace {

// The path with every link, "." and ".." resolved and a trailing "/"; empty when it cannot
// be resolved.
std::string CanonicalFolder(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return {};
    }
    return AddBackslash(resolved);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool RemovedAnything(const RunStats& before, const RunStats& after) {
    return after.SyncFilesDeleted != before.SyncFilesDeleted ||
           after.SyncFoldersDeleted != before.SyncFoldersDeleted ||
           after.FilesRecycled != before.FilesRecycled ||
           after.FoldersRecycled != before.FoldersRecycled;
}

}  // namespace

struct BackupWalk::Frame {
    int Depth = 0;
    SharedFd Destination;  // empty when the folder could not be made or opened
    int Error = ENOENT;    // why it could not be made or opened
    std::string DestinationPath;
    SharedFd Source;  // a run: the source folder, whose attributes the copy takes at the end
    SharedFd Base;    // a new version: the base version's folder here, when it has one
    std::string SourcePath;
    // A preview: the folder does not exist yet (a run would make it).
    bool Missing = false;
    // A preview: the names the sync pass would remove from the folder, sorted.
    std::vector<std::string> WouldRemove;
    bool SetMode = false;
    mode_t Mode = 0;
    bool SetOwner = false;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

// Hands the copy's progress to the snapshot and keeps the log flushed during long copies.
class BackupWalk::Progress final : public CopyProgress {
public:
    Progress(RunReporter& reporter, RunLog* log) : reporter_(reporter), log_(log) {}
    void OnCopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum, std::int64_t bytesDone,
                        std::int64_t totalBytes) override {
        reporter_.CopyProgress(blocksDone, blockMaximum, bytesDone, totalBytes);
        if (log_ != nullptr) {
            log_->MaybeFlush();
        }
    }

private:
    RunReporter& reporter_;
    RunLog* log_;
};

namespace {

bool Holds(const std::vector<std::string>& sortedNames, std::string_view name) {
    return !sortedNames.empty() &&
           std::binary_search(sortedNames.begin(), sortedNames.end(), name, std::less<>());
}

}  // namespace

BackupWalk::BackupWalk(const JobRecord& job, RunStats& stats, WalkServices services,
                       WalkRules rules)
    : job_(job),
      stats_(stats),
      services_(std::move(services)),
      reporter_(services_.Reporter),
      rules_(rules),
      filter_(job, rules.TakeEveryFile),
      // A restore's sync pass removes from the job's source folder: never for good.
      sync_(job.RecycleDeleted || rules.SetAsideReplaced, rules.Preview, reporter_, services_.Stop,
            services_.Faults),
      copier_(services_.Stop, services_.RetryWait, services_.Faults),
      progress_(std::make_unique<Progress>(reporter_, services_.Log)) {}

BackupWalk::~BackupWalk() = default;

void BackupWalk::WalkFolder(const std::string& sourceRoot, const std::string& destinationRoot) {
    const std::string source = AddBackslash(sourceRoot);
    destinationRoot_ = AddBackslash(destinationRoot);

    // The destination root is made first, so that the walk knows it by identity as well as
    // by name: a source reached through a link, "." or ".." must not walk into its backup.
    // A preview counts the levels a run would make.
    for (std::size_t slash = destinationRoot_.find('/', 1); slash != std::string::npos;
         slash = destinationRoot_.find('/', slash + 1)) {
        const std::string level = destinationRoot_.substr(0, slash);
        if (rules_.Preview) {
            stats_.FoldersTotal += FolderExists(level) ? 0 : 1;
            continue;
        }
        const int error = MakeFolder(AT_FDCWD, level.c_str(), level);
        if (error == 0) {
            ++stats_.FoldersTotal;
            rootLevelsMade_ = true;
        } else if (error != EEXIST && rootLevelError_ == 0) {
            // The levels below this one fail for want of it: this one says why.
            rootLevelError_ = error;
        }
    }
    const FolderIdentity destination = IdentityOfPath(destinationRoot_);
    destinationIdentity_ = destination;
    const std::string canonicalSource = CanonicalFolder(source);
    const std::string canonicalDestination = CanonicalFolder(destinationRoot_);
    if (StartsWith(canonicalSource, canonicalDestination)) {
        // The source lies inside its own backup.
        reporter_.Beep();
        return;
    }
    // A destination inside the source tree must be seen by the listing as the walk creates
    // it, so the listing then keeps pace with the walk instead of running ahead.
    const bool destinationInsideSource =
        StartsWith(destinationRoot_, source) || StartsWith(canonicalDestination, canonicalSource);
    {
        TreeScanner scanner(
            TreeScanner::Options{source, destinationRoot_, destination, job_.SubFolders,
                                 destinationInsideSource ? TreeScanner::Mode::OnConsumerThread
                                                         : TreeScanner::Mode::Background,
                                 services_.Faults},
            services_.Stop);
        int skipBelow = -1;
        while (std::unique_ptr<FolderBatch> batch = scanner.Next()) {
            for (const ListingFailure& failure : scanner.TakeListingFailures()) {
                reporter_.Folder(ItemOutcome::FolderUnreadable, failure.Path, failure.Error);
            }
            while (!frames_.empty() && frames_.back().Depth >= batch->Depth) {
                FinishFrame();
            }
            if (skipBelow >= 0) {
                if (batch->Depth > skipBelow) {
                    continue;
                }
                skipBelow = -1;
            }
            if (services_.Stop.load(std::memory_order_relaxed) || destinationGone_) {
                break;
            }
            if (batch->InsideDestinationRoot) {
                reporter_.Beep();
                skipBelow = batch->Depth;
                continue;
            }
            EnsureFolderTree(*batch);
            Frame& frame = frames_.back();
            if (job_.SyncMode && frame.Destination) {
                if (batch->Depth == 0) {
                    CheckSyncAllowed(*batch, frame);
                }
                if (syncAllowed_) {
                    const RunStats before = stats_;
                    sync_.SyncDeleteEntries(*batch, frame.Destination->Get(), frame.DestinationPath,
                                            batch->Depth == 0
                                                ? std::string_view(FileCopier::kStagingFolderName)
                                                : std::string_view());
                    if (rules_.Preview) {
                        frame.WouldRemove = sync_.WouldRemove();
                        std::sort(frame.WouldRemove.begin(), frame.WouldRemove.end());
                    } else if (RemovedAnything(before, stats_)) {
                        copier_.NoteWritten(frame.Destination, frame.DestinationPath);
                    }
                }
                if (services_.Stop.load(std::memory_order_relaxed)) {
                    break;
                }
            }
            if (batch->Depth == 0 && !job_.SubFolders) {
                ReportSubFoldersLeftOut(*batch);
            }
            BackupFolderFiles(*batch);
        }
        for (const ListingFailure& failure : scanner.TakeListingFailures()) {
            reporter_.Folder(ItemOutcome::FolderUnreadable, failure.Path, failure.Error);
        }
    }
    ReportPlaced(copier_.Finish());
    while (!frames_.empty()) {
        FinishFrame();
    }
    // Done means on the disk: before the run reports its end, what it wrote is flushed. A
    // destination that went away has said so already.
    for (const FlushFailure& failure : copier_.FlushWritten()) {
        if (!destinationGone_) {
            reporter_.FlushFailed(failure.Folder, failure.Error);
        }
    }
    if (services_.Log != nullptr) {
        services_.Log->MaybeFlush();
    }
}

int BackupWalk::MakeFolder(int parentFd, const char* name, const std::string& path) {
    if (const int injected = InjectedFault(services_.Faults, FaultPoint::MakeFolder, path)) {
        return injected;
    }
    return parentFd == AT_FDCWD ? MakeFolderLevel(path) : MakeFolderAt(parentFd, name, 0700);
}

void BackupWalk::ReportSubFoldersLeftOut(const FolderBatch& root) {
    if (!root.Folder || root.FolderError != 0) {
        return;
    }
    std::vector<std::string> paths;
    for (const ListedEntry& entry : root.Listing.Entries) {
        // A link to a folder is no folder here; the backup inside its own source is no
        // sub-folder the user left out.
        if (entry.StatError != 0 || entry.Stat.Kind != EntryKind::Folder ||
            (destinationIdentity_.Known && entry.Stat.Device == destinationIdentity_.Device &&
             entry.Stat.Inode == destinationIdentity_.Inode)) {
            continue;
        }
        std::string path = root.SourcePath + std::string(root.Listing.Name(entry)) + "/";
        if (!StartsWith(destinationRoot_, path)) {
            paths.push_back(std::move(path));
        }
    }
    reporter_.SubFoldersLeftOut(paths);
}

void BackupWalk::CheckSyncAllowed(const FolderBatch& root, const Frame& frame) {
    const FolderIdentity templateRoot = IdentityOfPath(services_.DestinationTemplateRoot);
    if (!services_.DestinationTemplateRoot.empty() && templateRoot.Known &&
        templateRoot == IdentityOf(frame.Destination->Get())) {
        reporter_.SyncSkipped(frame.DestinationPath, sync_text::kDestinationRoot);
        syncAllowed_ = false;
        return;
    }
    if (sync_.SourceLooksAbsent(root, frame.Destination->Get(), frame.DestinationPath,
                                FileCopier::kStagingFolderName)) {
        syncAllowed_ = false;
    }
}

void BackupWalk::EnsureFolderTree(const FolderBatch& batch) {
    Frame frame;
    frame.Depth = batch.Depth;
    int fd = -ENOENT;
    bool made = false;
    if (services_.Version != nullptr && !rules_.Preview) {
        const int baseFd = batch.Depth == 0 ? OpenFolderPath(services_.Version->Base)
                           : frames_.back().Base
                               ? OpenFolderAt(frames_.back().Base->Get(), batch.Name.c_str())
                               : -ENOENT;
        if (baseFd >= 0) {
            frame.Base = std::make_shared<const UniqueFd>(baseFd);
        }
    }
    if (batch.Depth == 0) {
        frame.DestinationPath = destinationRoot_;
        fd = OpenFolderPath(destinationRoot_);
        if (fd == -ENOENT && rootLevelError_ != 0) {
            // Why it is not there: the reason its making failed.
            fd = -rootLevelError_;
        }
        made = rootLevelsMade_;
    } else {
        const Frame& parent = frames_.back();
        frame.DestinationPath = parent.DestinationPath + batch.Name + "/";
        const bool preview = rules_.Preview;
        if (parent.Missing || Holds(parent.WouldRemove, batch.Name)) {
            // A preview: nothing is there, or the sync pass would have removed what is.
        } else if (parent.Destination) {
            const int parentFd = parent.Destination->Get();
            fd = OpenFolderAt(parentFd, batch.Name.c_str());
            if (fd == -ENOENT && !preview) {
                const int error = MakeFolder(parentFd, batch.Name.c_str(), frame.DestinationPath);
                made = error == 0;
                fd = error == 0 || error == EEXIST ? OpenFolderAt(parentFd, batch.Name.c_str())
                                                   : -error;
            }
        } else {
            // The parent could not be opened; its sub-folders may still be reachable.
            fd = OpenFolderPath(frame.DestinationPath);
            if (fd == -ENOENT && !preview) {
                const int error =
                    MakeFolder(AT_FDCWD, frame.DestinationPath.c_str(), frame.DestinationPath);
                made = error == 0;
                fd = error == 0 || error == EEXIST ? OpenFolderPath(frame.DestinationPath) : -error;
            }
            if (fd == -ENOENT && !preview) {
                // Its parent is missing: the parent's reason is this folder's too.
                fd = -parent.Error;
            }
        }
    }
    if (made && batch.Depth > 0) {
        ++stats_.FoldersTotal;  // the root's levels were counted as they were made
    }
    if (const int injected =
            InjectedFault(services_.Faults, FaultPoint::Open, frame.DestinationPath);
        injected != 0 && fd >= 0) {
        UniqueFd discard(fd);
        fd = -injected;
    }
    if (rules_.Preview && fd == -ENOENT) {
        // A run makes it here (the root before the walk, where the preview counted it).
        frame.Missing = true;
        stats_.FoldersTotal += batch.Depth == 0 ? 0 : 1;
        frames_.push_back(std::move(frame));
        return;
    }
    if (fd < 0) {
        if (!rules_.Preview && DestinationGone(-fd)) {
            frames_.push_back(std::move(frame));
            return;
        }
        frame.Error = -fd;
        reporter_.Folder(ItemOutcome::FolderNotMade, frame.DestinationPath, -fd);
        frames_.push_back(std::move(frame));
        return;
    }
    frame.Destination = std::make_shared<const UniqueFd>(fd);
    if (made && !rules_.Preview) {
        copier_.NoteWritten(frame.Destination, frame.DestinationPath);
    }
    if (rules_.Preview) {
        // Read only: no permissions to change, no temporary folder.
        frames_.push_back(std::move(frame));
        return;
    }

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
    frame.Source = batch.Folder;
    frame.SourcePath = batch.SourcePath;
    frames_.push_back(std::move(frame));
    if (batch.Depth == 0) {
        copier_.UseDestinationRoot(frames_.back().Destination, destinationRoot_);
    }
}

void BackupWalk::FinishFrame() {
    Frame& frame = frames_.back();
    if (frame.Destination) {
        if (frame.SetMode && (frame.Mode & 0300) != 0300 && copier_.HasDeferred()) {
            // Renames into a folder need its write permission: finish them first.
            ReportPlaced(copier_.Flush());
        }
        // Before the permission bits: a folder made read-only would refuse its tags.
        if (frame.Source && !destinationGone_ &&
            !KeepCarriedAttributes(frame.Source->Get(), frame.Destination->Get(),
                                   InjectedFault(services_.Faults, FaultPoint::SetAttributes,
                                                 frame.DestinationPath))) {
            reporter_.FolderNotKept(frame.SourcePath, frame.DestinationPath,
                                    kNotKeptExtendedAttributes);
        }
        if (frame.SetOwner) {
            SetFolderOwner(frame.Destination->Get(), frame.Uid, frame.Gid);
        }
        if (frame.SetMode) {
            SetFolderMode(frame.Destination->Get(), frame.Mode);
        }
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
        // Mask by mask, as the find layer lists them.
        const std::size_t mask = filter_.MaskOf(listing.Name(entry));
        if (mask != FileFilter::kNotTaken) {
            order_.emplace_back(mask, i);
        }
    }
    if (filter_.OrdersByMask()) {
        std::stable_sort(order_.begin(), order_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
}

void BackupWalk::BackupFolderFiles(const FolderBatch& batch) {
    if (batch.FolderError != 0 || !batch.Folder) {
        // A folder that cannot be read is a failure, never an empty folder.
        reporter_.Folder(ItemOutcome::FolderUnreadable, batch.SourcePath, batch.FolderError);
        return;
    }
    OrderFiles(batch.Listing);
    for (const auto& [mask, index] : order_) {
        if (services_.Stop.load(std::memory_order_relaxed) || destinationGone_) {
            return;
        }
        BackupOneFile(batch, batch.Listing.Entries[index]);
        if (copier_.ShouldFlush()) {
            ReportPlaced(copier_.Flush());
        }
    }
}

void BackupWalk::BackupOneFile(const FolderBatch& batch, const ListedEntry& entry) {
    const Frame& frame = frames_.back();
    const std::string_view name = batch.Listing.Name(entry);
    const char* nameZ = batch.Listing.NameZ(entry);
    sourcePath_.assign(batch.SourcePath).append(name);
    destinationPath_.assign(frame.DestinationPath).append(name);

    if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::Special) {
        // FIFOs, sockets and devices are never opened.
        reporter_.File(ItemOutcome::SkippedSpecial, sourcePath_, destinationPath_);
        return;
    }
    ++stats_.SourceFiles;
    if (entry.StatError != 0) {
        reporter_.File(ItemOutcome::EntryUnreadable, sourcePath_, destinationPath_,
                       entry.StatError);
        return;
    }
    if (!frame.Destination && !frame.Missing) {
        // Its folder could not be made or opened: the file cannot be copied, for the
        // folder's reason.
        reporter_.File(ItemOutcome::Failed, sourcePath_, destinationPath_, frame.Error);
        return;
    }

    EntryStat destination;
    bool haveDestination = false;
    // A new version links what is unchanged against its base: only a regular file.
    const bool linking = frame.Base && frame.Destination && entry.Stat.Kind == EntryKind::File;
    const bool needDestination =
        rules_.CompareFlags != 0 || rules_.SetAsideReplaced || rules_.OnlyMissing || linking;
    if (needDestination && frame.Destination && !Holds(frame.WouldRemove, name)) {
        haveDestination = StatAt(frame.Destination->Get(), nameZ, destination) == 0;
    }
    const CopyReason reason =
        rules_.OnlyMissing ? (haveDestination ? CopyReason::None : CopyReason::New)
                           : ReasonToCopy(entry.Stat, haveDestination ? &destination : nullptr,
                                          rules_.CompareFlags);
    if (linking && !haveDestination && LinkFromBase(frame, nameZ, entry.Stat)) {
        return;
    }
    if (reason == CopyReason::None) {
        if (linking) {
            CountIfShared(frame, nameZ, destination);
        }
        reporter_.File(ItemOutcome::Unchanged, sourcePath_, destinationPath_);
        return;
    }
    if (rules_.Preview) {
        reporter_.File(ItemOutcome::WouldCopy, sourcePath_, destinationPath_, 0, entry.Stat.Size,
                       reason);
        return;
    }

    RefreshFreeSpace(false);
    bool replacing = haveDestination && destination.Kind != EntryKind::Folder;
    if (replacing && rules_.SetAsideReplaced) {
        if (!SetAsideCurrent(frame.Destination, nameZ)) {
            return;
        }
        replacing = false;
    }
    const CopyResult result =
        copier_.CopyFileChunked(batch.Folder->Get(), nameZ, entry.Stat, frame.Destination, nameZ,
                                replacing, sourcePath_, destinationPath_, *progress_);
    CountCopy(result, reason);
    if (result.Failed && linking && !haveDestination && !destinationGone_) {
        TakeStaleFromBase(frame, nameZ);
    }
}

bool BackupWalk::LinkFromBase(const Frame& frame, const char* name, const EntryStat& source) {
    EntryStat base;
    if (StatAt(frame.Base->Get(), name, base) != 0 || base.Kind != EntryKind::File ||
        ReasonToCopy(source, &base, services_.Version->CompareFlags) != CopyReason::None ||
        LinkBaseFile(frame, name) != 0) {
        return false;
    }
    ++stats_.FilesShared;
    stats_.BytesShared += base.Size;
    reporter_.File(ItemOutcome::Unchanged, sourcePath_, destinationPath_);
    return true;
}

int BackupWalk::LinkBaseFile(const Frame& frame, const char* name) {
    if (linksUnsupported_) {
        return ENOTSUP;
    }
    int error = InjectedFault(services_.Faults, FaultPoint::Link, destinationPath_);
    if (error == 0) {
        error = LinkAt(frame.Base->Get(), name, frame.Destination->Get(), name);
    }
    if (error == 0) {
        copier_.NoteWritten(frame.Destination, frame.DestinationPath);
        return 0;
    }
    if (error == EMLINK) {
        // That file has as many names as its file system allows; others may still link.
        if (!linkLimitSaid_) {
            linkLimitSaid_ = true;
            reporter_.Note(walk_text::kLinkLimit, destinationPath_);
        }
    } else if (error == EXDEV || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP ||
               error == ENOSYS || error == EIO) {
        // EIO: how FUSE file systems that make no links answer (an rclone mount). Where the
        // disk itself failed, the copy made instead fails too and says so.
        linksUnsupported_ = true;
        reporter_.Note(walk_text::kLinksUnsupported, {});
    }
    return error;
}

void BackupWalk::CountIfShared(const Frame& frame, const char* name, const EntryStat& copy) {
    EntryStat base;
    if (StatAt(frame.Base->Get(), name, base) == 0 && base.Device == copy.Device &&
        base.Inode == copy.Inode) {
        ++stats_.FilesShared;
        stats_.BytesShared += base.Size;
    }
}

void BackupWalk::TakeStaleFromBase(const Frame& frame, const char* name) {
    EntryStat base;
    if (StatAt(frame.Base->Get(), name, base) == 0 && base.Kind == EntryKind::File &&
        LinkBaseFile(frame, name) == 0) {
        services_.Version->Stale.push_back(destinationPath_.substr(destinationRoot_.size()));
    }
}

bool BackupWalk::SetAsideCurrent(const SharedFd& folder, const char* name) {
    const std::string& folderPath = frames_.back().DestinationPath;
    if (!tessivar::SetAsideCurrent(reporter_, services_.Faults, folder->Get(), name, folderPath)) {
        return false;
    }
    copier_.NoteWritten(folder, folderPath);
    return true;
}

void BackupWalk::CountCopy(const CopyResult& result, CopyReason reason) {
    if (result.Stopped) {
        // Not copied, and not a failure: the run was stopped.
        return;
    }
    if (result.Failed) {
        DestinationGone(result.Error);
        reporter_.File(ItemOutcome::Failed, sourcePath_, destinationPath_, result.Error, 0, reason);
    } else if (result.Deferred) {
        // It replaces the old copy at the next flush; its outcome is known only then.
        deferredReasons_.push_back(reason);
    } else if (result.NotKept != 0) {
        reporter_.File(ItemOutcome::CopiedWithWarning, sourcePath_, destinationPath_, 0,
                       result.Bytes, reason, result.NotKept);
    } else {
        reporter_.File(ItemOutcome::Copied, sourcePath_, destinationPath_, 0, result.Bytes, reason);
    }
    RefreshFreeSpace(false);
}

void BackupWalk::ReportPlaced(std::vector<DeferredCopy> placed) {
    // The copier hands back every waiting copy, in the order they were deferred, so the
    // reasons kept for them line up and are all used.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const DeferredCopy& copy = placed[i];
        const CopyReason reason =
            i < deferredReasons_.size() ? deferredReasons_[i] : CopyReason::None;
        if (copy.Error != 0) {
            DestinationGone(copy.Error);
            reporter_.File(ItemOutcome::Failed, copy.SourcePath, copy.DestinationPath, copy.Error,
                           0, reason);
        } else {
            reporter_.File(copy.NotKept != 0 ? ItemOutcome::CopiedWithWarning : ItemOutcome::Copied,
                           copy.SourcePath, copy.DestinationPath, 0, copy.Bytes, reason,
                           copy.NotKept);
        }
    }
    deferredReasons_.clear();
}

bool BackupWalk::DestinationGone(int error) {
    if (destinationGone_) {
        return true;
    }
    if (!destinationIdentity_.Known) {
        // It was never there: the failures say why, one by one.
        return false;
    }
    // Asked only after a failure, so a run that fails nothing pays nothing for it.
    const FolderIdentity now = IdentityOfPath(destinationRoot_);
    bool gone = !now.Known || now != destinationIdentity_ || error == ENODEV || error == ENOTCONN ||
                error == ENXIO;
    if (!gone && error == EIO) {
        // A disk pulled out may still answer from the cache; a fresh open of its root
        // does not.
        const int fd = OpenFolderPath(destinationRoot_);
        gone = fd < 0;
        UniqueFd discard(fd >= 0 ? fd : -1);
    }
    if (gone) {
        destinationGone_ = true;
        reporter_.DestinationUnavailable(destinationRoot_, walk_text::kDestinationGone);
    }
    return gone;
}

void BackupWalk::RefreshFreeSpace(bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastFreeSpace_ < services_.FreeSpaceInterval) {
        return;
    }
    lastFreeSpace_ = now;
    std::string caption =
        FreeSpaceCaption(GetDiskSpace(services_.FreeSpacePath, DiskSpaceKind::AvailableBytes),
                         services_.DestinationTotal);
    if (caption != lastCaption_) {
        lastCaption_ = std::move(caption);
        reporter_.FreeSpace(lastCaption_);
    }
}

}  // namespace tessivar

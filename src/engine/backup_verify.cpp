/*
 * Compares a job's source tree with its backup, counting each outcome and passing every item to an
 * optional sink. VerifyBackup picks the newest backup folder, rejects ftp addresses outright and
 * otherwise runs a VerifyWalk. The walk takes source folders one at a time from a TreeScanner,
 * keeps a stack of BackupFrame holding the backup counterpart of each source folder on the current
 * path, and merges the two listings of each folder by name in byte order. Files are compared by
 * kind, size and time, and with the content option by bytes or link target; every result goes
 * through Report.
 */
#include "engine/backup_verify.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backup_location.h"
#include "engine/compare.h"
#include "engine/file_filter.h"
#include "engine/summary.h"
#include "engine/tree_scanner.h"
#include "platform/content_compare.h"
#include "platform/file_copy.h"
#include "platform/folder_scan.h"
#include "platform/path_rules.h"

namespace tessivar {
namespace {

// What the walk knows of the backup's counterpart of the current source folder.
enum class BackupState { Present, Missing, Unreadable };

// One frame per source folder on the current path from the root; Depth equals the batch's depth so
// finished frames can be popped when the scanner moves to a sibling or back up.
struct BackupFrame {
    int Depth = 0;
    BackupState State = BackupState::Present;
    UniqueFd Folder;   // open while Present
    std::string Path;  // ends in "/"
};

// An entry whose stat failed is neither a folder nor special, so the walk handles it as a file.
bool IsFolder(const ListedEntry& entry) {
    return entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder;
}

bool IsSpecial(const ListedEntry& entry) {
    return entry.StatError == 0 && entry.Stat.Kind == EntryKind::Special;
}

// The listing's entries in byte order of their names.
void SortByName(const FolderListing& listing, std::vector<std::uint32_t>& order) {
    // Indices are sorted instead of entries, so the listing itself is untouched and names are read
    // in place.
    order.resize(listing.Entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return listing.Name(listing.Entries[a]) < listing.Name(listing.Entries[b]);
    });
}

// An entry of a missing folder, or an entry that names no folder: no backup folder there.
bool MeansMissing(int error) {
    // These errors mean there is no backup folder under that name, as opposed to one that exists
    // but cannot be read; any other errno counts as unreadable.
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

class VerifyWalk {
public:
    // comparer_ is made only with the content option, and CompareContent is reached only then.
    VerifyWalk(const JobRecord& job, VerifyOptions options, const StopFlag& stop, VerifySink* sink,
               VerifyCounts& counts)
        : job_(job),
          options_(options),
          stop_(stop),
          sink_(sink),
          counts_(counts),
          filter_(job, false),
          comparer_(options.Content ? std::make_unique<ContentComparer>() : nullptr) {}

    // Both roots end in "/".
    void Walk(const std::string& sourceRoot, const std::string& backupRoot);
    bool Stopped() const { return stopped_; }

private:
    void EnterFolder(const FolderBatch& batch);
    void CompareFolder(const FolderBatch& batch);
    void SourceOnly(const FolderBatch& batch, const ListedEntry& entry);
    void BackupOnly(const FolderBatch& batch, const ListedEntry& entry);
    void Both(const FolderBatch& batch, const ListedEntry& source, const ListedEntry& backup);
    void CompareContent(const FolderBatch& batch, const ListedEntry& source, const char* name);
    void SetPaths(const FolderBatch& batch, std::string_view name);
    void Report(VerifyOutcome outcome, bool folder, std::string_view sourcePath,
                std::string_view backupPath, VerifyDifference difference = VerifyDifference::None,
                bool backupSide = false, int error = 0);

    const JobRecord& job_;
    VerifyOptions options_;
    const StopFlag& stop_;
    VerifySink* sink_;
    VerifyCounts& counts_;
    FileFilter filter_;
    std::unique_ptr<ContentComparer> comparer_;
    std::string backupRoot_;
    std::vector<BackupFrame> frames_;
    FolderListing backupListing_;  // the current folder's backup counterpart
    std::vector<std::uint32_t> sourceOrder_;
    std::vector<std::uint32_t> backupOrder_;
    std::string sourcePath_;  // reused for every item
    std::string backupPath_;
    std::string sourceLink_;
    std::string backupLink_;
    bool stopped_ = false;
};

void VerifyWalk::Walk(const std::string& sourceRoot, const std::string& backupRoot) {
    backupRoot_ = backupRoot;
    // A backup inside its own source is left out of the comparison, as a run leaves it out.
    TreeScanner scanner(
        TreeScanner::Options{sourceRoot, backupRoot, IdentityOfPath(backupRoot), job_.SubFolders,
                             TreeScanner::Mode::Background, options_.Faults},
        stop_);
    // Depth of a skipped folder; every later batch deeper than it lies inside that subtree and is
    // dropped until the scanner returns to that depth or above.
    int skipBelow = -1;
    while (std::unique_ptr<FolderBatch> batch = scanner.Next()) {
        // Frames at the batch's depth or deeper belong to finished folders; popping them leaves
        // the parent's frame on top. After a batch at depth 2, a batch at depth 1 pops frames of
        // depth 2 and 1, leaving the root's frame.
        while (!frames_.empty() && frames_.back().Depth >= batch->Depth) {
            frames_.pop_back();
        }
        if (skipBelow >= 0) {
            if (batch->Depth > skipBelow) {
                continue;
            }
            skipBelow = -1;
        }
        // The folder and all its contents are left out, and no frame is pushed for it.
        if (batch->InsideDestinationRoot) {
            skipBelow = batch->Depth;
            continue;
        }
        EnterFolder(*batch);
        CompareFolder(*batch);
        if (stopped_) {
            break;
        }
    }
    // The flag is read once more, so a stop that ended the scanner's batches counts as stopped
    // even when CompareFolder never saw it.
    stopped_ = stopped_ || stop_.load();
}

void VerifyWalk::EnterFolder(const FolderBatch& batch) {
    BackupFrame frame;
    frame.Depth = batch.Depth;
    // The backup path mirrors the source path: the parent frame's path plus this folder's name and
    // "/", so every frame Path ends in "/" like backupRoot_.
    frame.Path = batch.Depth == 0 ? backupRoot_ : frames_.back().Path + batch.Name + "/";
    if (batch.FolderError != 0 || !batch.Folder) {
        // Nothing of this source folder can be compared.
        Report(VerifyOutcome::Unreadable, true, batch.SourcePath, frame.Path,
               VerifyDifference::None, false, batch.FolderError);
        frame.State = BackupState::Unreadable;
        frames_.push_back(std::move(frame));
        return;
    }
    int fd = -ENOENT;
    if (batch.Depth == 0) {
        fd = OpenFolderPath(backupRoot_);
    } else if (const BackupFrame& parent = frames_.back(); parent.State == BackupState::Present) {
        fd = OpenFolderAt(parent.Folder.Get(), batch.Name.c_str());
    } else {
        // Reported with the parent; the files of a missing folder still count one by one.
        frame.State = parent.State;
        frames_.push_back(std::move(frame));
        return;
    }
    // A fault injected at the open replaces a successful open by that error; discard closes the
    // real descriptor.
    if (const int injected = InjectedFault(options_.Faults, FaultPoint::Open, frame.Path);
        injected != 0 && fd >= 0) {
        UniqueFd discard(fd);
        fd = -injected;
    }
    if (fd < 0) {
        // A missing folder is reported on the source side with no errno; any other open error is
        // an unreadable backup folder carrying its errno.
        const bool missing = MeansMissing(-fd);
        Report(missing ? VerifyOutcome::Missing : VerifyOutcome::Unreadable, true, batch.SourcePath,
               frame.Path, VerifyDifference::None, !missing, missing ? 0 : -fd);
        frame.State = missing ? BackupState::Missing : BackupState::Unreadable;
    } else {
        frame.Folder = UniqueFd(fd);
        int error = InjectedFault(options_.Faults, FaultPoint::List, frame.Path);
        if (error == 0) {
            // backupListing_ is shared across folders; CompareFolder reads it for this batch right
            // after EnterFolder returns.
            error = ListFolder(fd, backupListing_);
        }
        if (error != 0) {
            Report(VerifyOutcome::Unreadable, true, batch.SourcePath, frame.Path,
                   VerifyDifference::None, true, error);
            frame.State = BackupState::Unreadable;
            // The descriptor is closed since nothing will be read through it.
            frame.Folder.Reset();
        }
    }
    frames_.push_back(std::move(frame));
}

void VerifyWalk::CompareFolder(const FolderBatch& batch) {
    // An Unreadable frame was already reported in EnterFolder, so none of its entries are counted.
    const BackupState state = frames_.back().State;
    if (state == BackupState::Unreadable) {
        return;
    }
    const FolderListing& source = batch.Listing;
    SortByName(source, sourceOrder_);
    if (state == BackupState::Present) {
        SortByName(backupListing_, backupOrder_);
    } else {
        // An empty backup side sends every source entry to SourceOnly, where each file counts as
        // missing.
        backupOrder_.clear();
    }
    std::size_t i = 0;
    std::size_t j = 0;
    // Merge of the two sorted name lists: order below zero means the name is only in the source,
    // above zero only in the backup, zero both. With source [a, c] and backup [b, c]: a is source
    // only, b backup only, c both.
    while (i < sourceOrder_.size() || j < backupOrder_.size()) {
        // Checked before each entry, so a stop can end a folder part way through.
        if (stop_.load(std::memory_order_relaxed)) {
            stopped_ = true;
            return;
        }
        const ListedEntry* s = i < sourceOrder_.size() ? &source.Entries[sourceOrder_[i]] : nullptr;
        const ListedEntry* b =
            j < backupOrder_.size() ? &backupListing_.Entries[backupOrder_[j]] : nullptr;
        // When one side is exhausted the other side's entries are taken in turn until both are
        // done.
        const int order = s == nullptr   ? 1
                          : b == nullptr ? -1
                                         : source.Name(*s).compare(backupListing_.Name(*b));
        if (order < 0) {
            SourceOnly(batch, *s);
            ++i;
        } else if (order > 0) {
            BackupOnly(batch, *b);
            ++j;
        } else {
            Both(batch, *s, *b);
            ++i;
            ++j;
        }
    }
}

void VerifyWalk::SetPaths(const FolderBatch& batch, std::string_view name) {
    // The frame Path ends in "/", so the name is appended directly.
    sourcePath_.assign(batch.SourcePath).append(name);
    backupPath_.assign(frames_.back().Path).append(name);
}

void VerifyWalk::SourceOnly(const FolderBatch& batch, const ListedEntry& entry) {
    const std::string_view name = batch.Listing.Name(entry);
    // Folders are walked on their own; special entries are never backed up.
    if (IsFolder(entry) || IsSpecial(entry) || !filter_.Takes(name)) {
        return;
    }
    // FilesCompared counts every source file taken, including missing and unreadable ones.
    ++counts_.FilesCompared;
    SetPaths(batch, name);
    if (entry.StatError != 0) {
        Report(VerifyOutcome::Unreadable, false, sourcePath_, backupPath_, VerifyDifference::None,
               false, entry.StatError);
    } else {
        Report(VerifyOutcome::Missing, false, sourcePath_, backupPath_);
    }
}

void VerifyWalk::BackupOnly(const FolderBatch& batch, const ListedEntry& entry) {
    const std::string_view name = backupListing_.Name(entry);
    // An entry at the backup root named FileCopier::kStagingFolderName is never reported.
    if (batch.Depth == 0 && name == FileCopier::kStagingFolderName) {
        return;
    }
    const bool folder = IsFolder(entry);
    // An extra folder is reported only when the job takes subfolders, an extra file only when the
    // filter takes its name; an extra folder is reported once, since the scanner lists source
    // folders only.
    if (folder ? !job_.SubFolders : !filter_.Takes(name)) {
        return;
    }
    backupPath_.assign(frames_.back().Path).append(name);
    // The empty source path marks an item with nothing on the source side.
    Report(VerifyOutcome::Extra, folder, {}, backupPath_);
}

void VerifyWalk::Both(const FolderBatch& batch, const ListedEntry& source,
                      const ListedEntry& backup) {
    const std::string_view name = batch.Listing.Name(source);
    // A source folder is walked on its own: a backup entry of its name that is no folder
    // shows there as the folder missing.
    if (IsFolder(source) || IsSpecial(source) || !filter_.Takes(name)) {
        return;
    }
    ++counts_.FilesCompared;
    SetPaths(batch, name);
    if (source.StatError != 0 || backup.StatError != 0) {
        // When both stats failed, the source's error is the one reported.
        const bool backupSide = source.StatError == 0;
        Report(VerifyOutcome::Unreadable, false, sourcePath_, backupPath_, VerifyDifference::None,
               backupSide, backupSide ? backup.StatError : source.StatError);
        return;
    }
    VerifyDifference difference = VerifyDifference::None;
    // Kind, size and time are checked in that order; only the first difference found is reported.
    if (source.Stat.Kind != backup.Stat.Kind) {
        difference = VerifyDifference::Kind;
    } else if (!IsUpToDate(source.Stat, &backup.Stat, kCompareSize)) {
        difference = VerifyDifference::Size;
    } else if (!IsUpToDate(source.Stat, &backup.Stat, kCompareTime)) {
        difference = VerifyDifference::Time;
    }
    if (difference != VerifyDifference::None) {
        Report(VerifyOutcome::Differing, false, sourcePath_, backupPath_, difference);
    } else if (options_.Content) {
        CompareContent(batch, source, batch.Listing.NameZ(source));
    } else {
        Report(VerifyOutcome::Identical, false, sourcePath_, backupPath_);
    }
}

void VerifyWalk::CompareContent(const FolderBatch& batch, const ListedEntry& source,
                                const char* name) {
    // Both descriptors are open here: a null batch.Folder or an unopened backup folder leaves the
    // frame Unreadable or Missing, and then Both is never reached.
    const int sourceFolder = batch.Folder->Get();
    const int backupFolder = frames_.back().Folder.Get();
    // The kinds are equal here, so both are links; their targets are compared as text and not
    // followed.
    if (source.Stat.Kind == EntryKind::Symlink) {
        int error = ReadLinkAt(sourceFolder, name, sourceLink_);
        // Set before the second read: true means the source link was read and the backup's read
        // failed.
        const bool backupSide = error == 0;
        if (error == 0) {
            error = ReadLinkAt(backupFolder, name, backupLink_);
        }
        if (error != 0) {
            Report(VerifyOutcome::Unreadable, false, sourcePath_, backupPath_,
                   VerifyDifference::None, backupSide, error);
        } else if (sourceLink_ != backupLink_) {
            Report(VerifyOutcome::Differing, false, sourcePath_, backupPath_,
                   VerifyDifference::LinkTarget);
        } else {
            Report(VerifyOutcome::Identical, false, sourcePath_, backupPath_);
        }
        return;
    }
    ContentComparison compared;
    // Injected read faults stand in for an unreadable source or backup file before any real
    // comparison.
    if (const int error = InjectedFault(options_.Faults, FaultPoint::Read, sourcePath_)) {
        compared = {ContentVerdict::FirstUnreadable, error};
    } else if (const int error = InjectedFault(options_.Faults, FaultPoint::Read, backupPath_)) {
        compared = {ContentVerdict::SecondUnreadable, error};
    } else {
        // The same name is used on both sides, since the backup folder mirrors the source folder.
        compared = comparer_->Compare(sourceFolder, name, backupFolder, name);
    }
    switch (compared.Verdict) {
        case ContentVerdict::Same:
            Report(VerifyOutcome::Identical, false, sourcePath_, backupPath_);
            break;
        case ContentVerdict::Different:
            Report(VerifyOutcome::Differing, false, sourcePath_, backupPath_,
                   VerifyDifference::Content);
            break;
        case ContentVerdict::AttributesDiffer:
            Report(VerifyOutcome::Differing, false, sourcePath_, backupPath_,
                   VerifyDifference::Attributes);
            break;
        case ContentVerdict::FirstUnreadable:
        case ContentVerdict::SecondUnreadable:
            // SecondUnreadable means the backup side failed, which sets backupSide.
            Report(VerifyOutcome::Unreadable, false, sourcePath_, backupPath_,
                   VerifyDifference::None, compared.Verdict == ContentVerdict::SecondUnreadable,
                   compared.Error);
            break;
    }
}

void VerifyWalk::Report(VerifyOutcome outcome, bool folder, std::string_view sourcePath,
                        std::string_view backupPath, VerifyDifference difference, bool backupSide,
                        int error) {
    // Every outcome increments exactly one count, whether or not a sink is given.
    switch (outcome) {
        case VerifyOutcome::Identical:
            ++counts_.Identical;
            break;
        case VerifyOutcome::Missing:
            ++counts_.Missing;
            break;
        case VerifyOutcome::Extra:
            ++counts_.Extra;
            break;
        case VerifyOutcome::Differing:
            ++counts_.Differing;
            break;
        case VerifyOutcome::Unreadable:
            ++counts_.Unreadable;
            break;
    }
    if (sink_ != nullptr) {
        sink_->OnItem(
            VerifyItem{outcome, folder, sourcePath, backupPath, difference, backupSide, error});
    }
}

}  // namespace

VerifyResult VerifyBackup(const JobRecord& job, VerifyOptions options, const Clock& clock,
                          const StopFlag& stop, VerifySink* sink) {
    VerifyResult result;
    result.SourceFolder = job.Source.Path;
    // A dated job's backup is its newest one: the template expanded now names no backup.
    result.BackupFolder = FindLatestBackup(job, clock).Folder;
    result.ContentCompared = options.Content;
    result.Start = clock.Now();
    // An ftp source or destination counts as one unreadable folder item, and no walk is made.
    if (PathKindOf(job.Source.Path) == PathKind::Ftp ||
        PathKindOf(job.Destination.Path) == PathKind::Ftp) {
        // An ftp address is no local path: nothing is read.
        ++result.Counts.Unreadable;
        if (sink != nullptr) {
            // backupSide is true when only the destination is the ftp address.
            const bool backupSide = PathKindOf(job.Source.Path) != PathKind::Ftp;
            sink->OnItem(VerifyItem{VerifyOutcome::Unreadable, true, job.Source.Path,
                                    job.Destination.Path, VerifyDifference::None, backupSide,
                                    EINVAL});
        }
    } else {
        VerifyWalk walk(job, options, stop, sink, result.Counts);
        // Walk expects both roots to end in "/"; both paths go through AddBackslash first.
        walk.Walk(AddBackslash(job.Source.Path), AddBackslash(result.BackupFolder));
        result.Stopped = walk.Stopped();
    }
    result.End = clock.Now();
    return result;
}

}  // namespace tessivar

#include "engine/version_run.h"

#include <cerrno>

#include "engine/run_reporter.h"
#include "platform/clock.h"
#include "platform/dated_folders.h"
#include "platform/file_system.h"
#include "platform/folder_rename.h"
#include "platform/folder_scan.h"
#include "platform/path_rules.h"
#include "platform/text_file.h"

namespace tessivar {
namespace {

std::string ParentOf(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Makes the folders above the version, as the walk would make them; how many it made.
std::int32_t MakeParentLevels(const std::string& folder) {
    std::int32_t made = 0;
    const std::string parent = ParentOf(folder);
    for (std::size_t slash = parent.find('/', 1); slash != std::string::npos;
         slash = parent.find('/', slash + 1)) {
        if (MakeFolderLevel(parent.substr(0, slash)) == 0) {
            ++made;
        }
    }
    return made;
}

// The comparison that finds a file unchanged against the base: the job's own; a sync,
// which copies every file into its folder, shares what time and size find unchanged. A
// full backup copies every file, so it shares nothing.
int LinkCompareFlags(const JobRecord& job) {
    if (job.CompareFlags != 0) {
        return job.CompareFlags;
    }
    return job.SyncMode ? kCompareTime | kCompareSize : 0;
}

// Moves an unfinished version of the job into this run's building folder; its old record
// goes, and so does the period folder it leaves empty (when that is a dated one).
void ResumeUnfinished(const JobRecord& job, const VersionPlan& plan) {
    if (FolderExists(plan.WalkInto)) {
        return;  // this period's own: the walk carries on in it
    }
    const std::string fixed = FolderBeforeFirstField(job.Destination.Path);
    for (const UnfinishedVersion& unfinished : UnfinishedVersions(job)) {
        if (RenameFolderNoReplace(unfinished.Building, plan.WalkInto) != 0) {
            continue;
        }
        DeleteFilePath(VersionRecordPath(unfinished.Folder));
        const std::string oldParent = ParentOf(unfinished.Folder);
        if (oldParent.size() > fixed.size() && oldParent.compare(0, fixed.size(), fixed) == 0 &&
            oldParent != ParentOf(plan.Folder)) {
            RemoveEmptyFolder(oldParent);
        }
        return;
    }
}

// The newest complete version of the job but the one in folder.
std::string NewestCompleteVersion(const JobRecord& job, const std::string& folder) {
    for (const ListedVersion& version : ListVersions(job)) {
        if (version.Folder != folder && version.Record &&
            version.Record->Status == VersionStatus::Complete) {
            return version.Folder;
        }
    }
    return {};
}

// A new version's base: the newest complete earlier version, whose unchanged files it shares.
void ChooseBase(const JobRecord& job, VersionPlan& plan) {
    const int flags = LinkCompareFlags(job);
    plan.Record.Base = NewestCompleteVersion(job, plan.Folder);
    if (!plan.Record.Base.empty() && flags != 0) {
        plan.Links.Base = AddBackslash(plan.Record.Base);
        plan.Links.CompareFlags = flags;
    }
}

// A new version made under its dated name. Its record, saying building, is written before
// the walk makes the folder, so that a kill never leaves a dated folder without it.
VersionPlan BuildUnderItsName(const JobRecord& job, VersionPlan plan) {
    plan.BuiltUnderItsName = true;
    plan.WalkInto = plan.Folder;
    ChooseBase(job, plan);
    WriteVersionRecord(plan.Folder, plan.Record);
    return plan;
}

// The job's unfinished version made under its dated name, if it has one.
std::optional<UnfinishedVersion> UnfinishedUnderItsName(const JobRecord& job) {
    for (UnfinishedVersion& unfinished : UnfinishedVersions(job)) {
        if (unfinished.InPlace()) {
            return std::move(unfinished);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<VersionPreview> PreviewVersion(const JobRecord& job,
                                             const std::string& backupFolder) {
    const int flags = LinkCompareFlags(job);
    if (!job.Versions || job.StableId.empty() || flags == 0 ||
        !HasDateFields(job.Destination.Path) || FolderExists(backupFolder)) {
        return std::nullopt;
    }
    const std::string base = NewestCompleteVersion(job, WithoutTrailingSlash(backupFolder));
    if (base.empty()) {
        return std::nullopt;
    }
    return VersionPreview{AddBackslash(base), flags};
}

std::optional<VersionPlan> PrepareVersion(const JobRecord& job, const std::string& backupFolder,
                                          DateTime start, const MountTables* mounts) {
    if (!job.Versions || job.StableId.empty() || !HasDateFields(job.Destination.Path) ||
        PathKindOf(job.Source.Path) == PathKind::Ftp ||
        PathKindOf(job.Destination.Path) == PathKind::Ftp ||
        UnmountedMountPointOf(backupFolder, mounts != nullptr ? *mounts : MountTables{}) ||
        !FolderExists(job.Source.Path)) {
        return std::nullopt;
    }
    VersionPlan plan;
    plan.Folder = WithoutTrailingSlash(backupFolder);
    plan.Record.JobId = job.StableId;
    plan.Record.Started = IsoTimeWithOffset(start);
    if (FolderExists(plan.Folder)) {
        const std::optional<VersionRecord> old = ReadVersionRecord(plan.Folder);
        if (old && old->JobId == job.StableId && old->Status == VersionStatus::Building) {
            // This period's new version, made under its name and not finished: carry on.
            plan.Record.Started = old->Started;
            return BuildUnderItsName(job, std::move(plan));
        }
        plan.InPlace = true;
        plan.WalkInto = plan.Folder;
        if (old) {
            plan.Foreign = old->JobId != job.StableId;
            plan.Record.Base = plan.Foreign ? std::string() : old->Base;
        }
        return plan;
    }
    // An unfinished version made under its dated name lies where folders cannot be renamed:
    // the run carries on with it there, and the version keeps the name it was begun under.
    if (const std::optional<UnfinishedVersion> unfinished = UnfinishedUnderItsName(job)) {
        plan.Folder = unfinished->Folder;
        if (const std::optional<VersionRecord> old = ReadVersionRecord(plan.Folder)) {
            plan.Record.Started = old->Started;
        }
        return BuildUnderItsName(job, std::move(plan));
    }
    plan.FoldersMade = MakeParentLevels(plan.Folder);
    const std::string parent = ParentOf(plan.Folder);
    if (!FolderRenameKeepsContent(parent, plan.Folder.substr(parent.size()),
                                  mounts != nullptr ? *mounts : MountTables{})) {
        return BuildUnderItsName(job, std::move(plan));
    }
    plan.WalkInto = VersionBuildingPath(plan.Folder);
    ChooseBase(job, plan);
    // The record says whose hidden folder this is, so that the next run can carry on: it
    // is written before an unfinished folder moves in, so a kill never orphans one.
    WriteVersionRecord(plan.Folder, plan.Record);
    ResumeUnfinished(job, plan);
    return plan;
}

VersionOutcome FinishVersion(VersionPlan& plan, RunStats& stats, bool stopped, bool destinationLost,
                             DateTime end, RunReporter& reporter) {
    VersionOutcome outcome;
    outcome.Folder = plan.Folder;
    outcome.Base = plan.Record.Base;
    VersionRecord& r = plan.Record;
    r.Ended = IsoTimeWithOffset(end);
    r.Files = stats.SourceFiles;
    r.Copied = stats.FilesCopied + stats.FilesCopiedWithWarning;
    r.Unchanged = stats.FilesUnchanged;
    r.Failed = stats.FilesFailed;
    r.Shared = stats.FilesShared;
    r.BytesCopied = stats.BytesCopied;
    r.BytesShared = stats.BytesShared;
    r.Stale = plan.Links.Stale;
    const bool finished = !stopped && !destinationLost;
    if (plan.InPlace) {
        outcome.Named = true;
        r.Status = !finished               ? VersionStatus::Incomplete
                   : stats.FilesFailed > 0 ? VersionStatus::Failed
                                           : VersionStatus::Complete;
        if (!destinationLost && !plan.Foreign) {
            WriteVersionRecord(plan.Folder, r);
        }
        return outcome;
    }
    if (!finished) {
        // Still hidden, or under its name behind its record: the record keeps saying
        // building, for the next run.
        return outcome;
    }
    r.Status = stats.FilesFailed > 0 ? VersionStatus::Failed : VersionStatus::Complete;
    // The record first: a run killed before the rename leaves a hidden folder that the
    // next run carries on with, never a dated folder without its record. A version made
    // under its name is whole once its record says so.
    int error = WriteVersionRecord(plan.Folder, r);
    std::string_view failure = walk_text::kVersionNotRecorded;
    if (error == 0 && !plan.BuiltUnderItsName) {
        failure = walk_text::kVersionNotNamed;
        error = RenameFolderNoReplace(plan.WalkInto, plan.Folder);
    }
    if (error != 0) {
        r.Status = VersionStatus::Building;
        WriteVersionRecord(plan.Folder, r);
        ++stats.FilesFailed;
        reporter.Note(failure, plan.Folder,
                      " " + std::to_string(error) + " ( " + ErrorText(error) + " )");
        reporter.StatsChanged();
        return outcome;
    }
    FlushFolderOf(plan.Folder);
    outcome.Named = true;
    return outcome;
}

std::vector<SummaryLine> VersionSummaryLines(const VersionOutcome& outcome, const RunStats& stats) {
    return {
        {"共用前一版的檔案　：", GroupedNumber(stats.FilesShared) + " 個檔案，" +
                                     SizeText(stats.BytesShared, SizeTextMode::Both)},
        {"所依據的前一版本　：",
         outcome.Base.empty() ? std::string("無 (這是第一個版本)") : outcome.Base},
        {"本次備份版本　　　：",
         outcome.Named ? outcome.Folder : outcome.Folder + " (未完成，下次備份時繼續)"},
    };
}

}  // namespace tessivar

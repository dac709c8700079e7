// What a backup of a job that keeps versions does around its walk. Each period (the
// destination's date tokens expanded) is a version: a complete tree in which every file the
// job's comparison finds unchanged against the newest complete earlier version is a second
// name (hard link) of that version's copy, so a version costs only what changed.
//
// A new version is made under a hidden name beside its dated one (see version_record.h)
// and takes its dated name only when the run ended without a stop and without losing its
// destination: nothing half-made ever looks like a version. A run that did not get that far
// leaves the hidden folder, and the job's next run carries on with it (its copies are
// reused), in the folder of that run's own period. A second run within the same period
// updates that version in place, as a job without versions does.
//
// Where a renamed folder loses what it holds (fusefat, a cloud mount's write cache), the new
// version is made under its dated name, and its record says "building" until the run is
// over, so that it is still never taken for a version. The next run carries on with such an
// unfinished version where it lies: it keeps the name of the period it was begun in.
#pragma once

#include <optional>
#include <string>

#include "engine/backup_walk.h"
#include "engine/run_stats.h"
#include "engine/summary.h"
#include "engine/version_record.h"
#include "jobs/job_record.h"
#include "platform/mount_points.h"

namespace tessivar {

struct VersionPlan {
    std::string Folder;    // the version's dated folder, as BackupFolder gives it
    std::string WalkInto;  // where the walk writes: Folder, or its hidden building folder
    bool InPlace = false;  // the version of this period existed: updated as it is
    // A new version made under its dated name, behind a record that says building.
    bool BuiltUnderItsName = false;
    bool Foreign = false;  // that folder is another job's version: its record stays as it is
    std::int32_t FoldersMade = 0;  // levels above the version made for its record
    VersionLinks Links;            // Links.Base empty: nothing to share with
    VersionRecord Record;
};

// Nothing for a job without versions or without date tokens, and nothing while the run
// could not write there anyway (an ftp address, a missing source, an empty mount point: the
// walk says so). Otherwise the version's folder is chosen (an unfinished one of the job
// moved to it, or carried on with where folders cannot be renamed), its base found and its
// record started (status building for a new one).
std::optional<VersionPlan> PrepareVersion(const JobRecord& job, const std::string& backupFolder,
                                          DateTime start, const MountTables* mounts);

// What became of the version, for the summary.
struct VersionOutcome {
    bool Named = false;  // the version is under its dated name
    std::string Folder;
    std::string Base;
};

// After the walk: the record finished and a new version given its dated name, unless the
// run was stopped or lost its destination (the folder then stays hidden for the next run).
// A rename that fails is one failure and one line in the log.
VersionOutcome FinishVersion(VersionPlan& plan, RunStats& stats, bool stopped, bool destinationLost,
                             DateTime end, RunReporter& reporter);

// What a preview compares with when a run would make a new version: the earlier version it
// would share with, and the comparison that decides what is shared. Empty when a run would
// share nothing (no versions, the version exists, no complete earlier one, a full backup).
struct VersionPreview {
    std::string Base;  // with a trailing "/"
    int CompareFlags = 0;
};
std::optional<VersionPreview> PreviewVersion(const JobRecord& job, const std::string& backupFolder);

// The lines a versioned run adds after the sixteen lines of its summary.
std::vector<SummaryLine> VersionSummaryLines(const VersionOutcome& outcome, const RunStats& stats);

}  // namespace tessivar

// A preview ("dry run") of a backup: every file a run of the job would copy now, and why,
// every item its sync would delete or move to the trash, and the counts the run would
// report. It takes the run's own decisions (the same walk, compare and sync pass in their
// preview mode) and writes nothing: no destination folder, no temporary file, no run log,
// no log-index row; the job itself is not changed.
#pragma once

#include <string>

#include "engine/item_outcome.h"
#include "engine/run_stats.h"
#include "jobs/job_record.h"
#include "platform/clock.h"
#include "platform/fault_plan.h"

namespace tessivar {

struct PreviewEnvironment {
    const Clock& RunClock;
    // Set by the caller to stop the preview; the preview only reads it.
    const StopFlag& Stop;
    // Where every item goes, on the preview's thread: WouldCopy (with its reason),
    // WouldDelete, WouldTrash, Unchanged, and the failures a run would report.
    ItemSink* Items = nullptr;
    // Failures a test arranges; none in a real preview.
    const FaultPlan* Faults = nullptr;
};

struct PreviewResult {
    // False when a stop had been requested before the preview began.
    bool Ran = false;
    // A stop request ended the preview early: its lists and counts are incomplete.
    bool Stopped = false;
    // Where a run would put the copies now (the destination template expanded).
    std::string BackupFolder;
    // The counts a run would report: FilesCopied and BytesCopied are what it would copy,
    // FoldersTotal the folders it would make, the sync counters what it would remove.
    RunStats Stats;
};

PreviewResult PreviewJob(const JobRecord& job, const PreviewEnvironment& environment);

struct ItemRestoreRequest;

// What RestoreItem would do: the files it would restore (WouldCopy, with the reason) and
// those it would leave; BackupFolder is where the item would go.
PreviewResult PreviewItemRestore(const JobRecord& job, const ItemRestoreRequest& request,
                                 const PreviewEnvironment& environment);

}  // namespace tessivar

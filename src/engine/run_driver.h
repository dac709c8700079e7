// Runs one job, a backup or a restore, from its start to its summary. A run is a function
// of values: it takes a copy of the job and the run's environment and returns what became
// of it. It changes no job table and writes neither the job file nor the log index: the
// caller applies the result on its own thread (ApplyRunResult), saves, and adds the log
// list's row. Synchronous: the window program calls it on a worker thread, the command
// line on its main thread.
#pragma once

#include <functional>
#include <string>

#include "engine/backup_walk.h"
#include "engine/item_outcome.h"
#include "engine/progress_snapshot.h"
#include "engine/run_stats.h"
#include "jobs/job_record.h"
#include "log/log_index.h"
#include "log/run_log.h"
#include "platform/clock.h"
#include "platform/fault_plan.h"

namespace tessivar {

enum class RunKind { Backup, Restore };

struct RunEnvironment {
    std::string AppFolder;
    const Clock& RunClock;
    // The run log; jobs run one after another within a minute share its file.
    RunLog& Log;
    // Set by the caller to stop the run; the run only reads it.
    const StopFlag& Stop;
    // Where the run shows its progress, and where every item's outcome goes; both optional.
    ProgressSnapshot* Progress = nullptr;
    ItemSink* Items = nullptr;
    // Waits before a source file that could not be opened is tried again; empty: three
    // seconds, cut short by a stop request.
    std::function<bool()> RetryWait;
    // Failures a test arranges; none in a real run.
    const FaultPlan* Faults = nullptr;
    // Where mounted file systems and fstab are read; nullptr: the system's.
    const MountTables* Mounts = nullptr;
};

struct RunResult {
    RunKind Kind = RunKind::Backup;
    // False when a stop had been requested before the run began: nothing happened.
    bool Ran = false;
    // The job as the run leaves it: its run start, last run, counters, RunCancelled and
    // work paths, and (after a backup) its next run.
    JobRecord Job;
    RunStats Stats;
    // The log list's new row and the summary block that went into the run log.
    LogRow Row;
    std::string SummaryBlock;
    // How often the run asked for the asterisk beep (a missing source, a source inside its
    // backup); the caller plays it.
    int Beeps = 0;
    // The job was refused before anything was read or made: an ftp address as its source
    // or destination.
    bool FtpRefused = false;
    // The one line of a run that could not reach its folders (a restore's missing backup,
    // a disk that is not plugged in), without its time stamp; empty otherwise.
    std::string UnavailableLine;
};

// Backs the job up into its backup folder.
RunResult RunJob(const JobRecord& job, const RunEnvironment& environment);

// Copies the job's newest backup (FindLatestBackup) back into its source folder. A file of
// the source it replaces goes to the trash first. A backup that is missing or on a disk
// that is not plugged in fails the restore ("還原失敗") and nothing is written. The
// result's job keeps its last and next run.
RunResult RestoreJob(const JobRecord& job, RestoreMode mode, const RunEnvironment& environment);

struct ItemRestoreRequest;

// Restores one file or folder from one backup (item_restore.h): a restore like the one
// above, with its run log lines, summary and log list row, that touches nothing but the
// item's destination.
RunResult RestoreItem(const JobRecord& job, const ItemRestoreRequest& request,
                      const RunEnvironment& environment);

// Applies a run's result to the job's entry of the table: what the run changed in the
// record (the entry's other fields, which an editor may have changed, stay).
void ApplyRunResult(JobRecord& entry, const RunResult& result);

}  // namespace tessivar

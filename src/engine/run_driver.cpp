/*
 * Runs one backup, restore or item restore through a single sequence in Execute. Each public entry
 * passes a plan callback that picks the two work paths, the walk and, for a versioned backup, a
 * VersionPlan. Execute zeroes the counters, resets progress, plans, opens the log and sets the
 * free-space caption. It then walks, finishes and prunes a version, copies the counters into the
 * job, writes the summary and closes the log. ApplyRunResult later copies the run-owned fields
 * into the table's entry.
 */
#include "engine/run_driver.h"

#include <chrono>

#include "engine/backup_location.h"
#include "engine/item_restore.h"
#include "engine/job_walk.h"
#include "engine/run_estimate.h"
#include "engine/run_reporter.h"
#include "engine/summary.h"
#include "engine/version_prune.h"
#include "engine/version_run.h"
#include "log/run_log_reader.h"
#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "platform/path_template.h"
#include "schedule/next_run.h"

namespace tessivar {
namespace {

// How often the walk refreshes the destination's free space; it is handed over in WalkServices.
constexpr std::chrono::milliseconds kFreeSpaceInterval{500};

// Clears the previous run's counters on the result's copy, so a run that reports nothing leaves
// zeros.
void ZeroJobCounters(JobRecord& job) {
    job.BytesCopied = 0;
    job.FoldersTotal = 0;
    job.FilesCopied = 0;
    job.FilesUnchanged = 0;
    job.SyncFoldersDeleted = 0;
    job.SyncFilesDeleted = 0;
    job.FilesFailed = 0;
    job.FilesCopiedWithWarning = 0;
    job.RunCancelled = false;
}

// RunCancelled is left out and is set from the stop flag separately.
void CopyCounters(const RunStats& stats, JobRecord& job) {
    job.FoldersTotal = stats.FoldersTotal;
    job.SyncFoldersDeleted = stats.SyncFoldersDeleted;
    job.FilesCopied = stats.FilesCopied;
    job.SyncFilesDeleted = stats.SyncFilesDeleted;
    job.FilesUnchanged = stats.FilesUnchanged;
    job.FilesFailed = stats.FilesFailed;
    job.FilesCopiedWithWarning = stats.FilesCopiedWithWarning;
    job.BytesCopied = stats.BytesCopied;
}

// What a run reads from and writes to (the job's two work paths), and its walk from the
// one to the other.
struct RunPlanned {
    std::string From;
    std::string To;
    // Called once, with the job whose work paths were just set from From and To.
    std::function<void(const JobRecord& job, RunStats& stats, WalkServices services)> Walk;
    // A backup of a job that keeps versions: the new version, made under a hidden name.
    std::optional<VersionPlan> Version;
};

RunResult Execute(const JobRecord& original, RunKind kind, const RunEnvironment& env,
                  const std::function<RunPlanned(const JobRecord& job)>& plan) {
    RunResult result;
    result.Kind = kind;
    result.Job = original;
    // A stop already requested leaves Ran false and the job untouched; ApplyRunResult then ignores
    // the result.
    if (env.Stop.load()) {
        return result;
    }
    result.Ran = true;
    const bool restore = kind == RunKind::Restore;
    JobRecord& job = result.Job;
    RunStats& stats = result.Stats;
    // A restore keeps the job's run start; a backup stamps it before planning, so PrepareVersion
    // sees this run's start.
    if (!restore) {
        job.RunStart = env.RunClock.Now();
    }
    ZeroJobCounters(job);
    RunReporter reporter(stats, &env.Log, env.Progress, env.Items, restore);
    if (env.Progress != nullptr) {
        // Read from earlier runs before the walk, for the progress estimate.
        const std::int64_t expectedFiles =
            PreviousRunFiles(RunsNewestFirst(env.AppFolder, job.Name));
        env.Progress->Update([&](ProgressState& state) {
            // The whole state is replaced, so labels and counters of an earlier run do not show.
            state = ProgressState{};
            state.Running = true;
            state.Restore = restore;
            state.JobName = job.Name;
            state.ExpectedFiles = expectedFiles;
            state.Started = env.RunClock.Now();
        });
    }

    RunPlanned planned = plan(job);
    job.Source.WorkPath = planned.From;
    job.Destination.WorkPath = planned.To;
    std::optional<VersionPlan>& version = planned.Version;
    if (version) {
        // Folders made while preparing the version count among the run's folders.
        stats.FoldersTotal += version->FoldersMade;
    }
    env.Log.Open();

    // The caption describes the volume the copies go to, from the start of the run on.
    const std::string freeSpacePath = ExpandPathTemplate(job.Destination.WorkPath, env.RunClock);
    // The destination template is expanded once here, and the same path is reused for the walk's
    // free-space checks.
    const std::int64_t destinationTotal = GetDiskSpace(freeSpacePath, DiskSpaceKind::TotalBytes);
    reporter.FreeSpace(FreeSpaceCaption(GetDiskSpace(freeSpacePath, DiskSpaceKind::AvailableBytes),
                                        destinationTotal));

    std::function<bool()> retryWait = env.RetryWait;
    if (!retryWait) {
        const StopFlag& stop = env.Stop;
        // The lambda holds a reference to env.Stop, which outlives the walk that calls it.
        retryWait = [&stop] { return !WaitSeconds(3, stop); };
    }

    planned.Walk(job, stats,
                 WalkServices{reporter, env.Stop, &env.Log, retryWait, kFreeSpaceInterval,
                              freeSpacePath, destinationTotal,
                              restore ? std::string()
                                      : ExpandPathTemplate(job.Destination.Path, env.RunClock),
                              env.Faults, env.Mounts,
                              version && !version->Links.Base.empty() ? &version->Links : nullptr});
    std::vector<SummaryLine> versionLines;
    if (version) {
        // Told whether the run stopped and whether the destination was lost, so it can decide how
        // the hidden version ends.
        const VersionOutcome outcome =
            FinishVersion(*version, stats, env.Stop.load(), reporter.DestinationLost(),
                          env.RunClock.Now(), reporter);
        // From here on the work path names the version's final folder, which goes into the summary
        // and the result.
        job.Destination.WorkPath = version->Folder;
        versionLines = VersionSummaryLines(outcome, stats);
        // The keep rules thin the versions out after a complete run only.
        if (outcome.Named && stats.FilesFailed == 0 && job.Keep.Any()) {
            const PruneOutcome pruned = PruneVersions(
                job, false, WithoutTrailingSlash(version->Folder), &env.Log, env.Mounts);
            versionLines.push_back(
                {"依保留規則刪除版本：",
                 GroupedNumber(pruned.Removed) + " 個" +
                     (pruned.Failed > 0 ? "，" + GroupedNumber(pruned.Failed) + " 個無法刪除"
                                        : std::string())});
        }
    }

    CopyCounters(stats, job);
    // Read once more after the walk, so a stop during it marks the run cancelled.
    job.RunCancelled = env.Stop.load();
    if (!restore) {
        job.LastRun = env.RunClock.Now();
        // A schedule without a next run keeps its time; the scheduler never finds it due.
        if (const std::optional<DateTime> next =
                AdvanceNextRun(ScheduleOf(job), env.RunClock.Now())) {
            job.NextRun = *next;
        }
        // Only a backup moves its last and next run; a restore writes its own summary form.
        result.Row = WriteRunSummary(job, stats, env.Log, env.RunClock, versionLines);
        result.SummaryBlock = RunSummaryBlock(job, stats, versionLines);
    } else {
        result.Row = WriteRestoreSummary(job, stats, env.Log, env.RunClock);
        result.SummaryBlock = RestoreSummaryBlock(job, stats);
    }
    // Closed only after the summary block has been written into it.
    env.Log.Close();
    result.Beeps = reporter.Beeps();
    result.FtpRefused = reporter.RefusedFtp();
    result.UnavailableLine = reporter.UnavailableLine();
    if (env.Progress != nullptr) {
        // Only the counters and Running change, so the last labels stay visible after the run.
        env.Progress->Update([&](ProgressState& state) {
            state.Stats = stats;
            state.Running = false;
        });
    }
    return result;
}

}  // namespace

RunResult RunJob(const JobRecord& job, const RunEnvironment& environment) {
    return Execute(job, RunKind::Backup, environment, [&environment](const JobRecord& job) {
        const std::string backupFolder = BackupFolder(job, environment.RunClock);
        std::optional<VersionPlan> version =
            PrepareVersion(job, backupFolder, job.RunStart, environment.Mounts);
        // A versioned backup walks into the version's hidden folder, otherwise into the backup
        // folder itself.
        std::string into = version ? version->WalkInto : backupFolder;
        return RunPlanned{job.Source.Path, std::move(into),
                          [](const JobRecord& job, RunStats& stats, WalkServices services) {
                              WalkJob(job, stats, std::move(services), WalkRules::ForBackup(job));
                          },
                          std::move(version)};
    });
}

RunResult RestoreJob(const JobRecord& job, RestoreMode mode, const RunEnvironment& environment) {
    // A restore swaps the roles: the backup folder is the source, the job's source folder
    // the target. It restores from the newest backup there is: for a dated job the
    // template expanded now names a folder no run has written.
    return Execute(job, RunKind::Restore, environment, [&environment, mode](const JobRecord& job) {
        // The newest backup becomes the source and the job's source folder the target; no version
        // is made.
        return RunPlanned{FindLatestBackup(job, environment.RunClock).Folder, job.Source.Path,
                          [mode](const JobRecord& job, RunStats& stats, WalkServices services) {
                              WalkJob(job, stats, std::move(services), WalkRules::ForRestore(mode));
                          },
                          std::nullopt};
    });
}

RunResult RestoreItem(const JobRecord& job, const ItemRestoreRequest& request,
                      const RunEnvironment& environment) {
    return Execute(job, RunKind::Restore, environment, [&request](const JobRecord& job) {
        // Both work paths come from the request, so the walk touches only that item's destination.
        return RunPlanned{ItemInBackup(request), ItemDestination(job, request),
                          [](const JobRecord& job, RunStats& stats, WalkServices services) {
                              WalkItem(job, stats, std::move(services), false, job.Source.WorkPath,
                                       job.Destination.WorkPath);
                          },
                          std::nullopt};
    });
}

// A run that did not happen changes nothing. Otherwise only fields the run owns are copied, and
// the run times only after a backup.
void ApplyRunResult(JobRecord& entry, const RunResult& result) {
    if (!result.Ran) {
        return;
    }
    const JobRecord& job = result.Job;
    entry.Source.WorkPath = job.Source.WorkPath;
    entry.Destination.WorkPath = job.Destination.WorkPath;
    entry.RunCancelled = job.RunCancelled;
    CopyCounters(result.Stats, entry);
    if (result.Kind == RunKind::Backup) {
        entry.RunStart = job.RunStart;
        entry.LastRun = job.LastRun;
        entry.NextRun = job.NextRun;
    }
}

}  // namespace tessivar

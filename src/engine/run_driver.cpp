#include "engine/run_driver.h"

#include "engine/backup_walk.h"
#include "engine/summary.h"
#include "jobs/job_file.h"
#include "platform/file_system.h"
#include "platform/memory_trim.h"
#include "platform/path_template.h"
#include "platform/volume_info.h"
#include "schedule/next_run.h"

namespace tessivar {
namespace {

constexpr std::chrono::milliseconds kFreeSpaceInterval{500};

}  // namespace

BackupRunner::BackupRunner(RunEnvironment environment) : env_(std::move(environment)) {
    if (!env_.RetryWait) {
        StopFlag& stop = env_.Stop;
        env_.RetryWait = [&stop] { return !WaitSeconds(3, stop); };
    }
}

WalkServices BackupRunner::StartWalk(const JobRecord& job) {
    // The caption describes the volume the copies go to, from the start of the run on.
    const std::string freeSpacePath = ExpandPathTemplate(job.Destination.WorkPath, env_.RunClock);
    WalkServices services{env_.Log,
                          env_.Observer,
                          env_.Stop,
                          env_.RetryWait,
                          kFreeSpaceInterval,
                          freeSpacePath,
                          GetDiskSpace(freeSpacePath, 1)};
    env_.Observer.OnFreeSpaceCaption(
        FreeSpaceCaption(GetDiskSpace(freeSpacePath, 3), services.DestinationTotal));
    return services;
}

void BackupRunner::RunJob(JobTable& table, std::size_t index, LogList& logList) {
    if (env_.Stop.load() || index >= table.Jobs.size()) {
        return;
    }
    JobRecord& job = table.Jobs[index];
    job.RunStart = env_.RunClock.Now();
    job.BytesCopied = 0;
    job.FoldersTotal = 0;
    job.FilesCopied = 0;
    job.FilesUnchanged = 0;
    job.SyncFoldersDeleted = 0;
    job.SyncFilesDeleted = 0;
    job.FilesFailed = 0;
    job.FilesCopiedWithWarning = 0;
    job.RunCancelled = false;
    env_.Observer.OnJobStarted(job);
    stats_ = RunStats();

    job.Source.WorkPath = job.Source.Path;
    job.Destination.WorkPath = BackupFolder(job, env_.RunClock);
    env_.Log.Open();

    WalkServices services = StartWalk(job);

    if (FolderExists(job.Source.WorkPath)) {
        BackupWalk walk(job, stats_, std::move(services), WalkRules::ForBackup(job));
        walk.WalkFolder(job.Source.WorkPath, job.Destination.WorkPath);
    } else {
        env_.Observer.OnBeep();
        ++stats_.FilesFailed;
        env_.Log.AddAction(walk_text::kFolderUnreadable, job.Source.WorkPath);
    }

    job.LastRun = env_.RunClock.Now();
    job.FoldersTotal = stats_.FoldersTotal;
    job.SyncFoldersDeleted = stats_.SyncFoldersDeleted;
    job.FilesCopied = stats_.FilesCopied;
    job.SyncFilesDeleted = stats_.SyncFilesDeleted;
    job.FilesUnchanged = stats_.FilesUnchanged;
    job.FilesFailed = stats_.FilesFailed;
    job.FilesCopiedWithWarning = stats_.FilesCopiedWithWarning;
    job.BytesCopied = stats_.BytesCopied;
    job.RunCancelled = env_.Stop.load();
    // A schedule without a next run keeps its time; the scheduler never finds it due.
    if (const std::optional<DateTime> next = AdvanceNextRun(ScheduleOf(job), env_.RunClock.Now())) {
        job.NextRun = *next;
    }
    SaveJobFile(table, env_.AppFolder);

    const LogRow row = WriteRunSummary(job, stats_, env_.Log, env_.RunClock);
    logList.Rows.push_back(row);
    env_.Log.Close();
    env_.Observer.OnJobEnded(job, row, RunSummaryBlock(job, stats_));
}

void BackupRunner::RestoreJob(JobTable& table, std::size_t index, LogList& logList,
                              int restoreMode) {
    if (env_.Stop.load() || index >= table.Jobs.size()) {
        env_.Stop.store(false);
        return;
    }
    JobRecord& job = table.Jobs[index];
    job.BytesCopied = 0;
    job.FoldersTotal = 0;
    job.FilesCopied = 0;
    job.FilesUnchanged = 0;
    job.FilesFailed = 0;
    stats_ = RunStats();
    env_.Observer.OnJobStarted(job);

    // The roles swap: the backup folder is the source, the job's source folder the target.
    job.Source.WorkPath = BackupFolder(job, env_.RunClock);
    job.Destination.WorkPath = job.Source.Path;
    env_.Log.Open();

    WalkServices services = StartWalk(job);
    if (FolderExists(job.Source.WorkPath)) {
        BackupWalk walk(job, stats_, std::move(services), WalkRules::ForRestore(restoreMode));
        walk.WalkFolder(job.Source.WorkPath, job.Destination.WorkPath);
    } else {
        env_.Observer.OnBeep();
    }

    job.FoldersTotal = stats_.FoldersTotal;
    job.FilesCopied = stats_.FilesCopied;
    job.FilesUnchanged = stats_.FilesUnchanged;
    job.FilesFailed = stats_.FilesFailed;
    job.BytesCopied = stats_.BytesCopied;
    job.RunCancelled = env_.Stop.load();
    const LogRow row = WriteRestoreSummary(job, stats_, env_.Log, env_.RunClock);
    logList.Rows.push_back(row);
    env_.Log.Close();
    env_.Observer.OnJobEnded(job, row, RestoreSummaryBlock(job, stats_));
    env_.Stop.store(false);
    TrimWorkingSet();
}

void BackupRunner::RunJobs(JobTable& table, const std::vector<std::size_t>& indexes,
                           LogList& logList) {
    for (const std::size_t index : indexes) {
        if (env_.Stop.load()) {
            break;
        }
        RunJob(table, index, logList);
    }
    env_.Stop.store(false);
    SaveLog(logList, env_.AppFolder);
    TrimWorkingSet();
}

}  // namespace tessivar

/*
 * Runs jobs one after another and keeps one session's job table and log list. JobSession::Run
 * reads the log list, copies the chosen jobs through JobsToRun and hands them to RunJobSequence.
 * Its Finished hook passes each result to Apply, which appends the log row, saves the log index,
 * finds the job by Id and applies the result to it. After a backup, Apply also saves the job file.
 * IdentifyJobs gives Ids from nextId_ after every load, after a replace and before a run, so a
 * result finds its job even when rows have moved.
 */
#include "engine/job_session.h"

#include <utility>

#include "engine/disk_wait.h"
#include "log/log_cleanup.h"
#include "platform/folder_scan.h"
#include "platform/sleep_inhibitor.h"

namespace tessivar {

std::size_t RunJobSequence(const std::vector<JobRecord>& jobs, const RunPlan& plan,
                           const RunEnvironment& environment, const RunSequenceHooks& hooks) {
    // Declared before the branch so it stays in scope through every job of the loop.
    SleepInhibitor awake;
    if (plan.KeepAwake) {
        awake.Acquire(plan.Kind == RunKind::Restore ? "還原執行中" : "備份執行中");
    }
    std::size_t ran = 0;
    // The stop is checked only before a job starts, so a running job always ends normally. The
    // count returned tells Run which jobs never started.
    for (std::size_t i = 0; i < jobs.size() && !environment.Stop.load(); ++i) {
        if (hooks.Started) {
            hooks.Started(i, jobs[i]);
        }
        // A backup; else an item restore when the plan carries an item; else a whole-job restore
        // using plan.Mode.
        RunResult result = plan.Kind == RunKind::Backup ? RunJob(jobs[i], environment)
                           : plan.Item ? RestoreItem(jobs[i], *plan.Item, environment)
                                       : RestoreJob(jobs[i], plan.Mode, environment);
        // Counted whether or not the result says it ran.
        ++ran;
        if (hooks.Finished) {
            hooks.Finished(i, std::move(result));
        }
    }
    return ran;
}

JobSession::JobSession(std::string appFolder, const Clock& clock)
    : appFolder_(std::move(appFolder)), clock_(clock) {}

SessionLoad JobSession::FinishLoad(const JobFileLoadResult& loaded) {
    IdentifyJobs();
    SessionLoad load;
    load.Loaded = loaded.Loaded;
    load.ErrorCode = loaded.ErrorCode;
    // The read error comes first, then the refused lines, each only when non-empty.
    for (const std::string* message : {&loaded.ErrorMessage, &loaded.RefusedMessage}) {
        if (!message->empty()) {
            load.Messages.push_back(*message);
        }
    }
    return load;
}

SessionLoad JobSession::Load(MissedRunPrompt& prompt) {
    const JobFileLoadResult loaded = LoadJobFile(table_, appFolder_, clock_);
    SessionLoad load = FinishLoad(loaded);
    // A "later" answer moves a schedule, which the job file must keep.
    if (AskMissedRuns(table_, MissedRunsToAsk(table_, loaded.MissedRuns, clock_, mounts_),
                      prompt)) {
        const JobFileSaveResult saved = SaveJobFile(table_, appFolder_);
        if (!saved.Ok()) {
            load.SaveFailed = true;
            load.Messages.push_back(saved.Message);
        }
    }
    return load;
}

SessionLoad JobSession::LoadReadOnly() {
    return FinishLoad(LoadJobFile(table_, appFolder_, clock_));
}

void JobSession::IdentifyJobs() {
    for (JobRecord& job : table_.Jobs) {
        // Id 0 means none. nextId_ only grows, so this session never gives one identity twice.
        if (job.Id == 0) {
            job.Id = nextId_++;
        }
    }
}

std::optional<std::size_t> JobSession::Find(JobId id) const {
    for (std::size_t i = 0; i < table_.Jobs.size(); ++i) {
        // Deleted jobs are skipped; the first live match is returned.
        if (table_.Jobs[i].Id == id && !table_.Jobs[i].Deleted) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> JobSession::FindByName(std::string_view name) const {
    for (std::size_t i = 0; i < table_.Jobs.size(); ++i) {
        if (table_.Jobs[i].Name == name && !table_.Jobs[i].Deleted) {
            return i;
        }
    }
    return std::nullopt;
}

std::vector<JobRecord> JobSession::JobsToRun(const std::vector<std::size_t>& entries) {
    IdentifyJobs();
    std::vector<JobRecord> jobs;
    for (const std::size_t entry : entries) {
        // An out-of-range entry is dropped, so the copy list can be shorter than entries.
        if (entry < table_.Jobs.size()) {
            jobs.push_back(table_.Jobs[entry]);
        }
    }
    return jobs;
}

AppliedResult JobSession::Apply(const RunResult& result) {
    AppliedResult applied;
    // A result that did not run adds no row and saves nothing; Saved stays at its default.
    if (!result.Ran) {
        return applied;
    }
    logs_.Rows.push_back(result.Row);
    applied.LogIndexFailure = SaveLogReportingFailure(logs_, appFolder_);
    // Id 0 never matches. A job gone from the table still gets its log row, but nothing is applied
    // to a job.
    applied.Entry = result.Job.Id != 0 ? Find(result.Job.Id) : std::nullopt;
    if (!applied.Entry) {
        return applied;
    }
    // A restore leaves the job's times as they were: only its counters change, which the
    // job file does not hold.
    ApplyRunResult(table_.Jobs[*applied.Entry], result);
    if (result.Kind == RunKind::Backup) {
        applied.Saved = SaveJobFile(table_, appFolder_);
    }
    return applied;
}

DueJobGroups JobSession::DueJobs() const {
    return SortDueJobs(table_, clock_, mounts_);
}

ImportResult JobSession::ImportJobFile(const std::string& chosen) {
    return tessivar::ImportJobFile(appFolder_, chosen, clock_);
}

JobFileSaveResult JobSession::ExportJobs(const std::string& path) {
    return SaveJobsToFile(table_, path);
}

JobFileSaveResult JobSession::ReplaceJobs(JobTable edited) {
    // The table changes only after the file is on disk, so a failed write leaves the session as it
    // was.
    JobFileSaveResult saved = SaveJobFile(edited, appFolder_);
    if (saved.Ok()) {
        table_ = std::move(edited);
        IdentifyJobs();
    }
    return saved;
}

void JobSession::DeleteLogRows(const std::vector<std::size_t>& rows) {
    tessivar::DeleteLogRows(logs_, rows, appFolder_);
}

void JobSession::ClearLogs() {
    ClearAllLogs(logs_, appFolder_);
}

std::vector<std::size_t> JobSession::RemoveLogsBefore(std::filesystem::file_time_type before) {
    // Rows are collected before deletion. Unlisted old logs are removed even when no row matched.
    const std::vector<std::size_t> rows = RowsWithLogsBefore(logs_.Rows, appFolder_, before);
    if (!rows.empty()) {
        DeleteLogRows(rows);
    }
    RemoveUnlistedLogsBefore(logs_.Rows, appFolder_, before);
    return rows;
}

JobFileSaveResult JobSession::SaveJobs() {
    return SaveJobFile(table_, appFolder_);
}

void JobSession::LoadLogs() {
    LoadLog(logs_, appFolder_);
}

bool JobSession::SaveLogs() {
    return SaveLog(logs_, appFolder_);
}

SessionRun JobSession::Run(const std::vector<std::size_t>& entries, const RunPlan& plan,
                           const RunEnvironment& environment, const RunSequenceHooks& hooks,
                           const std::function<void(const std::string&)>& reportSave) {
    // The list is read fresh, so Apply appends to what is on disk.
    LoadLogs();
    const std::vector<JobRecord> jobs = JobsToRun(entries);
    SessionRun run;
    const auto report = [&](const std::string& message) {
        if (reportSave) {
            reportSave(message);
        }
    };
    RunSequenceHooks sessionHooks;
    sessionHooks.Started = hooks.Started;
    // This hook runs inside RunJobSequence on this thread, so the references it captures to run
    // and report stay valid. A failed save is reported and the sequence goes on.
    sessionHooks.Finished = [&](std::size_t position, RunResult result) {
        const AppliedResult applied = Apply(result);
        if (!applied.Saved.Ok()) {
            run.SaveFailed = true;
            report(applied.Saved.Message);
        }
        if (!applied.LogIndexFailure.empty()) {
            run.SaveFailed = true;
            report(applied.LogIndexFailure);
        }
        run.AnyFileFailed = run.AnyFileFailed || result.Stats.FilesFailed > 0;
        if (hooks.Finished) {
            hooks.Finished(position, std::move(result));
        }
    };
    run.JobsRun = RunJobSequence(jobs, plan, environment, sessionHooks);
    // JobsRun counts from the start of the list, so the jobs after it are those a stop kept from
    // running.
    for (std::size_t i = run.JobsRun; i < jobs.size(); ++i) {
        run.NotRun.push_back(jobs[i].Name);
    }
    return run;
}

void PrepareRunProcess() {
    RaiseOpenFileLimit();
}

}  // namespace tessivar

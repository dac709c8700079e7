// The jobs of one session of the program, and what every caller of a run does around it:
// the job file loaded with the missed-run question, runs taken on copies of the jobs, each
// result applied to its job by identity (never by row: the table may have been reloaded or
// imported while the run went on), the job file and the log index saved, and a failed save
// reported. The window program applies results on its own thread as they arrive; the
// command line and the tests run the whole sequence on one thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/disk_wait.h"
#include "engine/item_restore.h"
#include "engine/run_driver.h"
#include "jobs/job_file.h"
#include "jobs/job_file_transfer.h"
#include "jobs/missed_run_prompt.h"
#include "log/log_index.h"

namespace tessivar {

// What a load of the job file brought, and the messages to show for it in their order
// (a read error, refused lines, a failed save after a "later" answer; CR LF line ends).
struct SessionLoad {
    bool Loaded = false;  // at least one job was accepted
    int ErrorCode = 0;    // errno when the file exists but could not be read
    bool SaveFailed = false;
    std::vector<std::string> Messages;
};

// What a run asks for: a backup or a restore (and the restore's way of comparing), and
// whether the machine is kept from sleeping while it goes on.
struct RunPlan {
    RunKind Kind = RunKind::Backup;
    RestoreMode Mode = RestoreMode::Full;
    bool KeepAwake = true;
    // A restore of this one item (of each job run) in place of the whole job's.
    std::optional<ItemRestoreRequest> Item;
};

// Called on the run's thread: before a job runs (its place in the list), and with its result.
struct RunSequenceHooks {
    std::function<void(std::size_t position, const JobRecord& job)> Started;
    std::function<void(std::size_t position, RunResult result)> Finished;
};

// Runs the jobs one after another until the list ends or a stop is requested; the machine
// does not sleep meanwhile (where logind is there to ask). Returns how many jobs ran.
std::size_t RunJobSequence(const std::vector<JobRecord>& jobs, const RunPlan& plan,
                           const RunEnvironment& environment, const RunSequenceHooks& hooks);

// What applying one result did.
struct AppliedResult {
    // The job's entry in the table now; empty when the job has left the table (a reload or
    // an import replaced it).
    std::optional<std::size_t> Entry;
    // The job file's save after a backup's result; Saved when nothing needed saving.
    JobFileSaveResult Saved;
    // Why the log index could not be written after a backup's result; empty when it was.
    std::string LogIndexFailure;
};

// What a whole sequence run through the session did.
struct SessionRun {
    std::size_t JobsRun = 0;
    bool AnyFileFailed = false;
    // The job file or the log index could not be written after a result (and it was said).
    bool SaveFailed = false;
    std::vector<std::string> NotRun;  // names of the jobs a stop kept from running
};

class JobSession {
public:
    JobSession(std::string appFolder, const Clock& clock);

    const std::string& AppFolder() const { return appFolder_; }
    // Where mounted file systems and fstab are read, to know which jobs wait for their
    // disk; nullptr (the default): the system's.
    void SetMountTables(const MountTables* mounts) { mounts_ = mounts; }
    const MountTables* Mounts() const { return mounts_; }

    // Reads the job file into the table (which it replaces), asks the prompt about every
    // missed run (but those of jobs that wait for their disk) and saves the file when an
    // answer moved a schedule.
    SessionLoad Load(MissedRunPrompt& prompt);
    // Reads the job file for a command that only reads: nobody is asked, nothing written.
    SessionLoad LoadReadOnly();

    JobTable& Jobs() { return table_; }
    const JobTable& Jobs() const { return table_; }
    // Gives every job of the table that has none an identity (jobs a caller added itself).
    void IdentifyJobs();
    std::optional<std::size_t> Find(JobId id) const;
    std::optional<std::size_t> FindByName(std::string_view name) const;
    // The jobs whose next run has come, in list order: to run now, or waiting for their
    // disk. The scheduler and `run --due` both take this.
    DueJobGroups DueJobs() const;

    // The job file replaced by a file the user chose, after it was read and checked (the
    // previous one kept as Backup.rtm.bak). The table is not touched: Load reads it next.
    ImportResult ImportJobFile(const std::string& chosen);
    // The jobs written to another file, as the job file holds them.
    JobFileSaveResult ExportJobs(const std::string& path);
    // The job editor's table written as the job file; once it is on disk it is the
    // session's table (its new jobs get their identities). A failed write changes nothing.
    JobFileSaveResult ReplaceJobs(JobTable edited);

    // Copies of the jobs at these entries (entries out of range are left out), each
    // carrying its identity, for a run that may go on while the table changes.
    std::vector<JobRecord> JobsToRun(const std::vector<std::size_t>& entries);

    // A run's result: its row at the end of the log list, written to the log index at once
    // (a backup's and a restore's alike), and the result on the job of the same identity;
    // after a backup the job file saved, so that the next run and the run's row reach the
    // disk even if the program ends now.
    AppliedResult Apply(const RunResult& result);

    JobFileSaveResult SaveJobs();
    const LogList& Logs() const { return logs_; }
    void LoadLogs();
    // The log index rewritten from the rows; false when it could not be written.
    bool SaveLogs();
    // These rows (ascending indexes) removed with their log files, and the index saved.
    void DeleteLogRows(const std::vector<std::size_t>& rows);
    // Every row and every run log removed, and the (empty) index saved.
    void ClearLogs();
    // The rows whose run log was last written before `before`, with their files, and the
    // old run logs no row names; returns the rows removed (ascending indexes as they were).
    std::vector<std::size_t> RemoveLogsBefore(std::filesystem::file_time_type before);

    // The whole sequence on this thread: the log list read first, each result applied as
    // it comes (hooks.Finished then sees it). A failed save is reported through reportSave
    // and the sequence goes on.
    SessionRun Run(const std::vector<std::size_t>& entries, const RunPlan& plan,
                   const RunEnvironment& environment, const RunSequenceHooks& hooks = {},
                   const std::function<void(const std::string&)>& reportSave = {});

private:
    SessionLoad FinishLoad(const JobFileLoadResult& loaded);

    std::string appFolder_;
    const Clock& clock_;
    const MountTables* mounts_ = nullptr;
    JobTable table_;
    LogList logs_;
    JobId nextId_ = 1;
};

// What a process does before its first run: more open files, as a deep tree keeps one
// folder open at each level.
void PrepareRunProcess();

}  // namespace tessivar

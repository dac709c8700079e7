// Runs backup jobs: one job from its start to its summary, and a sequence of jobs that a
// stop request ends. Synchronous: the window program calls it on a worker thread, the
// command line on its main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/backup_walk.h"
#include "engine/run_observer.h"
#include "engine/run_stats.h"
#include "jobs/job_record.h"
#include "log/log_index.h"
#include "log/run_log.h"
#include "platform/clock.h"

namespace tessivar {

struct RunEnvironment {
    std::string AppFolder;
    const Clock& RunClock;
    RunLog& Log;
    RunObserver& Observer;
    StopFlag& Stop;
    // Waits before a source file that could not be opened is tried again; empty: three
    // seconds, cut short by a stop request.
    std::function<bool()> RetryWait;
};

class BackupRunner {
public:
    explicit BackupRunner(RunEnvironment environment);

    // Runs table.Jobs[index]: its results go into the record, its next run is advanced,
    // the job file is written, the summary goes into the log and a row into the list.
    // Does nothing when a stop has been requested.
    void RunJob(JobTable& table, std::size_t index, LogList& logList);

    // Runs the jobs in the given order until a stop is requested, then clears the stop
    // request and rewrites the log index.
    void RunJobs(JobTable& table, const std::vector<std::size_t>& indexes, LogList& logList);

    // Copies the job's backup (its destination as the template gives it now) back into its
    // source folder. restoreMode: 0 every file, 1 files whose sizes differ, 2 files whose
    // times differ. LastRun, NextRun and the job file stay as they are. Clears the stop
    // request when done.
    void RestoreJob(JobTable& table, std::size_t index, LogList& logList, int restoreMode);

    const RunStats& Stats() const { return stats_; }

private:
    WalkServices StartWalk(const JobRecord& job);

    RunEnvironment env_;
    RunStats stats_;
};

}  // namespace tessivar

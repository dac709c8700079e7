// Folder runs/: the worker thread, the scheduler, missed runs, disk waits, the preview.
//
// Runs backups and restores on a worker thread for the window. The window hands it copies
// of the jobs to run; the worker runs them one after another until the list ends or a stop
// is requested, and every job's result comes back to the window's thread as a signal, where
// the window applies it to its job table. Progress is a snapshot that the window reads at
// its own pace; the worker never waits for the window.
#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window/command_state.h"
#include "engine/job_session.h"
#include "platform/clock.h"

namespace tessivar::app {

struct RunRequest {
    RunState State = RunState::RunningAll;  // which command started it (never Idle)
    RunKind Kind = RunKind::Backup;
    RestoreMode Mode = RestoreMode::Full;
    // A restore of this one item in place of the whole job's.
    std::optional<ItemRestoreRequest> Item;
};

class RunController final : public QObject {
    Q_OBJECT

public:
    RunController(std::string appFolder, const Clock& clock, QObject* parent = nullptr);
    // Stops a run under way and waits for it.
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // Starts the request on copies of jobs (each carrying its identity), run in their
    // order. False (and nothing happens) while a run is under way or when there is no job.
    bool Start(const RunRequest& request, std::vector<JobRecord> jobs);
    // Asks the run under way to stop: the current job ends as cancelled, no further job
    // starts. The request stands until the run has ended.
    void RequestStop();

    bool Running() const { return state_ != RunState::Idle; }
    RunState State() const { return state_; }
    bool StopRequested() const { return stop_.load(); }
    const ProgressSnapshot& Progress() const { return progress_; }

    // Waits until the worker has ended (for tests and for the exit).
    void Wait();

    // Failures a test arranges, and the wait before a source is tried again (tests make
    // it wait for their signal); for the runs started after the call.
    // Where the runs read mounted file systems and fstab; nullptr (the default): the
    // system's.
    void SetMountTables(const MountTables* mounts) { mounts_ = mounts; }

    void SetTestHooks(const FaultPlan* faults, std::function<bool()> retryWait) {
        faults_ = faults;
        retryWait_ = std::move(retryWait);
    }

signals:
    // A job is about to run: the identity of its copy.
    void JobStarted(tessivar::JobId id);
    // A job's run is over: its result, carrying the job's identity.
    void JobFinished(const tessivar::RunResult& result);
    // The last job has run (or a stop ended the sequence); stopped: a stop was requested.
    void RunFinished(bool stopped);

private:
    void Work(const RunRequest& request, std::vector<JobRecord> jobs);
    void Join();

    std::string appFolder_;
    const Clock& clock_;
    RunState state_ = RunState::Idle;
    StopFlag stop_{false};
    const FaultPlan* faults_ = nullptr;
    const MountTables* mounts_ = nullptr;
    std::function<bool()> retryWait_;
    ProgressSnapshot progress_;
    std::thread worker_;
};

}  // namespace tessivar::app

#include "app/runs/run_controller.h"

#include "app/runs/queued_call.h"

#include "log/run_log.h"

namespace tessivar::app {

RunController::RunController(std::string appFolder, const Clock& clock, QObject* parent)
    : QObject(parent), appFolder_(std::move(appFolder)), clock_(clock) {
    qRegisterMetaType<tessivar::JobId>("tessivar::JobId");
    qRegisterMetaType<tessivar::RunResult>("tessivar::RunResult");
}

RunController::~RunController() {
    stop_.store(true);
    Join();
}

void RunController::Join() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool RunController::Start(const RunRequest& request, std::vector<JobRecord> jobs) {
    if (Running() || request.State == RunState::Idle || jobs.empty()) {
        return false;
    }
    // The previous worker has posted its end; it may still be returning.
    Join();
    state_ = request.State;
    stop_.store(false);
    worker_ = std::thread(
        [this, request, jobs = std::move(jobs)]() mutable { Work(request, std::move(jobs)); });
    return true;
}

void RunController::RequestStop() {
    if (Running()) {
        stop_.store(true);
    }
}

void RunController::Wait() {
    Join();
}

void RunController::Work(const RunRequest& request, std::vector<JobRecord> jobs) {
    // The worker's own log: jobs that end within one minute share its file.
    RunLog log(appFolder_, clock_);
    const RunEnvironment environment{appFolder_, clock_,     log,     stop_,  &progress_,
                                     nullptr,    retryWait_, faults_, mounts_};
    RunPlan plan;
    plan.Kind = request.Kind;
    plan.Mode = request.Mode;
    plan.Item = request.Item;
    RunSequenceHooks hooks;
    hooks.Started = [&](std::size_t, const JobRecord& job) {
        const JobId id = job.Id;
        PostQueued(this, [this, id] { emit JobStarted(id); });
    };
    hooks.Finished = [&](std::size_t, RunResult result) {
        PostQueued(this, [this, result = std::move(result)] { emit JobFinished(result); });
    };
    // The sleep inhibitor is asked here, off the window's thread, as the system bus may
    // take a moment.
    RunJobSequence(jobs, plan, environment, hooks);
    PostQueued(this, [this] {
        // Only the window's thread changes the state, after every result has arrived.
        const bool stopped = stop_.load();
        state_ = RunState::Idle;
        stop_.store(false);
        emit RunFinished(stopped);
    });
}

}  // namespace tessivar::app

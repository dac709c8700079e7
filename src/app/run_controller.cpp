#include "app/run_controller.h"

#include <QMetaObject>

#include "log/run_log.h"

namespace tessivar::app {

RunController::RunController(std::string appFolder, const Clock& clock, QObject* parent)
    : QObject(parent), appFolder_(std::move(appFolder)), clock_(clock) {
    qRegisterMetaType<std::size_t>("std::size_t");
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

bool RunController::Start(const RunRequest& request, const JobTable& table) {
    if (Running() || request.State == RunState::Idle) {
        return false;
    }
    std::vector<JobRecord> jobs;
    std::vector<std::size_t> indexes;
    for (const std::size_t index : request.Indexes) {
        if (index < table.Jobs.size()) {
            jobs.push_back(table.Jobs[index]);
            indexes.push_back(index);
        }
    }
    if (jobs.empty()) {
        return false;
    }
    // The previous worker has posted its end; it may still be returning.
    Join();
    state_ = request.State;
    stop_.store(false);
    RunRequest accepted = request;
    accepted.Indexes = std::move(indexes);
    worker_ = std::thread([this, accepted = std::move(accepted), jobs = std::move(jobs)]() mutable {
        Work(std::move(accepted), std::move(jobs));
    });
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

void RunController::Work(RunRequest request, std::vector<JobRecord> jobs) {
    // The worker's own log: jobs that end within one minute share its file.
    RunLog log(appFolder_, clock_);
    const RunEnvironment environment{appFolder_, clock_,  log,        stop_,
                                     &progress_, nullptr, retryWait_, faults_};
    RunPlan plan;
    plan.Kind = request.Kind;
    plan.Mode = request.Mode;
    RunSequenceHooks hooks;
    hooks.Started = [&](std::size_t position, const JobRecord&) {
        const std::size_t index = request.Indexes[position];
        QMetaObject::invokeMethod(
            this, [this, index] { emit JobStarted(index); }, Qt::QueuedConnection);
    };
    hooks.Finished = [&](std::size_t position, RunResult result) {
        const std::size_t index = request.Indexes[position];
        QMetaObject::invokeMethod(
            this, [this, index, result = std::move(result)] { emit JobFinished(index, result); },
            Qt::QueuedConnection);
    };
    // The sleep inhibitor is asked here, off the window's thread, as the system bus may
    // take a moment.
    RunJobSequence(jobs, plan, environment, hooks);
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Only the window's thread changes the state, after every result has arrived.
            const bool stopped = stop_.load();
            state_ = RunState::Idle;
            stop_.store(false);
            emit RunFinished(stopped);
        },
        Qt::QueuedConnection);
}

}  // namespace tessivar::app

// Runs the preview of one job on a thread of its own, so that the window's thread never
// waits for the disk. What the preview lists comes back on the thread that started it, in
// one signal, when the preview has ended. Destroying the worker stops the preview and
// waits for its thread.
#pragma once

#include <QObject>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/item_outcome.h"
#include "engine/run_preview.h"
#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar::app {

class PreviewWorker final : public QObject {
    Q_OBJECT

public:
    // The job is copied; its destination template is expanded at the clock's time now.
    PreviewWorker(const JobRecord& job, const Clock& clock, QObject* parent = nullptr);
    ~PreviewWorker() override;
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    void Start();
    // Asks the preview to stop; it still ends with finished (its result says Stopped).
    void Stop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }

    bool Finished() const { return finished_; }
    // What the preview lists (Unchanged files are left out), and its result; both hold
    // the preview once finished has been sent.
    const std::vector<ItemReport>& Items() const { return items_; }
    // The items beyond the dialog's limit, counted but not kept.
    std::size_t NotListed() const { return notListed_; }
    const PreviewResult& Result() const { return result_; }

    // Failures a test arranges; for a preview started after the call.
    void SetFaults(const FaultPlan* faults) { faults_ = faults; }

signals:
    void finished();

private:
    JobRecord job_;
    FixedClock clock_;
    const FaultPlan* faults_ = nullptr;
    StopFlag stop_{false};
    std::thread thread_;
    bool finished_ = false;
    std::vector<ItemReport> items_;
    std::size_t notListed_ = 0;
    PreviewResult result_;
};

}  // namespace tessivar::app

// Work that reads the disk for a dialog (a folder of a backup, a search, an item's
// versions) runs on a thread of its own; its result comes back on the thread of the owner,
// in a call made there. Destroying the owner asks the running work to stop (work that
// takes the stop flag) and waits for it; results not yet delivered are dropped.
#pragma once

#include <QObject>
#include <atomic>
#include <list>
#include <memory>
#include <thread>
#include <utility>

#include "app/runs/queued_call.h"
#include "engine/run_stats.h"

namespace tessivar::app {

class OffThreadWork final : public QObject {
public:
    explicit OffThreadWork(QObject* parent = nullptr) : QObject(parent) {}
    ~OffThreadWork() override {
        stop_.store(true);
        for (Task& task : tasks_) {
            task.Thread.join();
        }
    }
    OffThreadWork(const OffThreadWork&) = delete;
    OffThreadWork& operator=(const OffThreadWork&) = delete;

    // Set while the owner goes away; long work looks at it.
    const StopFlag& Stop() const { return stop_; }

    // work() on a thread of its own, then done(result) on this object's thread.
    template <typename Work, typename Done>
    void Run(Work work, Done done) {
        JoinFinished();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        Task& task = tasks_.emplace_back();
        task.Finished = finished;
        task.Thread =
            std::thread([this, finished, work = std::move(work), done = std::move(done)]() mutable {
                auto result = work();
                PostQueued(this, [done = std::move(done), result = std::move(result)]() mutable {
                    done(std::move(result));
                });
                finished->store(true);
            });
    }

    // How many of the threads started have not yet ended (for tests).
    std::size_t Running() const {
        std::size_t running = 0;
        for (const Task& task : tasks_) {
            running += task.Finished->load() ? 0 : 1;
        }
        return running;
    }

private:
    struct Task {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Finished;
    };

    void JoinFinished() {
        for (auto it = tasks_.begin(); it != tasks_.end();) {
            if (it->Finished->load()) {
                it->Thread.join();
                it = tasks_.erase(it);
            } else {
                ++it;
            }
        }
    }

    StopFlag stop_{false};
    std::list<Task> tasks_;
};

}  // namespace tessivar::app

/*
 * A watcher thread, started by the constructor, sleeps on changed_ until Step arms a deadline,
 * then waits until that deadline. Step, Done and the destructor each change the shared state under
 * mutex_ and wake it. If an armed step is still unfinished when its deadline passes, the thread
 * appends a message to overrun_ and calls disk_.CutOff(), so the test's blocked call returns with
 * an error. The destructor sets ending_, wakes the thread and joins it.
 */
#include "torture/disk_watchdog.h"

#include <utility>

namespace tessivar::torture {

// thread_ is the last member declared, so it is initialized last: by the time Watch runs, the
// mutex, condition variable and flags already exist.
DiskWatchdog::DiskWatchdog(const FuseDisk& disk) : disk_(disk), thread_([this] { Watch(); }) {}

DiskWatchdog::~DiskWatchdog() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void DiskWatchdog::Step(std::string name, std::chrono::milliseconds limit) {
    {
        const std::lock_guard lock(mutex_);
        step_ = std::move(name);
        limit_ = limit;
        deadline_ = std::chrono::steady_clock::now() + limit;
        armed_ = true;
    }
    changed_.notify_one();
}

void DiskWatchdog::Done() {
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }
    changed_.notify_one();
}

std::string DiskWatchdog::Overrun() const {
    const std::lock_guard lock(mutex_);
    return overrun_;
}

void DiskWatchdog::Watch() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        // A wake-up counts as "no timeout" even when it is spurious; the loop then checks armed_
        // and the deadline again.
        if (changed_.wait_until(lock, deadline_) == std::cv_status::no_timeout) {
            continue;  // a new step, Done or the end: look again
        }
        // This is checked again after a timeout because a Step may have moved deadline_ later just
        // before it, and a Done may have disarmed the watchdog. overrun_ is appended to, so
        // several overruns give one line each.
        if (armed_ && !ending_ && std::chrono::steady_clock::now() >= deadline_) {
            armed_ = false;
            overrun_ += "\"" + step_ + "\" did not end within " + std::to_string(limit_.count()) +
                        " ms; the disk was cut off. Its " +
                        "process then: " + disk_.ProcessState() + "\n";
            disk_.CutOff();
        }
    }
}

}  // namespace tessivar::torture

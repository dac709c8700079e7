// Bounds the test's own steps on a FUSE disk. A system call on a mount whose process no
// longer answers (stopped, or stuck in a request on its own mount) waits in the kernel for
// good, where no deadline of the test reaches it. When a step outlasts its limit, the
// watchdog cuts the disk off: the call returns with an error, the test goes on to fail with
// the step's name and the state of the disk's process, instead of hanging until ctest's
// time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "torture/fuse_disk.h"

namespace tessivar::torture {

class DiskWatchdog {
public:
    explicit DiskWatchdog(const FuseDisk& disk);
    ~DiskWatchdog();
    DiskWatchdog(const DiskWatchdog&) = delete;
    DiskWatchdog& operator=(const DiskWatchdog&) = delete;

    // Starts a step: the disk is cut off unless the next Step or Done comes within limit.
    void Step(std::string name, std::chrono::milliseconds limit);
    // No step runs on the disk.
    void Done();
    // The step that outlasted its limit and what the disk's process was doing then; empty
    // when none did.
    std::string Overrun() const;

private:
    void Watch();

    const FuseDisk& disk_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string step_;
    std::chrono::milliseconds limit_{0};
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool ending_ = false;
    std::string overrun_;
    std::thread thread_;
};

}  // namespace tessivar::torture

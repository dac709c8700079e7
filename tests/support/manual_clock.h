// A clock that a test sets by hand and that counts how often it was read. It may be read
// from another thread (a run's worker) while the test's thread sets it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace tessivar {

class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime now = DateTime()) : now_(now.Seconds()) {}
    DateTime Now() const override {
        reads_.fetch_add(1, std::memory_order_relaxed);
        return DateTime::FromSeconds(now_.load(std::memory_order_relaxed));
    }
    void Set(DateTime now) { now_.store(now.Seconds(), std::memory_order_relaxed); }
    void Advance(std::int64_t seconds) { now_.fetch_add(seconds, std::memory_order_relaxed); }
    int Reads() const { return reads_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> now_;
    mutable std::atomic<int> reads_{0};
};

}  // namespace tessivar

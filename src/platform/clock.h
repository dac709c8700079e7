// The source of "now" for everything that depends on the time, so that tests can set it.
#pragma once

#include <atomic>
#include <ctime>
#include <string>

#include "platform/date_time.h"

namespace tessivar {

class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time, whole seconds.
    virtual DateTime Now() const = 0;
};

// The local wall-clock time of a moment given in seconds since 1970 UTC; the date 0 when
// the system cannot convert it.
DateTime LocalTimeFromUnix(std::time_t seconds);

// A local wall-clock time with the zone's offset from UTC at that moment, in ISO 8601:
// "2026-03-05T14:07:09+08:00". A time that falls twice (the hour the clocks go back) takes
// the zone's own choice.
std::string IsoTimeWithOffset(DateTime local);

// Reads the machine's local time.
class SystemClock final : public Clock {
public:
    DateTime Now() const override;
};

// A clock that tests set by hand; it counts how often it was read.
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

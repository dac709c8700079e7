// The source of "now" for everything that depends on the time, so that tests can set it.
#pragma once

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

// A clock that always reads the one moment it was given: work that runs later or on
// another thread sees the time at which it was asked for.
class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now) : now_(now) {}
    DateTime Now() const override { return now_; }

private:
    DateTime now_;
};

}  // namespace tessivar

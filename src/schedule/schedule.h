// A job's schedule as the next-run rule sees it: the next run, the step and the weekdays
// on which no run may fall. The job record keeps these fields; this value carries them
// into the rule, so the scheduler needs nothing from the jobs.
#pragma once

#include <cstdint>

#include "platform/date_time.h"

namespace tessivar {

struct Schedule {
    DateTime NextRun;
    std::int32_t IntervalMinutes = 0;
    std::int32_t IntervalHours = 0;
    std::int32_t IntervalDays = 0;
    std::int32_t IntervalWeeks = 0;
    std::int32_t IntervalMonths = 0;
    std::int32_t ExcludedWeekdays = 0;  // bit 2^n: no run on weekday n (Sunday 1 .. Saturday 7)
};

}  // namespace tessivar

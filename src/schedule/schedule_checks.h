// The checks of a schedule before it is stored into a job, in the schedule page's order,
// shared by the job editor and the command line.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "schedule/schedule.h"

namespace tessivar {

// Why a schedule is not stored, and whether the page beeps as it says so.
struct ScheduleRefusal {
    std::string Message;
    bool Beep = false;
};

// The counts of the step's units in the page's order: minutes, hours, days, weeks, months.
using StepCounts = std::array<int, 5>;
// The largest count of each unit that a schedule may be given.
inline constexpr StepCounts kStepCountMax = {60, 24, 7, 5, 12};

// The first checks, over everything the page shows: a step of nothing, a step of whole
// weeks (7 days count as a week) that starts on an excluded weekday, every weekday
// excluded. excludedWeekdays holds bits as ExcludedWeekdays; startDate is the start's day
// (empty when the pickers hold no date).
std::optional<ScheduleRefusal> CheckStepChoice(const StepCounts& counts, int excludedWeekdays,
                                               std::optional<DateTime> startDate);

// The schedule as it would be stored: a step that does not move forward, or a schedule
// that never runs again from now on, is refused.
std::optional<ScheduleRefusal> CheckStoredSchedule(const Schedule& schedule, DateTime now);

}  // namespace tessivar

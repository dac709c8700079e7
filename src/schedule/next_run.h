// The next-run rule: a job's NextRun moves forward by its step (minutes, hours, days,
// weeks, months, applied in that order) until it is not in the past and not on an
// excluded weekday. A time on an excluded weekday is replaced by the next step, not by
// the next allowed day: daily at 09:00 without Sundays goes from Saturday to Monday 09:00.
//
// Some schedules have no next run at all: a step that does not move forward, every
// weekday excluded, a step of whole weeks starting on an excluded weekday, or a sequence
// that leaves the calendar (after 9999-12-31). For those the operations return nothing;
// callers keep NextRun unchanged, and IsDue never reports such a job, so the scheduler
// cannot run it over and over. A NextRun that is acceptable as it stands is returned
// without taking a step, even when the step is empty.
//
// Steps with months are taken one by one; a sequence that needs more than a million of
// them (only possible when negative days or hours nearly cancel the months) is treated
// as having no next run.
#pragma once

#include <optional>

#include "schedule/schedule.h"

namespace tessivar {

// One step after t; empty when t, or the time reached during the step, lies outside the
// calendar (DateTime::Min() .. DateTime::Max()). Minutes, hours, days and weeks are added
// as one sum of seconds, then the months, whose day is clamped to the month's last day.
std::optional<DateTime> StepNextRun(const Schedule& schedule, DateTime t);

// The first time in the sequence starting with NextRun that is not before now and not
// on an excluded weekday.
std::optional<DateTime> CatchUpNextRun(const Schedule& schedule, DateTime now);

// The same, but strictly after now.
std::optional<DateTime> AdvanceNextRun(const Schedule& schedule, DateTime now);

// True when the weekday of t is excluded by the schedule (bits 1 Sunday .. 7 Saturday of
// ExcludedWeekdays; the other bits are ignored).
bool IsExcludedWeekday(const Schedule& schedule, DateTime t);

// NextRun has come and the schedule has a next run.
bool IsDue(const Schedule& schedule, DateTime now);

}  // namespace tessivar

// The next-run rule: a job's NextRun moves forward by its step (minutes, hours, days,
// weeks, months, applied in that order) until it is not in the past and not on an
// excluded weekday.
//
// Some schedules have no next run at all: a step that does not move forward, every
// weekday excluded, a step of whole weeks starting on an excluded weekday, or a sequence
// that leaves the calendar (after 9999-12-31). For those the operations return nothing;
// callers keep NextRun unchanged, and IsDue never reports such a job, so the scheduler
// cannot run it over and over.
#pragma once

#include <optional>

#include "jobs/job_record.h"

namespace tessivar {

// One step after t; empty when it leaves the calendar.
std::optional<DateTime> StepNextRun(const JobRecord& job, DateTime t);

// The first time in the sequence starting with NextRun that is not before now and not
// on an excluded weekday.
std::optional<DateTime> CatchUpNextRun(const JobRecord& job, DateTime now);

// The same, but strictly after now.
std::optional<DateTime> AdvanceNextRun(const JobRecord& job, DateTime now);

// True when the weekday of t is excluded by the job.
bool IsExcludedWeekday(const JobRecord& job, DateTime t);

// The job's NextRun has come and its schedule has a next run.
bool IsDue(const JobRecord& job, DateTime now);

}  // namespace tessivar

// The rules of the scheduler's tick: how soon to look again. Which jobs are due is the
// session's rule (JobSession::DueJobs), which the command line's `run --due` takes too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "jobs/job_record.h"
#include "platform/date_time.h"

namespace tessivar::app {

inline constexpr int kSchedulerSoonInterval = 2000;   // ms, while a run is a minute away
inline constexpr int kSchedulerIdleInterval = 30000;  // ms, otherwise

// Whole-minute boundaries from now to next (both cut to the minute): 0 within the same
// minute, negative for a time in the past.
std::int64_t MinutesUntil(DateTime now, DateTime next);

// The interval of the next tick after one that looked at the first `looked` jobs: soon
// when any of them runs within a minute (or is overdue), else idle. The jobs at the
// entries `waiting` (due, but waiting for their disk) do not count.
int NextTickInterval(const JobTable& table, std::size_t looked, DateTime now,
                     const std::vector<std::size_t>& waiting = {});

}  // namespace tessivar::app

// The jobs `run --due` takes: those whose next run has come, except those whose backup
// disk is away. Those wait: they are not run, nothing is written for them and they stay
// due, so that the timer's next start after the disk is plugged in runs them.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/disk_wait.h"

namespace tessivar::cli {

// Says which due jobs wait for their disk, one line each, on a terminal only: a timer
// that starts every few minutes would fill its journal with them.
void SayWaitingJobs(const JobTable& table, const std::vector<DiskWait>& waiting);

}  // namespace tessivar::cli

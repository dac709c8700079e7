// The part of a run (or a preview) between its start and its summary: an ftp address is
// refused, a missing source is reported, and otherwise the source tree is walked into the
// destination.
#pragma once

#include "engine/backup_walk.h"

namespace tessivar {

// job: the job with its work paths set (Source.WorkPath is walked into
// Destination.WorkPath). services.Reporter says whether this is a restore.
void WalkJob(const JobRecord& job, RunStats& stats, WalkServices services, WalkRules rules);

}  // namespace tessivar

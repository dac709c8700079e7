// run --dry-run: shows what a run of each chosen job would copy, and why, and what its
// sync would remove, with the counts the run would report. Nothing is written: no backup,
// no run log, no log-index row, no job file.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/item_restore.h"
#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar::cli {

// Removes every "--dry-run" from the arguments of run; true when there was one.
bool TakeDryRunFlag(std::vector<std::string_view>& args);

// Previews the jobs at those indexes, in order, on standard output: a heading, one line
// per item, the totals. True when some item could not be read (or the preview was
// stopped).
bool PreviewJobs(const JobTable& table, const std::vector<std::size_t>& indexes,
                 const Clock& clock);

// Previews the restore of one item: what it would restore and leave, with the counts.
// True when some item could not be read.
bool PreviewItemRestoreJob(const JobRecord& job, const ItemRestoreRequest& request,
                           const Clock& clock);

}  // namespace tessivar::cli

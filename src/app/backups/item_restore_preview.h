// What a restore of one folder to its place will do, in words for the question asked
// before it: the files it will restore (the first of them, and how many more), and the
// counts. Made by the restore's dry run, which reads but writes nothing.
#pragma once

#include <cstddef>
#include <string>

#include "engine/item_restore.h"
#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar::app {

// The question names at most this many files; the rest are counted.
inline constexpr std::size_t kPreviewLinesInQuestion = 12;

// Reads the backup and the source: call it off the window's thread.
std::string ItemRestorePreviewText(const JobRecord& job, const ItemRestoreRequest& request,
                                   const Clock& clock);

}  // namespace tessivar::app

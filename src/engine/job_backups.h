// A job's backups as they lie in its destination: for a destination with date tokens every
// dated folder that holds a backup of the source, for any other destination its one
// backup folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar {

struct JobBackup {
    // The backup folder in the form FindLatestBackup gives (no trailing "/").
    std::string Folder;
    // What names it to the user: the dated part of its path ("2026-12-14-09-30", or
    // "2026/12-14" over two levels); for an undated job the destination's last folder.
    std::string Name;
    // When the run that made it started: the date its name gives when the template holds a
    // year, else the folder's modification time.
    DateTime Started;
};

// Newest first. Empty when the job has no backup yet.
std::vector<JobBackup> ListJobBackups(const JobRecord& job, const Clock& clock);

// The backup that `wanted` names: its Name or its Folder (a trailing "/" allowed);
// nullopt when none does.
std::optional<JobBackup> FindBackupByName(const std::vector<JobBackup>& backups,
                                          std::string_view wanted);

// The newest backup started at or before the moment; nullopt when all are later.
std::optional<JobBackup> NewestBackupAtOrBefore(const std::vector<JobBackup>& backups,
                                                DateTime moment);

}  // namespace tessivar

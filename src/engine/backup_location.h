// Where a job's existing backup is. A backup is written into the destination as the
// template gives it at the start of the run, so for a destination with date tokens the
// backup to restore, verify or open is in the newest dated folder that holds one, never
// in the folder the template gives now (which no run has written yet).
#pragma once

#include <string>

#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar {

struct LatestBackup {
    // The backup folder in the form BackupFolder gives (no trailing "/"). When no dated
    // folder holds a backup: the destination template followed by the source's folder
    // name, for messages.
    std::string Folder;
    bool Found = false;
    bool Dated = false;  // the destination has date tokens
};

LatestBackup FindLatestBackup(const JobRecord& job, const Clock& clock);

// The folder to show for the job's destination: the folder of its newest backup for a
// dated job (the destination before its first token when there is none yet), else the
// destination as the template gives it.
std::string DestinationFolderToOpen(const JobRecord& job, const Clock& clock);

}  // namespace tessivar

// What a restore would replace, asked before it starts: how many files of the job's source
// folder are newer than their copies in the backup. A restore that puts those back would
// bring an older version over newer work (which then goes to the trash).
#pragma once

#include <cstdint>
#include <string>

#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar {

struct NewerInSource {
    std::string BackupFolder;  // the newest backup (FindLatestBackup), compared with the source
    bool BackupFound = false;
    std::int64_t Files = 0;  // files of the source newer than their backup copy
};

// Walks the newest backup and compares every file's time with the source's file of the
// same path (more than a second newer, as a backup's compare sees it). Reads only; links
// are never followed.
NewerInSource CountNewerInSource(const JobRecord& job, const Clock& clock);

}  // namespace tessivar

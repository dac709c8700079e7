// What the backup browser's list says of each backup beyond its time and name: the status
// and the size its version record gives. A backup without a record (made before the job
// kept versions, or an undated job's one folder) says nothing of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/job_backups.h"
#include "engine/version_record.h"

namespace tessivar::app {

struct BackupFacts {
    std::string Status;  // "完整", "有失敗", "未完成"; empty without a record
    std::string Size;    // what the version holds, copied and shared; empty without a record
};

BackupFacts FactsOfBackup(const std::optional<VersionRecord>& record);

// Reads each backup's record: call it off the window's thread.
std::vector<BackupFacts> ReadBackupFacts(const std::vector<JobBackup>& backups);

}  // namespace tessivar::app

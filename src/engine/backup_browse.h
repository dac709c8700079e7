// What a browser of a job's backups reads: one folder of one backup at a time (a folder is
// listed only when it is opened), each entry with whether the source still holds it, and a
// search by name through one backup or all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_backups.h"
#include "engine/run_stats.h"
#include "jobs/job_record.h"

namespace tessivar {

struct BackupEntry {
    std::string Name;
    bool Folder = false;
    std::int64_t Size = 0;  // 0 for a folder
    DateTime Modified;      // local
    // The job's source holds an entry of this name at the same place (of any kind).
    bool InSource = true;
};

struct BackupFolderListing {
    int Error = 0;  // errno when the folder could not be listed
    // Folders first, then files, each in byte order of their names.
    std::vector<BackupEntry> Entries;
};

// The folder `relative` (below the backup's root; empty for the root) of the backup.
BackupFolderListing ListBackupFolder(const JobRecord& job, const JobBackup& backup,
                                     std::string_view relative);

struct FoundItem {
    std::size_t Backup = 0;  // its index in the backups searched
    std::string Item;        // below the backup's root
    bool Folder = false;
};

// Every entry whose name holds `text` (letter case aside), in each of the backups, tree by
// tree; at most `most` of them. Stops early when stop is set.
std::vector<FoundItem> FindInBackups(const std::vector<JobBackup>& backups, std::string_view text,
                                     std::size_t most, const StopFlag& stop);

}  // namespace tessivar

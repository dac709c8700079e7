// Restoring one file or folder of a job from one of its backups, to one of three places:
// back to where it was in the source, beside it under a name that says which backup it
// came from, or into a folder the user picks. A file that a restore would replace and
// that differs from the backup's goes to the trash first; a folder's restore copies what
// differs (by size and time) and removes nothing.
#pragma once

#include <string>
#include <string_view>

#include "engine/backup_walk.h"
#include "engine/job_backups.h"
#include "engine/run_stats.h"
#include "jobs/job_record.h"

namespace tessivar {

enum class ItemTarget {
    InPlace,     // where it was in the source
    Beside,      // beside it: "報告 (還原 2026-12-14 09.30).txt"
    IntoFolder,  // FOLDER/NAME, never the item's whole path below the source
};

struct ItemRestoreRequest {
    std::string Item;  // relative to the job's source (ItemPathInSource)
    JobBackup Backup;  // restored from
    ItemTarget Target = ItemTarget::InPlace;
    std::string Folder;  // IntoFolder: the folder picked
};

// "報告 (還原 2026-12-14 09.30).txt", the time that of the backup's start; number > 1:
// "報告 (還原 2026-12-14 09.30 2).txt". A folder's name takes the mark at its end.
std::string BesideName(std::string_view name, DateTime started, int number, bool folder);

// The item in the backup, and where it goes (no trailing "/"). Beside: the first of the
// names BesideName gives that nothing holds yet.
std::string ItemInBackup(const ItemRestoreRequest& request);
std::string ItemDestination(const JobRecord& job, const ItemRestoreRequest& request);

// Restores (or, with preview rules, previews) the item from `from` to `to`, reporting
// every file through the services. Only the item is read: a file is one copy, a folder is
// walked.
void WalkItem(const JobRecord& job, RunStats& stats, WalkServices services, bool preview,
              const std::string& from, const std::string& to);

}  // namespace tessivar

// The versions of one file or folder of a job across its backups. Only the item's own path
// is looked at in each backup, never a tree, so a file's history costs one status query
// per backup however large the backups are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_backups.h"
#include "jobs/job_record.h"

namespace tessivar {

// A path as the job's item: relative to its source, "." and ".." resolved, no trailing
// "/". nullopt for a path outside the source (an absolute path elsewhere, or ".." above
// it) and for the source itself.
std::optional<std::string> ItemPathInSource(const JobRecord& job, std::string_view path);

struct ItemVersion {
    // The oldest and the newest backup of the run that hold this same version (the same
    // when one backup holds it).
    JobBackup First;
    JobBackup Until;
    bool Folder = false;
    std::int64_t Size = 0;
    DateTime Modified;  // local
};

// Newest first. Backups next to each other that hold the same version (the same file by
// device and inode, as a hard-linked backup keeps it, or the same kind, size and
// modification second) give one entry; a backup without the item breaks the run, so a
// file deleted and made again shows twice. backups: newest first, as ListJobBackups
// gives them.
std::vector<ItemVersion> ItemVersions(const std::vector<JobBackup>& backups, std::string_view item);

}  // namespace tessivar

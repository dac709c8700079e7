// The commands about one file or folder of a job: `versions` lists the item's versions
// across the job's backups, and `restore --item` restores it from one of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/item_restore.h"
#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar::cli {

// versions NAME PATH [--json]: the arguments after the command; nullopt for bad usage.
struct VersionsArguments {
    std::string Name;
    std::string Path;
    bool Json = false;
};
std::optional<VersionsArguments> ParseVersionsArguments(const std::vector<std::string_view>& args);

// One line per distinct version on standard output, newest first (with --json one object
// a line). False, after saying why on stderr, when the path is no item of the job or no
// backup holds it.
bool PrintItemVersions(const JobRecord& job, const VersionsArguments& arguments,
                       const Clock& clock);

// True when restore's arguments ask for one item (they hold --item).
bool RestoresOneItem(const std::vector<std::string_view>& args);

// restore NAME --item PATH [--from BACKUP] [--beside | --to FOLDER] [--dry-run] [--json].
struct ItemRestoreArguments {
    std::string Name;
    std::string Path;
    std::optional<std::string> From;
    ItemTarget Target = ItemTarget::InPlace;
    std::string Folder;  // --to, made absolute against the folder the command was given in
    bool DryRun = false;
    bool Json = false;
};
// nullopt for bad usage (said on stderr).
std::optional<ItemRestoreArguments> ParseItemRestoreArguments(
    const std::vector<std::string_view>& args, const std::string& workingFolder);

// The backup and the item the arguments name; nullopt, after saying why on stderr, when
// the path is no item of the job, no backup fits --from, or the backup lacks the item.
// Without --from: the newest backup that holds it.
std::optional<ItemRestoreRequest> ResolveItemRestore(const JobRecord& job,
                                                     const ItemRestoreArguments& arguments,
                                                     const Clock& clock);

}  // namespace tessivar::cli

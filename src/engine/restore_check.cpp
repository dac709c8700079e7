/*
 * Counts the files that a restore from the newest backup would bring back over newer source files.
 * The backup tree is walked with a stack of paths relative to both roots. For each pair of folders
 * the backup side is listed, and each regular file is compared with the source entry of the same
 * name through ReasonToCopy, with the time and new-only flags; only the Newer verdict counts.
 */
#include "engine/restore_check.h"

#include <vector>

#include "engine/backup_location.h"
#include "engine/compare.h"
#include "platform/folder_scan.h"
#include "platform/path_rules.h"

namespace tessivar {

NewerInSource CountNewerInSource(const JobRecord& job, const Clock& clock) {
    NewerInSource result;
    const LatestBackup latest = FindLatestBackup(job, clock);
    result.BackupFolder = latest.Folder;
    result.BackupFound = latest.Found;
    // With no backup, Files stays 0 and BackupFound false.
    if (!latest.Found) {
        return result;
    }
    // Folders still to compare, as paths below both roots: only the pair being compared
    // is open, however wide the tree.
    const std::string backupRoot = AddBackslash(latest.Folder);
    const std::string sourceRoot = AddBackslash(job.Source.Path);
    // The empty relative path stands for the two roots themselves.
    std::vector<std::string> pending{std::string()};
    FolderListing listing;
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const UniqueFd backup(OpenFolderPath(backupRoot + relative));
        const UniqueFd source(OpenFolderPath(sourceRoot + relative));
        // A folder missing or unopenable on either side is skipped together with everything below
        // it.
        if (!backup.Valid() || !source.Valid()) {
            continue;
        }
        listing.Clear();
        ListFolder(backup.Get(), listing);
        for (const ListedEntry& entry : listing.Entries) {
            // Entries whose stat failed are skipped rather than counted.
            if (entry.StatError != 0) {
                continue;
            }
            const char* name = listing.NameZ(entry);
            if (entry.Stat.Kind == EntryKind::Folder) {
                // The trailing slash lets the next level append names directly.
                pending.push_back(relative + std::string(listing.Name(entry)) + "/");
                continue;
            }
            EntryStat current;
            // The source entry must exist and be a regular file too; a missing file or a folder of
            // that name is not counted.
            if (entry.Stat.Kind == EntryKind::File && StatAt(source.Get(), name, current) == 0 &&
                current.Kind == EntryKind::File &&
                ReasonToCopy(current, &entry.Stat, kCompareTime | kCompareNewOnly) ==
                    CopyReason::Newer) {
                ++result.Files;
            }
        }
    }
    return result;
}

}  // namespace tessivar

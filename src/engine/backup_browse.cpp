/*
 * Reads a job's backups for browsing. ListBackupFolder lists one backup folder, checks each name
 * against the same folder under the job's source and sorts folders before files. FindInBackups
 * walks each backup tree with a stack of relative paths, matching names without regard to letter
 * case, and stops at the stop flag or once most items are found.
 */
#include "engine/backup_browse.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/folder_scan.h"
#include "platform/text_case.h"

namespace tessivar {
namespace {

// An empty relative path means the root itself: Below("/b", "") is "/b", Below("/b", "x/y") is
// "/b/x/y".
std::string Below(std::string_view root, std::string_view relative) {
    std::string path(root);
    if (!relative.empty()) {
        path.append("/").append(relative);
    }
    return path;
}

}  // namespace

BackupFolderListing ListBackupFolder(const JobRecord& job, const JobBackup& backup,
                                     std::string_view relative) {
    BackupFolderListing result;
    const int fd = OpenFolderPath(Below(backup.Folder, relative));
    if (fd < 0) {
        // OpenFolderPath returns a negative errno on failure; it is stored positive and the
        // listing stays empty.
        result.Error = -fd;
        return result;
    }
    const UniqueFd folder(fd);
    FolderListing listing;
    // The listing's error is recorded, and the loop below still goes through whatever entries
    // listing holds.
    result.Error = ListFolder(fd, listing);
    // The same folder in the source, once: each entry is then one query relative to it.
    std::string source = job.Source.Path;
    // Trailing slashes are dropped but a lone "/" is kept, so "/src//" with "a" gives "/src/a".
    while (source.size() > 1 && source.back() == '/') {
        source.pop_back();
    }
    const int sourceFd = OpenFolderPath(Below(source, relative));
    // When the source folder cannot be opened, every entry's InSource is false.
    const UniqueFd sourceFolder(sourceFd >= 0 ? sourceFd : -1);
    for (const ListedEntry& listed : listing.Entries) {
        BackupEntry entry;
        entry.Name = listing.Name(listed);
        if (listed.StatError == 0) {
            entry.Folder = listed.Stat.Kind == EntryKind::Folder;
            entry.Size = entry.Folder ? 0 : listed.Stat.Size;
            entry.Modified = LocalTimeFromUnix(listed.Stat.Modified.tv_sec);
        }
        EntryStat current;
        // Only whether the name exists there is asked; its kind is not compared.
        entry.InSource = sourceFd >= 0 && StatAt(sourceFd, listing.NameZ(listed), current) == 0;
        result.Entries.push_back(std::move(entry));
    }
    std::sort(result.Entries.begin(), result.Entries.end(),
              [](const BackupEntry& a, const BackupEntry& b) {
                  // Folders sort before files; within each group names compare by bytes, so "B"
                  // comes before "a".
                  return a.Folder != b.Folder ? a.Folder : a.Name < b.Name;
              });
    return result;
}

std::vector<FoundItem> FindInBackups(const std::vector<JobBackup>& backups, std::string_view text,
                                     std::size_t most, const StopFlag& stop) {
    std::vector<FoundItem> found;
    const std::string wanted = LowerCaseText(text);
    FolderListing listing;
    for (std::size_t index = 0; index < backups.size(); ++index) {
        // Folders still to search, below the backup's root: one open at a time.
        std::vector<std::string> pending{std::string()};
        while (!pending.empty()) {
            if (stop.load(std::memory_order_relaxed) || found.size() >= most) {
                return found;
            }
            // Taking from the back makes the search depth first within each backup.
            const std::string relative = std::move(pending.back());
            pending.pop_back();
            const UniqueFd folder(OpenFolderPath(Below(backups[index].Folder, relative)));
            if (!folder.Valid()) {
                continue;
            }
            listing.Clear();
            ListFolder(folder.Get(), listing);
            for (const ListedEntry& entry : listing.Entries) {
                const std::string_view name = listing.Name(entry);
                const std::string item =
                    relative.empty() ? std::string(name) : relative + "/" + std::string(name);
                const bool isFolder = entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder;
                if (isFolder) {
                    pending.push_back(item);
                }
                // A folder is queued whether or not it matches, so matches inside it are still
                // found; the size check stops adding past most within one listing.
                if (found.size() < most && LowerCaseText(name).find(wanted) != std::string::npos) {
                    found.push_back(FoundItem{index, item, isFolder});
                }
            }
        }
    }
    return found;
}

}  // namespace tessivar

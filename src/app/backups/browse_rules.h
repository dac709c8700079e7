// Folder backups/: browsing a job's backups, one item's versions and its restore.
//
// The rules of the dialog that browses a job's backups, apart from its widgets: the list of
// backups, the tree of the one selected (each folder listed only when it is opened, the
// listing made off the window's thread and handed back here), the search by name in that
// backup or in all, the switch that shows only what the source no longer holds, and the
// selected item's versions and restore. A test drives it without widgets.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backup_browse.h"
#include "engine/item_restore.h"
#include "engine/item_versions.h"
#include "engine/job_backups.h"
#include "jobs/job_record.h"

namespace tessivar::app {

inline constexpr std::string_view kBrowseMenuCaption = "瀏覽備份與還原...";
inline constexpr std::string_view kOnlyMissingCaption = "只顯示來源中已不存在的項目";
inline constexpr std::string_view kListingText = "正在讀取...";
inline constexpr std::string_view kNoBackupText = "這個備份專案還沒有任何備份";
// The search lists at most this many items.
inline constexpr std::size_t kMostFound = 1000;

class BrowseRules {
public:
    // backups: newest first, as ListJobBackups gives them. The newest is selected.
    BrowseRules(JobRecord job, std::vector<JobBackup> backups);

    const JobRecord& Job() const { return job_; }

    // The backups list, one row per backup: when it started and its name.
    struct BackupRow {
        std::string Started;
        std::string Name;
    };
    std::vector<BackupRow> BackupRows() const;
    std::optional<std::size_t> SelectedBackup() const { return selected_; }
    // Another backup: its tree starts again, from its root, and the selected item goes.
    void SelectBackup(std::size_t index);
    // Empty while there is something to show, else why there is not (no backup yet).
    std::string_view EmptyText() const;

    // The folder (below the backup's root, "" for the root) was opened. True when it must
    // be listed now (ListBackupFolder off the window's thread, then Listed): a folder is
    // listed once per selected backup.
    bool Open(const std::string& folder);
    // A listing arrived; one of a backup that is no longer selected is dropped.
    void Listed(std::size_t backup, const std::string& folder, BackupFolderListing listing);
    // The folder is being listed: the tree shows kListingText under it.
    bool Listing(const std::string& folder) const;
    // The rows of a listed folder, as shown. With only-missing on, the files the source
    // still holds are left out; folders stay, as deleted files may lie below them.
    std::vector<BackupEntry> Rows(const std::string& folder) const;
    void SetOnlyMissing(bool on) { onlyMissing_ = on; }
    // Whether a listed entry is among the rows shown with only-missing on or off.
    static bool Shown(const BackupEntry& entry, bool onlyMissing) {
        return !onlyMissing || entry.Folder || !entry.InSource;
    }
    bool OnlyMissing() const { return onlyMissing_; }

    // The search: allowed for a text that is not blank. Start takes it and says which
    // backups FindInBackups is to search (the selected one, or all); Found takes the result.
    static bool SearchAllowed(std::string_view text);
    std::vector<JobBackup> StartSearch(std::string_view text, bool allBackups);
    void Found(std::vector<FoundItem> items);
    struct FoundRow {
        std::size_t Backup = 0;  // index in the backups list
        std::string BackupName;
        std::string Item;
        bool Folder = false;
    };
    const std::vector<FoundRow>& FoundRows() const { return found_; }

    // An item was selected in the tree (of the selected backup) or in the search's list.
    void SelectItem(std::size_t backup, std::string item, bool folder);
    void ClearItem() { item_.reset(); }
    // Versions and the three restores need a selected item.
    bool ItemActionsEnabled() const { return item_.has_value(); }
    // The selected item's versions across all the backups, newest first.
    std::vector<ItemVersion> Versions() const;
    // The restore of the selected item from its backup to the target.
    std::optional<ItemRestoreRequest> RestoreRequest(ItemTarget target,
                                                     const std::string& folder = {}) const;
    // What is asked before a restore to its place: the item, the backup's time and, when a
    // current file is there, both modification times and that it goes to the trash.
    // currentModified: the current file's time; nullopt when nothing is there.
    std::string InPlaceQuestion(std::optional<DateTime> currentModified) const;

private:
    struct Item {
        std::size_t Backup;
        std::string Path;
        bool Folder;
    };

    JobRecord job_;
    std::vector<JobBackup> backups_;
    std::optional<std::size_t> selected_;
    std::map<std::string, BackupFolderListing> listed_;
    std::set<std::string> listing_;
    bool onlyMissing_ = false;
    std::vector<std::size_t> searched_;  // the backups the running search covers
    std::vector<FoundRow> found_;
    std::optional<Item> item_;
};

}  // namespace tessivar::app

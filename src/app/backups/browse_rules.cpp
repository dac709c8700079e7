/*
 * Holds the backup browser's state for one job: the backups list and the selected one, the folders
 * of that backup that are listed or still being listed, the search's scope and results, and the
 * selected item. Listings and search results are made elsewhere and handed back through Listed and
 * Found, which check them against the current state before keeping them. Selecting another backup
 * clears its listings and the selected item. StartSearch records which backup indices are
 * searched, and Found maps each result back to its index in the backups list.
 */
#include "app/backups/browse_rules.h"

#include <algorithm>

#include "platform/date_text.h"

namespace tessivar::app {

BrowseRules::BrowseRules(JobRecord job, std::vector<JobBackup> backups)
    : job_(std::move(job)), backups_(std::move(backups)) {
    // With no backups, selected_ stays empty, and Open and StartSearch then refuse everything.
    if (!backups_.empty()) {
        selected_ = 0;
    }
}

std::vector<BrowseRules::BackupRow> BrowseRules::BackupRows() const {
    std::vector<BackupRow> rows;
    for (const JobBackup& backup : backups_) {
        rows.push_back({GeneralDateText(backup.Started), backup.Name});
    }
    return rows;
}

void BrowseRules::SelectBackup(std::size_t index) {
    // An out-of-range index is ignored. Selecting the backup already selected keeps its tree and
    // item.
    if (index >= backups_.size() || selected_ == index) {
        return;
    }
    selected_ = index;
    // Emptying both sets makes Open answer true again for every folder. A listing still pending
    // for the old backup is then dropped by Listed.
    listed_.clear();
    listing_.clear();
    item_.reset();
}

std::string_view BrowseRules::EmptyText() const {
    return backups_.empty() ? kNoBackupText : std::string_view();
}

bool BrowseRules::Open(const std::string& folder) {
    // A folder that is already listed or being listed answers false, so it is requested only once
    // per selected backup.
    if (!selected_ || listed_.count(folder) != 0 || listing_.count(folder) != 0) {
        return false;
    }
    listing_.insert(folder);
    return true;
}

void BrowseRules::Listed(std::size_t backup, const std::string& folder,
                         BackupFolderListing listing) {
    // A folder that is not awaited makes erase return 0, so a second arrival for the same folder
    // is dropped. A successful erase moves the folder from listing_ to listed_.
    if (selected_ != backup || listing_.erase(folder) == 0) {
        return;
    }
    listed_[folder] = std::move(listing);
}

bool BrowseRules::Listing(const std::string& folder) const {
    return listing_.count(folder) != 0;
}

std::vector<BackupEntry> BrowseRules::Rows(const std::string& folder) const {
    const auto found = listed_.find(folder);
    if (found == listed_.end()) {
        // An unlisted folder and a listed folder with no shown rows both give an empty result.
        // Listing tells the two apart.
        return {};
    }
    std::vector<BackupEntry> rows;
    for (const BackupEntry& entry : found->second.Entries) {
        // onlyMissing_ is read on each call, so SetOnlyMissing takes effect without listing the
        // folder again.
        if (Shown(entry, onlyMissing_)) {
            rows.push_back(entry);
        }
    }
    return rows;
}

bool BrowseRules::SearchAllowed(std::string_view text) {
    // Only spaces and tabs count as blank. "" and " \t" are refused, and " a" is allowed.
    return text.find_first_not_of(" \t") != std::string_view::npos;
}

std::vector<JobBackup> BrowseRules::StartSearch(std::string_view text, bool allBackups) {
    // Clearing before the checks means that a refused search also empties the previous results.
    searched_.clear();
    found_.clear();
    if (!SearchAllowed(text) || !selected_) {
        return {};
    }
    // With four backups, searching all gives searched_ {0,1,2,3}. Otherwise it holds only the
    // selected index, for example {2}.
    if (allBackups) {
        for (std::size_t i = 0; i < backups_.size(); ++i) {
            searched_.push_back(i);
        }
    } else {
        searched_.push_back(*selected_);
    }
    std::vector<JobBackup> scope;
    for (const std::size_t index : searched_) {
        scope.push_back(backups_[index]);
    }
    return scope;
}

void BrowseRules::Found(std::vector<FoundItem> items) {
    found_.clear();
    for (FoundItem& item : items) {
        // item.Backup is a position in the returned scope, not in backups_. With searched_ {2}, an
        // item with Backup 0 maps to backups_[2], and one with Backup 1 is skipped.
        if (item.Backup >= searched_.size()) {
            continue;
        }
        const std::size_t backup = searched_[item.Backup];
        found_.push_back({backup, backups_[backup].Name, std::move(item.Item), item.Folder});
    }
}

void BrowseRules::SelectItem(std::size_t backup, std::string item, bool folder) {
    // An empty path or a backup out of range clears the selection, which disables the item
    // actions.
    if (backup >= backups_.size() || item.empty()) {
        item_.reset();
        return;
    }
    item_ = Item{backup, std::move(item), folder};
}

std::vector<ItemVersion> BrowseRules::Versions() const {
    return item_ ? ItemVersions(backups_, item_->Path) : std::vector<ItemVersion>();
}

std::optional<ItemRestoreRequest> BrowseRules::RestoreRequest(ItemTarget target,
                                                              const std::string& folder) const {
    // Only IntoFolder needs a destination, and an empty folder refuses it.
    if (!item_ || (target == ItemTarget::IntoFolder && folder.empty())) {
        return std::nullopt;
    }
    return ItemRestoreRequest{item_->Path, backups_[item_->Backup], target, folder};
}

std::string BrowseRules::InPlaceQuestion(std::optional<DateTime> currentModified) const {
    if (!item_) {
        return {};
    }
    const JobBackup& backup = backups_[item_->Backup];
    // Joins source and item with exactly one slash. "/home/a" and "docs/x.txt" give
    // "/home/a/docs/x.txt", and a source already ending in '/' gets no second one.
    std::string source = job_.Source.Path;
    if (!source.empty() && source.back() != '/') {
        source += '/';
    }
    const std::string path = source + item_->Path;
    if (item_->Folder) {
        return "要將 " + GeneralDateText(backup.Started) + " 備份中的資料夾還原到 " + path +
               " 嗎？\r\n內容不同的檔案會先移到資源回收筒，資料夾中的其他項目都會保留。";
    }
    std::string question =
        "要以 " + GeneralDateText(backup.Started) + " 備份中的版本還原 " + path + " 嗎？";
    // Only the item's own backup is searched here, and only the first version found supplies the
    // backup's modification time.
    const std::vector<ItemVersion> inBackup = ItemVersions({backup}, item_->Path);
    // With no current file, the question is only its first sentence.
    if (currentModified) {
        question += "\r\n目前的檔案修改於 " + GeneralDateText(*currentModified);
        if (!inBackup.empty()) {
            question += "，備份中的版本修改於 " + GeneralDateText(inBackup.front().Modified);
        }
        question += "；目前的檔案若與備份不同，會先移到資源回收筒。";
    }
    return question;
}

}  // namespace tessivar::app

#include "engine/sync_deletion.h"

#include <algorithm>
#include <vector>

#include "platform/folder_scan.h"
#include "platform/trash.h"

namespace tessivar {
namespace {

struct SourceName {
    std::string_view Name;
    bool IsFolder;
};

}  // namespace

void SyncDeletion::Report(std::string_view literal, std::string_view item,
                          std::string_view trailer) {
    log_.AddAction(literal, item, trailer);
    // The label shows the log's literal without the ": " that follows the time stamp.
    std::string label(literal.substr(2));
    label.append(item);
    label.append(trailer);
    observer_.OnDestinationLabel(label);
}

void SyncDeletion::SyncDeleteEntries(const FolderBatch& source, int destinationFd,
                                     const std::string& destinationPath, std::string_view keep) {
    if (stop_.load(std::memory_order_relaxed)) {
        return;
    }
    if (source.FolderError != 0 || !source.Folder) {
        // The folder pass counts and logs the unreadable folder itself.
        return;
    }
    std::vector<SourceName> names;
    names.reserve(source.Listing.Entries.size());
    for (const ListedEntry& entry : source.Listing.Entries) {
        if (entry.StatError != 0) {
            ++stats_.FilesFailed;
            log_.AddAction(sync_text::kSourceIncomplete, source.SourcePath);
            return;
        }
        names.push_back({source.Listing.Name(entry), entry.Stat.Kind == EntryKind::Folder});
    }
    std::sort(names.begin(), names.end(),
              [](const SourceName& a, const SourceName& b) { return a.Name < b.Name; });

    FolderListing destination;
    if (ListFolder(destinationFd, destination) != 0) {
        return;
    }
    for (const ListedEntry& entry : destination.Entries) {
        if (stop_.load(std::memory_order_relaxed)) {
            return;
        }
        const std::string_view name = destination.Name(entry);
        if (!keep.empty() && name == keep) {
            continue;
        }
        const bool isFolder = entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder;
        const auto found =
            std::lower_bound(names.begin(), names.end(), name,
                             [](const SourceName& a, std::string_view b) { return a.Name < b; });
        if (found != names.end() && found->Name == name && found->IsFolder == isFolder) {
            continue;
        }
        const std::string path = destinationPath + std::string(name);
        if (isFolder) {
            SyncDeleteFolder(destinationFd, destination.NameZ(entry), path + "/");
            continue;
        }
        const bool removed = RemoveFile(destinationFd, destination.NameZ(entry), path);
        if (recycle_) {
            Report(removed ? sync_text::kRecycled : sync_text::kRecycleFailed, name,
                   removed ? std::string_view() : sync_text::kFileInUse);
        } else {
            Report(removed ? sync_text::kFileDeleted : sync_text::kFileNotDeleted, name,
                   removed ? std::string_view() : sync_text::kFileInUse);
        }
    }
}

bool SyncDeletion::RemoveFile(int folderFd, const char* name, const std::string& path) {
    if (recycle_) {
        if (ApiFileRecycle(path)) {
            ++stats_.FilesRecycled;
            return true;
        }
    } else if (DeleteEntryAt(folderFd, name) == 0) {
        ++stats_.SyncFilesDeleted;
        return true;
    }
    ++stats_.FilesFailed;
    return false;
}

void SyncDeletion::SyncDeleteFolder(int parentFd, const char* name, const std::string& path) {
    if (stop_.load(std::memory_order_relaxed)) {
        return;
    }
    const int fd = OpenFolderAt(parentFd, name);
    if (fd < 0) {
        return;
    }
    {
        const UniqueFd folder(fd);
        FolderListing listing;
        if (ListFolder(fd, listing) != 0) {
            return;
        }
        for (const ListedEntry& entry : listing.Entries) {
            if (stop_.load(std::memory_order_relaxed)) {
                return;
            }
            const std::string child = path + std::string(listing.Name(entry));
            if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder) {
                SyncDeleteFolder(fd, listing.NameZ(entry), child + "/");
            } else {
                RemoveFile(fd, listing.NameZ(entry), child);
            }
        }
    }
    bool removed = false;
    if (recycle_) {
        removed = ApiFolderRecycle(path);
        stats_.FoldersRecycled += removed ? 1 : 0;
    } else {
        removed = RemoveFolderAt(parentFd, name) == 0;
        stats_.SyncFoldersDeleted += removed ? 1 : 0;
    }
    if (!removed) {
        ++stats_.FilesFailed;
    }
    if (recycle_) {
        Report(removed ? sync_text::kRecycled : sync_text::kRecycleFailed, path,
               removed ? std::string_view() : sync_text::kFolderInUse);
    } else {
        Report(removed ? sync_text::kFolderDeleted : sync_text::kFolderNotDeleted, path,
               removed ? std::string_view() : sync_text::kFolderInUse);
    }
}

}  // namespace tessivar

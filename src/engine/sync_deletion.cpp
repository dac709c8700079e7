/*
 * Removes from a destination, one folder level per call, whatever the source listing no longer
 * holds. SyncDeleteEntries sorts the source names and looks each destination entry up in them. An
 * entry without a match of the same kind is removed through Remove, or, for a folder, emptied
 * depth-first by SyncDeleteFolder and then removed itself. Remove trashes, deletes, or in a
 * preview does nothing, and leaves the trash's reason in removeError_, which the reporter call
 * that follows reads. The stop flag is checked before each entry.
 */
#include "engine/sync_deletion.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/folder_scan.h"
#include "platform/trash.h"

namespace tessivar {
namespace {

// Names are views into the source batch's listing and stay valid only while that batch lives.
struct SourceName {
    std::string_view Name;
    bool IsFolder;
};

}  // namespace

bool SyncDeletion::ListDestination(int folderFd, const std::string& path, FolderListing& listing) {
    // An injected list fault makes the listing fail in the same way a real failure does.
    if (InjectedFault(faults_, FaultPoint::List, path) != 0) {
        return false;
    }
    return ListFolder(folderFd, listing) == 0;
}

bool SyncDeletion::SourceLooksAbsent(const FolderBatch& sourceRoot, int destinationFd,
                                     const std::string& destinationPath, std::string_view keep) {
    // A root that could not be opened or listed, or that has entries, is never taken as absent.
    if (sourceRoot.FolderError != 0 || !sourceRoot.Folder || !sourceRoot.Listing.Entries.empty()) {
        return false;
    }
    FolderListing destination;
    if (!ListDestination(destinationFd, destinationPath, destination)) {
        return false;
    }
    // keep is left out, so a backup that holds only the copier's temporary folder counts as empty.
    const bool backupHoldsSomething =
        std::any_of(destination.Entries.begin(), destination.Entries.end(),
                    [&](const ListedEntry& entry) { return destination.Name(entry) != keep; });
    if (backupHoldsSomething) {
        reporter_.SyncSkipped(sourceRoot.SourcePath, sync_text::kSourceEmpty);
    }
    return backupHoldsSomething;
}

void SyncDeletion::SyncDeleteEntries(const FolderBatch& source, int destinationFd,
                                     const std::string& destinationPath, std::string_view keep) {
    // Cleared first, so after any early return WouldRemove is empty.
    wouldRemove_.clear();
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
        // One unreadable status abandons the whole level before the destination is even listed.
        if (entry.StatError != 0) {
            reporter_.SyncSkipped(source.SourcePath, std::string_view());
            return;
        }
        names.push_back({source.Listing.Name(entry), entry.Stat.Kind == EntryKind::Folder});
    }
    // Sorted with the same byte-wise "<" that lower_bound uses below; the two orders must agree.
    std::sort(names.begin(), names.end(),
              [](const SourceName& a, const SourceName& b) { return a.Name < b.Name; });

    FolderListing destination;
    if (!ListDestination(destinationFd, destinationPath, destination)) {
        // Stale copies would stay unseen: the user must learn that this folder was skipped.
        reporter_.SyncSkipped(destinationPath, sync_text::kDestinationUnreadable);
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
        // An entry whose status failed counts as a file, so it is removed with the file calls.
        const bool isFolder = entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder;
        const auto found =
            std::lower_bound(names.begin(), names.end(), name,
                             [](const SourceName& a, std::string_view b) { return a.Name < b; });
        // A match needs both the same name and the same kind: a destination file "a" is removed
        // when the source has a folder "a".
        if (found != names.end() && found->Name == name && found->IsFolder == isFolder) {
            continue;
        }
        const std::string path = destinationPath + std::string(name);
        // A preview still follows the same path. Remove returns 0 there, so each item reports
        // WouldTrash or WouldDelete, and a folder is walked with every child reported.
        if (preview_) {
            wouldRemove_.emplace_back(name);
        }
        if (isFolder) {
            SyncDeleteFolder(destinationFd, destination.NameZ(entry), path + "/");
            continue;
        }
        const int error = Remove(destinationFd, destination.NameZ(entry), path, false);
        // removeError_ carries the trash's reason only when this Remove set it; otherwise Remove
        // left it empty.
        reporter_.Removal(RemovalOutcome(error), recycle_, false, path, name, true, error,
                          removeError_);
    }
}

ItemOutcome SyncDeletion::RemovalOutcome(int error) const {
    if (error != 0) {
        return ItemOutcome::RemoveFailed;
    }
    if (preview_) {
        return recycle_ ? ItemOutcome::WouldTrash : ItemOutcome::WouldDelete;
    }
    return recycle_ ? ItemOutcome::Trashed : ItemOutcome::Deleted;
}

int SyncDeletion::Remove(int folderFd, const char* name, const std::string& path, bool folder) {
    if (preview_) {
        return 0;
    }
    removeError_.clear();
    // An injected fault is returned before anything is trashed or deleted.
    if (const int injected = InjectedFault(faults_, FaultPoint::Remove, path)) {
        return injected;
    }
    if (recycle_) {
        if (folder ? ApiFolderRecycle(path) : ApiFileRecycle(path)) {
            return 0;
        }
        removeError_ = LastRecycleError();
        // A refused trash move is reported as EIO, and removeError_ holds the trash's own text.
        return EIO;
    }
    return folder ? RemoveFolderAt(folderFd, name) : DeleteEntryAt(folderFd, name);
}

void SyncDeletion::SyncDeleteFolder(int parentFd, const char* name, const std::string& path) {
    if (stop_.load(std::memory_order_relaxed)) {
        return;
    }
    // The folder is opened first. An injected fault then closes a successful descriptor and puts
    // the negative error in its place, as a failed open would.
    int fd = OpenFolderAt(parentFd, name);
    if (const int injected = InjectedFault(faults_, FaultPoint::Open, path);
        injected != 0 && fd >= 0) {
        UniqueFd discard(fd);
        fd = -injected;
    }
    if (fd < 0) {
        reporter_.SyncSkipped(path, sync_text::kDestinationUnreadable);
        return;
    }
    {
        // The scope closes the folder's descriptor before the folder itself is removed below.
        const UniqueFd folder(fd);
        FolderListing listing;
        if (!ListDestination(fd, path, listing)) {
            reporter_.SyncSkipped(path, sync_text::kDestinationUnreadable);
            return;
        }
        for (const ListedEntry& entry : listing.Entries) {
            if (stop_.load(std::memory_order_relaxed)) {
                // A stop partway through leaves this folder partly emptied and not removed.
                return;
            }
            const std::string child = path + std::string(listing.Name(entry));
            if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder) {
                // Descent is depth-first: each child folder is emptied and removed before the next
                // entry is handled.
                SyncDeleteFolder(fd, listing.NameZ(entry), child + "/");
            } else {
                const int error = Remove(fd, listing.NameZ(entry), child, false);
                reporter_.Removal(RemovalOutcome(error), recycle_, false, child, std::string_view(),
                                  false, error, removeError_);
            }
        }
    }
    // The folder goes after its contents, and this is attempted even when a child could not be
    // removed.
    const int error = Remove(parentFd, name, path, true);
    reporter_.Removal(RemovalOutcome(error), recycle_, true, path, path, true, error, removeError_);
}

}  // namespace tessivar

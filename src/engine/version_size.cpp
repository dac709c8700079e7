/*
 * Walks a version's tree through open folder descriptors: each folder is listed once, its entries
 * that are neither folders nor special are counted, and those with a single link add their size to
 * BytesFreed. Entries whose stat failed are left out, and subfolders are gathered first and
 * entered only after the listing is done.
 */
#include "engine/version_size.h"

#include <vector>

#include "platform/folder_scan.h"

namespace tessivar {
namespace {

void Measure(int folderFd, VersionSize& size) {
    FolderListing listing;
    ListFolder(folderFd, listing);
    std::vector<std::string> folders;
    for (const ListedEntry& entry : listing.Entries) {
        if (entry.StatError != 0) {
            continue;
        }
        if (entry.Stat.Kind == EntryKind::Folder) {
            folders.emplace_back(listing.Name(entry));
        } else if (entry.Stat.Kind != EntryKind::Special) {
            ++size.Files;
            if (entry.Stat.Links == 1) {
                size.BytesFreed += entry.Stat.Size;
            }
        }
    }
    for (const std::string& name : folders) {
        const int fd = OpenFolderAt(folderFd, name.c_str());
        // A subfolder that cannot be opened is passed over, counting as empty.
        if (fd >= 0) {
            UniqueFd folder(fd);
            Measure(folder.Get(), size);
        }
    }
}

}  // namespace

VersionSize MeasureVersion(const std::string& folder) {
    VersionSize size;
    const int fd = OpenFolderPath(folder);
    if (fd >= 0) {
        UniqueFd root(fd);
        Measure(root.Get(), size);
    }
    return size;
}

}  // namespace tessivar

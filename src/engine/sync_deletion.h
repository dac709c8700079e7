// The sync pass: removes from a destination folder whatever its source folder no longer
// has, into the trash or for good. A file is compared with a file and a folder with a
// folder; the file-type filter plays no part.
//
// Nothing is removed from a folder whose source was not read completely: a source folder
// that could not be listed, or an entry whose status could not be read, might hide exactly
// the names that keep their copies. Nor is anything removed when the whole source looks
// absent: an empty source folder whose backup is not empty is far more likely an unmounted
// disk than a user who deleted everything.
//
// A preview decides the same and reports WouldDelete or WouldTrash, removing nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/run_reporter.h"
#include "engine/run_stats.h"
#include "engine/tree_scanner.h"
#include "platform/fault_plan.h"

namespace tessivar {

class SyncDeletion {
public:
    SyncDeletion(bool recycle, bool preview, RunReporter& reporter, const StopFlag& stop,
                 const FaultPlan* faults)
        : recycle_(recycle), preview_(preview), reporter_(reporter), stop_(stop), faults_(faults) {}

    // One level: the source folder's listing against the destination folder. keep: a name
    // of the destination that is never removed (the copier's temporary folder), or empty.
    void SyncDeleteEntries(const FolderBatch& source, int destinationFd,
                           const std::string& destinationPath, std::string_view keep);

    // A preview: the names the last SyncDeleteEntries would have removed from its folder, in
    // the folder's listing order. What the walk then finds under such a name is gone.
    const std::vector<std::string>& WouldRemove() const { return wouldRemove_; }

    // True when the source root is empty while its backup holds something besides keep:
    // the run then removes nothing anywhere, and says why.
    bool SourceLooksAbsent(const FolderBatch& sourceRoot, int destinationFd,
                           const std::string& destinationPath, std::string_view keep);

private:
    void SyncDeleteFolder(int parentFd, const char* name, const std::string& path);
    // Removes one file or link, or one emptied folder, below the folder; the errno of a
    // failure, or 0. A preview removes nothing.
    int Remove(int folderFd, const char* name, const std::string& path, bool folder);
    ItemOutcome RemovalOutcome(int error) const;
    // The destination folder's entries; false when it cannot be listed.
    bool ListDestination(int folderFd, const std::string& path, FolderListing& listing);

    bool recycle_;
    bool preview_;
    std::vector<std::string> wouldRemove_;
    RunReporter& reporter_;
    const StopFlag& stop_;
    const FaultPlan* faults_;
    // Why the last Remove could not move its item to the trash, in the trash's own words.
    std::string removeError_;
};

}  // namespace tessivar

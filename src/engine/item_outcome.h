// The final outcome of one item of a run. Every file the walk takes, every entry it skips,
// every folder it cannot read or make and every item a sync removes ends in exactly one
// of these, reported once, when it can no longer change: a replacement counts as copied
// only after it has been renamed over the old copy. A preview reports the same items, with
// Would* in place of what a run would do.
#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

enum class ItemOutcome {
    Copied,             // copied (or restored) completely, times and permissions kept
    CopiedWithWarning,  // copied completely (and counted so), but not all of it kept; a
                        // folder (counted nowhere): not all of its attributes kept
    Unchanged,          // the copy was up to date
    Failed,             // not copied: the old copy, if any, is untouched
    SkippedSpecial,     // a FIFO, socket or device: never opened
    EntryUnreadable,    // the source entry's status could not be read
    FolderUnreadable,   // a source folder could not be opened or listed
    FolderNotMade,      // a destination folder could not be made or opened
    Deleted,            // a sync deleted it for good
    Trashed,            // a sync moved it to the trash
    RemoveFailed,       // a sync could not remove it
    SyncSkipped,        // a sync removed nothing here (the reason is in Detail)
    FtpRefused,         // an ftp address as source or destination: nothing read or made
    WouldCopy,          // a preview: a run would copy it (the reason is in Reason)
    WouldDelete,        // a preview: a sync would delete it for good
    WouldTrash,         // a preview: a sync would move it to the trash
    SubFolderSkipped,   // a source sub-folder a job without sub-folders leaves out
};

// Why a file is copied; None: its copy is up to date and stays.
enum class CopyReason {
    None,
    Always,       // a full backup copies every file
    New,          // there is no copy yet
    TimeDiffers,  // the times differ
    SizeDiffers,  // the sizes differ
    Newer,        // the source is newer than its copy (newer-only mode)
};

struct ItemReport {
    ItemOutcome Outcome = ItemOutcome::Failed;
    bool Folder = false;
    std::string SourcePath;       // the source item (empty for a sync removal)
    std::string DestinationPath;  // the item in the destination
    int Error = 0;                // errno of a failure, when one is known
    std::int64_t Bytes = 0;       // bytes copied (a preview: the bytes a run would copy)
    // Why the walk copies the file (Copied, CopiedWithWarning, WouldCopy, and Failed when
    // the copy was tried); None for everything else.
    CopyReason Reason = CopyReason::None;
    // Why a sync removed nothing (SyncSkipped), what a copy did not keep
    // (CopiedWithWarning), why a sync could not remove an item (RemoveFailed), why a
    // sub-folder was left out (SubFolderSkipped), why a folder's final flush failed
    // (Failed of a folder), else empty.
    std::string Detail;
};

// Receives every item's report on the run's thread. Optional: a run without a sink builds
// no reports at all.
class ItemSink {
public:
    virtual ~ItemSink() = default;
    virtual void OnItem(const ItemReport& report) = 0;
    // False: the run builds no report of a file that stays as it is (a preview that lists
    // only what would change need not pay for the rest of the tree).
    virtual bool TakesUnchanged() const { return true; }
};

}  // namespace tessivar

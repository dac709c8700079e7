// Lists the source tree depth-first, one batch per folder: the folder's descriptor and all
// its entries with their status. Folders are handed out in the order a recursive walk
// visits them: a folder, then each of its sub-folders completely, in listing order.
//
// In the background mode a thread of its own lists ahead of the consumer (bounded), so
// that listing the source and comparing with the destination run at the same time. When
// the destination lies inside the source tree, what the consumer creates must be seen by
// the listing: the scanner then lists on the consumer's thread, each folder's sub-folders
// only after the consumer is done with the folder.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_stats.h"
#include "platform/fault_plan.h"
#include "platform/folder_scan.h"

namespace tessivar {

struct FolderBatch {
    int Depth = 0;           // 0 for the source folder itself
    std::string Name;        // the folder's name in its parent (empty at depth 0)
    std::string SourcePath;  // full path, ending in "/"
    SharedFd Folder;         // the open source folder; empty when it could not be opened
    int FolderError = 0;     // errno of opening or listing the folder
    bool HasStat = false;    // FolderStat is known
    EntryStat FolderStat;
    bool InsideDestinationRoot = false;  // the folder is (inside) the backup itself: skip it
    FolderListing Listing;
};

// A folder's identity on this machine, whatever the spelling of its path.
struct FolderIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Known = false;
    bool operator==(const FolderIdentity&) const = default;
};

// The identity of an open folder, or of the folder at the path (a final link followed);
// unknown when it cannot be read.
FolderIdentity IdentityOf(int fd);
FolderIdentity IdentityOfPath(const std::string& path);

// A folder whose sub-folders could not be listed a second time (on the consumer's thread).
struct ListingFailure {
    std::string Path;
    int Error = 0;
};

class TreeScanner {
public:
    enum class Mode { Background, OnConsumerThread };

    struct Options {
        std::string SourceRoot;
        // The backup's root: a source folder that is this folder (by identity when it is
        // known, else by path) is the backup itself and is not listed.
        std::string DestinationRoot;
        FolderIdentity Destination;
        bool SubFolders = true;
        Mode ScanMode = Mode::Background;
        const FaultPlan* Faults = nullptr;
    };

    TreeScanner(Options options, const StopFlag& stop);
    ~TreeScanner();
    TreeScanner(const TreeScanner&) = delete;
    TreeScanner& operator=(const TreeScanner&) = delete;

    // The next folder; nullptr when the walk is complete (or stopped).
    std::unique_ptr<FolderBatch> Next();

    // The folders whose second listing failed since the last call; their sub-folders were
    // not walked. Only the consumer-thread mode lists a folder twice.
    std::vector<ListingFailure> TakeListingFailures() { return std::move(listingFailures_); }

private:
    struct Frame {
        SharedFd Folder;
        std::string Path;
        int Depth = 0;
        std::vector<std::string> SubFolders;
        std::size_t NextSubFolder = 0;
        bool ListingPending = false;  // sub-folders are read when the frame is first used
    };

    std::unique_ptr<FolderBatch> Produce();
    std::unique_ptr<FolderBatch> MakeBatch(const SharedFd& parent, const std::string& name,
                                           const std::string& path, int depth);
    void PushFrame(const FolderBatch& batch, bool listLater);
    void BackgroundLoop();
    bool Stopped() const;

    bool IsDestination(const FolderBatch& batch) const;

    Options options_;
    const StopFlag& stop_;
    std::vector<ListingFailure> listingFailures_;
    bool rootDone_ = false;
    std::vector<Frame> frames_;

    // Background mode: a bounded queue between the scanner thread and the consumer.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<FolderBatch>> queue_;
    std::size_t queuedEntries_ = 0;
    bool finished_ = false;
    bool cancelled_ = false;
    std::thread thread_;
};

}  // namespace tessivar

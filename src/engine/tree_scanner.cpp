/*
 * Walks a source tree depth-first and yields one FolderBatch per folder: it is opened relative to
 * its parent's descriptor and listed, and the destination is skipped by path prefix or by device
 * and inode. Produce keeps a stack of frames that share each folder's descriptor with its batch
 * and hand out its sub-folders one by one. In Background mode a thread runs Produce into a bounded
 * queue that Next drains under mutex_ and changed_. In OnConsumerThread mode Next calls Produce
 * directly, and a frame lists its folder a second time, only when the walk comes back to it.
 */
#include "engine/tree_scanner.h"

#include <cerrno>

namespace tessivar {
namespace {

// How far the background lister may run ahead of the consumer.
constexpr std::size_t kMaxQueuedEntries = 16384;
// Both limits are soft: the wait in BackgroundLoop still admits a batch whenever the queue is
// empty.
constexpr std::size_t kMaxQueuedFolders = 256;

// A text-only prefix test; nothing is opened or resolved.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// out is cleared first, so the frame's list is replaced, not extended.
void CollectSubFolders(const FolderListing& listing, std::vector<std::string>& out) {
    out.clear();
    for (const ListedEntry& entry : listing.Entries) {
        // A link to a folder is no folder here: the walk never follows links.
        if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::Folder) {
            out.emplace_back(listing.Name(entry));
        }
    }
}

}  // namespace

FolderIdentity IdentityOf(int fd) {
    EntryStat stat;
    // A negative descriptor or a failed stat gives the default, empty identity.
    if (fd < 0 || StatOpen(fd, stat) != 0) {
        return {};
    }
    return FolderIdentity{stat.Device, stat.Inode, true};
}

FolderIdentity IdentityOfPath(const std::string& path) {
    const int fd = OpenFolderPath(path);
    if (fd < 0) {
        return {};
    }
    // The UniqueFd closes the descriptor once the identity has been read.
    const UniqueFd folder(fd);
    return IdentityOf(fd);
}

TreeScanner::TreeScanner(Options options, const StopFlag& stop)
    : options_(std::move(options)), stop_(stop) {
    if (options_.ScanMode == Mode::Background) {
        thread_ = std::thread([this] { BackgroundLoop(); });
    }
}

TreeScanner::~TreeScanner() {
    // Setting cancelled_ and notifying wakes a producer waiting for room; join then waits for any
    // batch still being built.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
}

bool TreeScanner::Stopped() const {
    return stop_.load(std::memory_order_relaxed);
}

std::unique_ptr<FolderBatch> TreeScanner::MakeBatch(const SharedFd& parent, const std::string& name,
                                                    const std::string& path, int depth) {
    auto batch = std::make_unique<FolderBatch>();
    batch->Depth = depth;
    batch->Name = name;
    batch->SourcePath = path;
    // A path under the destination root is marked without being opened or listed.
    if (StartsWith(path, options_.DestinationRoot)) {
        batch->InsideDestinationRoot = true;
        return batch;
    }
    // An injected fault is negated to match the open calls, which return the negative errno on
    // failure.
    int fd = -InjectedFault(options_.Faults, FaultPoint::Open, path);
    if (fd == 0) {
        fd = parent ? OpenFolderAt(parent->Get(), name.c_str()) : OpenFolderPath(path);
    }
    if (fd < 0) {
        batch->FolderError = -fd;
        return batch;
    }
    // Shared so that the frame can open child folders relative to this descriptor after the batch
    // itself has been handed on.
    batch->Folder = std::make_shared<const UniqueFd>(fd);
    batch->HasStat = StatOpen(fd, batch->FolderStat) == 0;
    // Catches the destination when it is reached under a different path, by comparing device and
    // inode.
    if (IsDestination(*batch)) {
        batch->InsideDestinationRoot = true;
        // The descriptor is released and nothing is listed, so PushFrame skips it and the walk
        // does not enter it.
        batch->Folder.reset();
        return batch;
    }
    // An injected list fault stands in for ListFolder; the batch then keeps the error and an empty
    // listing.
    batch->FolderError = InjectedFault(options_.Faults, FaultPoint::List, path);
    if (batch->FolderError == 0) {
        batch->FolderError = ListFolder(fd, batch->Listing);
    }
    return batch;
}

bool TreeScanner::IsDestination(const FolderBatch& batch) const {
    return options_.Destination.Known && batch.HasStat &&
           batch.FolderStat.Device == options_.Destination.Device &&
           batch.FolderStat.Inode == options_.Destination.Inode;
}

void TreeScanner::PushFrame(const FolderBatch& batch, bool listLater) {
    // No frame is pushed when sub-folders are off, or the folder failed, was not opened, or lies
    // in the destination, so the walk never descends there.
    if (!options_.SubFolders || !batch.Folder || batch.FolderError != 0 ||
        batch.InsideDestinationRoot) {
        return;
    }
    Frame frame;
    frame.Folder = batch.Folder;
    frame.Path = batch.SourcePath;
    frame.Depth = batch.Depth;
    frame.ListingPending = listLater;
    if (!listLater) {
        CollectSubFolders(batch.Listing, frame.SubFolders);
    }
    frames_.push_back(std::move(frame));
}

std::unique_ptr<FolderBatch> TreeScanner::Produce() {
    const bool listLater = options_.ScanMode == Mode::OnConsumerThread;
    // The first call yields the root at depth 0, opened by path with no parent.
    if (!rootDone_) {
        rootDone_ = true;
        auto batch = MakeBatch(nullptr, std::string(), options_.SourceRoot, 0);
        PushFrame(*batch, listLater);
        return batch;
    }
    // A stop ends the walk; frames_ is then cleared so later calls return null and the shared
    // descriptors are released.
    while (!frames_.empty() && !Stopped()) {
        Frame& frame = frames_.back();
        if (frame.ListingPending) {
            frame.ListingPending = false;
            FolderListing listing;
            int error = InjectedFault(options_.Faults, FaultPoint::List, frame.Path);
            if (error == 0) {
                error = ListFolder(frame.Folder->Get(), listing);
            }
            if (error == 0) {
                CollectSubFolders(listing, frame.SubFolders);
            } else {
                // Its sub-folders cannot be known now: the walk reports the folder.
                listingFailures_.push_back(ListingFailure{frame.Path, error});
            }
        }
        if (frame.NextSubFolder < frame.SubFolders.size()) {
            // Everything needed is copied out of the frame before PushFrame grows frames_; the
            // frame reference is not used after that.
            const std::string name = frame.SubFolders[frame.NextSubFolder++];
            const SharedFd parent = frame.Folder;
            const std::string path = frame.Path + name + "/";
            const int depth = frame.Depth + 1;
            auto batch = MakeBatch(parent, name, path, depth);
            PushFrame(*batch, listLater);
            return batch;
        }
        // All sub-folders are done: dropping the frame releases its share of the descriptor.
        frames_.pop_back();
    }
    frames_.clear();
    return nullptr;
}

void TreeScanner::BackgroundLoop() {
    while (std::unique_ptr<FolderBatch> batch = Produce()) {
        const std::size_t entries = batch->Listing.Entries.size();
        std::unique_lock lock(mutex_);
        // A batch waits while the queue is over either limit, but an empty queue always takes it:
        // a folder of 20,000 entries enters alone.
        changed_.wait(lock, [&] {
            return cancelled_ || queue_.empty() ||
                   (queuedEntries_ + entries <= kMaxQueuedEntries &&
                    queue_.size() < kMaxQueuedFolders);
        });
        // On cancellation the batch just produced is dropped.
        if (cancelled_) {
            break;
        }
        queuedEntries_ += entries;
        queue_.push_back(std::move(batch));
        lock.unlock();
        changed_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        // finished_ lets Next return null once the queue is drained.
        finished_ = true;
    }
    changed_.notify_all();
}

std::unique_ptr<FolderBatch> TreeScanner::Next() {
    if (options_.ScanMode == Mode::OnConsumerThread) {
        return Stopped() ? nullptr : Produce();
    }
    std::unique_lock lock(mutex_);
    // Waits until a batch is queued or the producer has finished.
    changed_.wait(lock, [&] { return !queue_.empty() || finished_; });
    if (queue_.empty()) {
        return nullptr;
    }
    std::unique_ptr<FolderBatch> batch = std::move(queue_.front());
    queue_.pop_front();
    // Giving back the entry count and notifying wakes a producer waiting for room.
    queuedEntries_ -= batch->Listing.Entries.size();
    lock.unlock();
    changed_.notify_all();
    return batch;
}

}  // namespace tessivar

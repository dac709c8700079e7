// Copies one file (or symbolic link) into the destination without ever exposing a partial
// copy under the final name: the data goes into a temporary file, which is renamed over
// the old copy only when it is complete. Before a rename replaces an existing copy the new
// data is flushed; those renames are collected and flushed together (one syncfs for many
// files), so that an incremental run does not pay one flush per file. At the end every file
// system the copier wrote to is flushed once more, so that a run that says it is done has
// its copies on the disk, not only in the page cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault_plan.h"
#include "platform/folder_scan.h"

namespace tessivar {

// What a complete copy could not carry over from its source, as bits. A destination that
// cannot hold permission bits or owners at all (chmod and chown refused with EPERM, ENOSYS
// or EOPNOTSUPP, as on FAT, exFAT and many shares) does not count: nothing was lost there
// that the destination could have kept. The read-only state is then checked on its own.
// Extended attributes (tags, comments, access lists) are named wherever the source has them
// and the destination refuses them.
enum NotKept : unsigned {
    kNotKeptTimes = 1u << 0,
    kNotKeptReadOnly = 1u << 1,
    kNotKeptPermissions = 1u << 2,
    kNotKeptOwner = 1u << 3,
    kNotKeptExtendedAttributes = 1u << 4,
    // Not a thing left behind but the same kind of warning: the source changed while it was
    // copied (a mailbox, a log, a disk image in use), so the copy may mix old and new data.
    // It keeps the times read before the copy, so the next run copies the file again.
    kChangedWhileCopied = 1u << 5,
};

struct CopyResult {
    bool Failed = false;    // nothing was copied; the old copy is untouched
    unsigned NotKept = 0;   // copied, but these could not be kept (NotKept bits)
    bool Stopped = false;   // a stop request ended the copy; nothing was copied
    bool Deferred = false;  // complete, waiting for the flush before it replaces the old copy
    std::int64_t Bytes = 0;
    int Error = 0;  // errno of the failure
};

class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    // Progress in 65536-byte blocks: blocks done of FullBlocks + 1, bytes done of total.
    virtual void OnCopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum,
                                std::int64_t bytesDone, std::int64_t totalBytes) = 0;
};

// A deferred copy after the flush: renamed into place (Error 0), or failed and removed.
struct DeferredCopy {
    std::string SourcePath;
    std::string DestinationPath;
    std::int64_t Bytes = 0;
    unsigned NotKept = 0;
    int Error = 0;
};

// A file system whose final flush failed, named by the first folder written on it.
struct FlushFailure {
    std::string Folder;
    int Error = 0;
};

class FileCopier {
public:
    static constexpr const char* kStagingFolderName = ".quillmere-partial";
    static constexpr std::int64_t kBlockSize = 65536;

    // stop: ends a copy between chunks and cuts the retry wait short.
    // waitBeforeRetry: waits before the second attempt to open a source (3 seconds in a
    // run; tests pass a shorter wait); returns false when the wait was stopped.
    // faults: failures a test arranges; none in a real run.
    FileCopier(const std::atomic<bool>& stop, std::function<bool()> waitBeforeRetry,
               const FaultPlan* faults = nullptr);
    ~FileCopier();
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // Temporary files go into a folder of their own in the destination root (and in the
    // first folder of every other file system below it), which is emptied of what an
    // interrupted run left there. Where it cannot be made they go beside their target,
    // under a name derived from the target's. rootPath names the root's file system when
    // its final flush fails.
    void UseDestinationRoot(const SharedFd& destinationRoot, std::string_view rootPath);

    // Copies source/name to destinationFolder/destinationName. sourcePath and
    // destinationPath are for reports only. replacing: a copy exists under that name
    // (when unknown, pass false: an existing copy is then detected at the rename).
    CopyResult CopyFileChunked(int sourceFolderFd, const char* name, const EntryStat& source,
                               const SharedFd& destinationFolder, const char* destinationName,
                               bool replacing, const std::string& sourcePath,
                               const std::string& destinationPath, CopyProgress& progress);

    // Flushes the deferred copies and renames them into place. Returns every one of them
    // with its outcome: only now is a replacement copied, or failed.
    std::vector<DeferredCopy> Flush();
    bool HasDeferred() const { return !pending_.empty(); }
    // Enough copies wait for their flush that the caller should flush now.
    bool ShouldFlush() const;

    // Flushes, then removes the temporary folder.
    std::vector<DeferredCopy> Finish();

    // Something other than a copy changed the destination (a folder made, an entry
    // removed) in the open folder at folderPath: its file system is flushed at the end too.
    void NoteWritten(const SharedFd& folder, std::string_view folderPath);
    // Flushes every file system written since the last call, once each (one syncfs, not
    // one per file); a run that wrote nothing flushes nothing. Answers the ones that failed.
    std::vector<FlushFailure> FlushWritten();

private:
    struct Pending;
    // A file system written to, and an open folder on it to flush it through.
    struct Written {
        dev_t Device = 0;
        SharedFd Folder;
        std::string FolderPath;
    };
    struct TempPlace {
        SharedFd Folder;
        dev_t Device = 0;
        std::string Name;
        bool InStaging = false;
    };
    // The temporary folder of one file system, or none where it could not be made.
    struct Staging {
        dev_t Device = 0;
        SharedFd Folder;
        SharedFd Parent;
    };

    Staging& MakeStaging(const SharedFd& folder, dev_t device);
    TempPlace NewTempPlace(const SharedFd& destinationFolder, const char* destinationName);
    int OpenSource(int folderFd, const char* name, const std::string& sourcePath);
    CopyResult CopyData(int in, int out, const EntryStat& source, CopyProgress& progress,
                        const std::string& sourcePath, const std::string& destinationPath);
    // sparse: the data regions only, leaving the holes unwritten; else every byte.
    CopyResult CopyRegions(int in, int out, std::int64_t size, bool sparse, CopyProgress& progress,
                           const std::string& sourcePath, const std::string& destinationPath);
    // What a placed copy must still show of its source.
    struct CopiedStat {
        timespec Accessed;
        timespec Modified;
        mode_t Mode;
    };
    // Sets the temporary's times: kNotKeptTimes when they could not be set.
    unsigned StampTemporary(const TempPlace& temp, const EntryStat& source,
                            const std::string& destinationPath);
    // Reads back the placed copy's times and read-only state: the NotKept bits of what did
    // not stick.
    static unsigned CheckPlaced(int folder, const char* name, const CopiedStat& source);
    // Whether the open source, read after its copy, differs from what the walk listed.
    static bool ChangedWhileCopied(int in, const EntryStat& listed);
    void NoteWritten(const SharedFd& folder, dev_t device, std::string_view path);
    // An unnamed file for a new copy in folder (O_TMPFILE), or -1 where its file system
    // has none.
    int OpenUnnamed(const SharedFd& folder, dev_t device);
    // Stamps the complete unnamed copy and links it under its name.
    CopyResult PlaceUnnamed(CopyResult result, UniqueFd output, TempPlace& temp,
                            const EntryStat& source, const SharedFd& destinationFolder,
                            const char* destinationName, const std::string& sourcePath,
                            const std::string& destinationPath);
    CopyResult Place(CopyResult result, const TempPlace& temp, const EntryStat& source,
                     const SharedFd& destinationFolder, const char* destinationName, bool replacing,
                     const std::string& sourcePath, const std::string& destinationPath);

    const std::atomic<bool>& stop_;
    std::function<bool()> waitBeforeRetry_;
    const FaultPlan* faults_;
    std::vector<Staging> stagings_;
    SharedFd lastFolder_;
    dev_t lastDevice_ = 0;
    // The previous folder is set-group-id (or unknown): what is made there may not get our group.
    bool lastFolderGivesItsGroup_ = true;
    std::uint64_t tempCounter_ = 0;
    std::vector<Pending> pending_;
    std::vector<Written> written_;
    Written root_;
    std::int64_t pendingBytes_ = 0;
    std::vector<char> buffer_;
    bool copyFileRangeWorks_ = true;
    bool runningAsRoot_ = false;
    uid_t effectiveUid_ = 0;
    gid_t effectiveGid_ = 0;
    bool unnamedFilesLinkable_ = false;
    // File systems that refused an unnamed file.
    std::vector<dev_t> noUnnamedFiles_;
};

}  // namespace tessivar

// The counters of one run and the flag that stops it.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessivar {

struct RunStats {
    std::int32_t SourceFiles = 0;
    std::int32_t FoldersTotal = 0;
    std::int32_t FilesCopied = 0;
    std::int32_t FilesUnchanged = 0;
    std::int32_t FilesFailed = 0;
    std::int32_t SyncFilesDeleted = 0;
    std::int32_t SyncFoldersDeleted = 0;
    std::int32_t FilesRecycled = 0;
    std::int32_t FoldersRecycled = 0;
    std::int32_t FilesCopiedWithWarning = 0;
    std::int64_t BytesCopied = 0;
    // A new version: files that are a second name of the earlier version's copy (counted
    // in FilesUnchanged too), and their bytes (not in BytesCopied).
    std::int32_t FilesShared = 0;
    std::int64_t BytesShared = 0;
    // The run could not reach its folders (a backup that is missing or on a disk that is
    // not plugged in, a destination on an empty mount point): nothing was read or written.
    bool FoldersUnreachable = false;
};

// Set from any thread (the window's stop button, a signal handler); read by every loop
// of the engine.
using StopFlag = std::atomic<bool>;

}  // namespace tessivar

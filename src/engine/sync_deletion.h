// The sync pass: removes from a destination folder whatever its source folder no longer
// has, into the trash or for good. A file is compared with a file and a folder with a
// folder; the file-type filter plays no part.
//
// Nothing is removed from a folder whose source was not read completely: a source folder
// that could not be listed, or an entry whose status could not be read, might hide exactly
// the names that keep their copies.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_observer.h"
#include "engine/run_stats.h"
#include "engine/tree_scanner.h"
#include "log/run_log.h"

namespace tessivar {

namespace sync_text {
inline constexpr std::string_view kRecycled = ": 移到資源回收筒 (成功)：";
inline constexpr std::string_view kRecycleFailed = ": 移到資源回收筒 (失敗)：";
inline constexpr std::string_view kFileDeleted = ": 刪除檔案 (成功)：";
inline constexpr std::string_view kFileNotDeleted = ": 刪除檔案 (失敗)：";
inline constexpr std::string_view kFolderDeleted = ": 刪除目錄 (成功)：";
inline constexpr std::string_view kFolderNotDeleted = ": 刪除目錄 (失敗)：";
inline constexpr std::string_view kFileInUse = " 請確認此檔案是否正在使用中...";
inline constexpr std::string_view kFolderInUse = " 請確認此資料夾是否正在使用中...";
inline constexpr std::string_view kSourceIncomplete = ": 同步刪除 (略過)：";
}  // namespace sync_text

class SyncDeletion {
public:
    SyncDeletion(bool recycle, RunStats& stats, RunLog& log, RunObserver& observer,
                 const StopFlag& stop)
        : recycle_(recycle), stats_(stats), log_(log), observer_(observer), stop_(stop) {}

    // One level: the source folder's listing against the destination folder. keep: a name
    // of the destination that is never removed (the copier's temporary folder), or empty.
    void SyncDeleteEntries(const FolderBatch& source, int destinationFd,
                           const std::string& destinationPath, std::string_view keep);

private:
    void SyncDeleteFolder(int parentFd, const char* name, const std::string& path);
    // Removes one file or link; true on success.
    bool RemoveFile(int folderFd, const char* name, const std::string& path);
    void Report(std::string_view literal, std::string_view item, std::string_view trailer);

    bool recycle_;
    RunStats& stats_;
    RunLog& log_;
    RunObserver& observer_;
    const StopFlag& stop_;
};

}  // namespace tessivar

/*
 * Turns each walk or sync outcome into four effects: counter changes, a run-log line,
 * progress-snapshot labels and a report to the item sink. The log, the snapshot and the sink may
 * each be null, and each is checked before use. A preview passes a null log and snapshot, so it
 * only counts and reports. Labels copies the counters into the snapshot together with the labels;
 * outcomes that set no labels publish the counters through StatsChanged. DestinationUnavailable
 * sets quietFailures_, and after that File counts failures without a line or labels.
 */
#include "engine/run_reporter.h"

#include <cerrno>

#include "engine/outcome_texts.h"
#include "engine/summary.h"

namespace tessivar {

// Updates both labels and the counters in one snapshot update. An empty sourceLabel leaves the
// source label as it was.
void RunReporter::Labels(std::string_view sourceLabel, std::string_view sourcePath,
                         std::string_view destinationLabel, std::string_view destinationPath) {
    if (progress_ == nullptr) {
        return;
    }
    progress_->Update([&](ProgressState& state) {
        state.Stats = stats_;
        if (!sourceLabel.empty()) {
            state.SourceLabel.assign(sourceLabel).append(sourcePath);
        }
        state.DestinationLabel.assign(destinationLabel).append(destinationPath);
        // Filling the block bar and zeroing the bytes shows the item as finished.
        state.BlocksDone = state.BlockMaximum;
        state.BytesDone = state.TotalBytes = 0;
    });
}

void RunReporter::Send(ItemOutcome outcome, bool folder, std::string_view sourcePath,
                       std::string_view destinationPath, int error, std::int64_t bytes,
                       CopyReason reason, std::string_view detail) {
    // Unchanged items go only to unchangedSink_, which the constructor leaves null unless the sink
    // takes them, so otherwise they are dropped here.
    ItemSink* sink = outcome == ItemOutcome::Unchanged ? unchangedSink_ : sink_;
    if (sink == nullptr) {
        return;
    }
    sink->OnItem(ItemReport{outcome, folder, std::string(sourcePath), std::string(destinationPath),
                            error, bytes, reason, std::string(detail)});
}

void RunReporter::Log(std::string_view literal, std::string_view path, std::string_view trailing) {
    if (log_ != nullptr) {
        log_->AddAction(literal, path, trailing);
    }
}

void RunReporter::File(ItemOutcome outcome, std::string_view sourcePath,
                       std::string_view destinationPath, int error, std::int64_t bytes,
                       CopyReason reason, unsigned notKept) {
    // The detail stays empty except for a CopiedWithWarning copy.
    std::string detail;
    switch (outcome) {
        case ItemOutcome::CopiedWithWarning:
            // A complete copy: counted and logged as copied, its line naming what was not
            // kept, and also tallied on its own.
            ++stats_.FilesCopiedWithWarning;
            detail = NotKeptTrailer(notKept);
            // A CopiedWithWarning copy is counted in FilesCopiedWithWarning and also in
            // FilesCopied, and its bytes are added.
            [[fallthrough]];
        case ItemOutcome::Copied:
            ++stats_.FilesCopied;
            stats_.BytesCopied += bytes;
            Log(restore_ ? walk_text::kRestored : walk_text::kCopied, sourcePath, detail);
            Labels("檢查來源：", sourcePath, restore_ ? "還原目標 (成功)：" : "備份目標 (成功)：",
                   destinationPath);
            break;
        case ItemOutcome::Unchanged:
            ++stats_.FilesUnchanged;
            Log(walk_text::kUnchanged, sourcePath);
            Labels("比對來源：", sourcePath, "比對目標 (成功)：", destinationPath);
            break;
        case ItemOutcome::Failed:
            ++stats_.FilesFailed;
            // After the destination was lost, a failure only bumps the counters and publishes
            // them.
            if (quietFailures_) {
                StatsChanged();
                break;
            }
            Log(restore_ ? walk_text::kRestoreFailed : walk_text::kCopyFailed, sourcePath,
                FailureTrailer(error));
            Labels("檢查來源：", sourcePath, restore_ ? "還原目標 (錯誤)：" : "備份目標 (錯誤)：",
                   destinationPath);
            break;
        case ItemOutcome::EntryUnreadable:
            ++stats_.FilesFailed;
            Log(walk_text::kEntryUnreadable, sourcePath);
            Labels("檢查來源：", sourcePath, restore_ ? "還原目標 (錯誤)：" : "備份目標 (錯誤)：",
                   destinationPath);
            break;
        case ItemOutcome::SkippedSpecial:
            Log(walk_text::kSpecialSkipped, sourcePath);
            break;
        case ItemOutcome::WouldCopy:
            // Counted as a run would count the copy; a preview has no log and no labels.
            ++stats_.FilesCopied;
            stats_.BytesCopied += bytes;
            StatsChanged();
            break;
        case ItemOutcome::FolderUnreadable:
        case ItemOutcome::FolderNotMade:
        case ItemOutcome::Deleted:
        case ItemOutcome::Trashed:
        case ItemOutcome::RemoveFailed:
        case ItemOutcome::SyncSkipped:
        case ItemOutcome::FtpRefused:
        case ItemOutcome::WouldDelete:
        case ItemOutcome::WouldTrash:
        case ItemOutcome::SubFolderSkipped:
            // Not outcomes of a file the walk took: reported through their own calls.
            return;
    }
    // Only the file outcomes handled above reach the sink; the others have already returned.
    Send(outcome, false, sourcePath, destinationPath, error, bytes, reason, detail);
}

void RunReporter::Folder(ItemOutcome outcome, std::string_view path, int error) {
    // An unreadable folder and a folder that could not be made each count as one failure.
    ++stats_.FilesFailed;
    const bool unreadable = outcome == ItemOutcome::FolderUnreadable;
    if (unreadable) {
        Log(walk_text::kFolderUnreadable, path);
    } else {
        Log(walk_text::kFolderNotMade, path, FolderFailureTrailer(error));
    }
    StatsChanged();
    // An unreadable folder is reported as a source path, and a folder not made as a destination
    // path.
    Send(outcome, true, unreadable ? path : std::string_view(),
         unreadable ? std::string_view() : path, error, 0);
}

void RunReporter::FolderNotKept(std::string_view sourcePath, std::string_view destinationPath,
                                unsigned notKept) {
    // No counter changes here, so the snapshot is not updated.
    const std::string detail = NotKeptTrailer(notKept);
    Log(restore_ ? walk_text::kFolderRestored : walk_text::kFolderCopied, sourcePath, detail);
    Send(ItemOutcome::CopiedWithWarning, true, sourcePath, destinationPath, 0, 0, CopyReason::None,
         detail);
}

void RunReporter::Removal(ItemOutcome outcome, bool recycle, bool folder, std::string_view path,
                          std::string_view logItem, bool logged, int error,
                          std::string_view detail) {
    // WouldDelete and WouldTrash count as removed, so a preview tallies what a run would remove.
    const bool removed = outcome != ItemOutcome::RemoveFailed;
    if (outcome == ItemOutcome::Deleted || outcome == ItemOutcome::WouldDelete) {
        ++(folder ? stats_.SyncFoldersDeleted : stats_.SyncFilesDeleted);
    } else if (outcome == ItemOutcome::Trashed || outcome == ItemOutcome::WouldTrash) {
        ++(folder ? stats_.FoldersRecycled : stats_.FilesRecycled);
    } else {
        ++stats_.FilesFailed;
    }
    // Items that are not logged, such as the contents of a removed folder, are only counted and
    // published.
    if (logged && log_ != nullptr) {
        std::string_view literal;
        if (recycle) {
            literal = removed ? sync_text::kRecycled : sync_text::kRecycleFailed;
        } else if (folder) {
            literal = removed ? sync_text::kFolderDeleted : sync_text::kFolderNotDeleted;
        } else {
            literal = removed ? sync_text::kFileDeleted : sync_text::kFileNotDeleted;
        }
        std::string trailer;
        // The trailer is chosen in order: a refusal text when there is no detail, then the in-use
        // hint, then the detail after a space. A successful removal has an empty trailer.
        if (!removed && detail.empty() && !RefusalTrailer(error).empty()) {
            // The destination refused the change: it is not a matter of an item in use.
            trailer = RefusalTrailer(error);
        } else if (!removed && detail.empty()) {
            trailer = folder ? sync_text::kFolderInUse : sync_text::kFileInUse;
        } else if (!removed) {
            trailer.append(" ").append(detail);
        }
        Log(literal, logItem, trailer);
        if (progress_ != nullptr) {
            // The label shows the log's literal without the ": " that follows the time stamp.
            progress_->Update([&](ProgressState& state) {
                state.Stats = stats_;
                // substr(2) drops the two leading characters ": " of the literal.
                state.DestinationLabel.assign(literal.substr(2)).append(logItem).append(trailer);
            });
        }
    } else {
        StatsChanged();
    }
    // Removals are reported with the destination path only.
    Send(outcome, folder, std::string_view(), path, error, 0, CopyReason::None, detail);
}

void RunReporter::SyncSkipped(std::string_view folder, std::string_view reason) {
    ++stats_.FilesFailed;
    Log(sync_text::kSkipped, folder, reason);
    StatsChanged();
    Send(ItemOutcome::SyncSkipped, true, folder, std::string_view(), 0, 0, CopyReason::None,
         reason);
}

void RunReporter::FtpRefused(std::string_view path) {
    ++stats_.FilesFailed;
    Log(walk_text::kFtpRefused, path);
    StatsChanged();
    ftpRefused_ = true;
    Send(ItemOutcome::FtpRefused, true, path, std::string_view(), 0, 0);
}

void RunReporter::BackupUnavailable(std::string_view path, std::string_view reason) {
    ++stats_.FilesFailed;
    // The run is marked as unable to reach its folders, and unavailableLine_ keeps the log line's
    // text without its ": ".
    stats_.FoldersUnreachable = true;
    Log(walk_text::kRestoreSourceUnavailable, path, reason);
    unavailableLine_.assign(walk_text::kRestoreSourceUnavailable.substr(2))
        .append(path)
        .append(reason);
    Labels("還原來源 (錯誤)：", path, "還原目標 (錯誤)：", {});
    // The sink sees this as a FolderUnreadable folder with ENOENT.
    Send(ItemOutcome::FolderUnreadable, true, path, std::string_view(), ENOENT, 0, CopyReason::None,
         reason);
}

void RunReporter::KeptBeforeRestore(std::string_view keptPath) {
    Log(walk_text::kKeptBeforeRestore, keptPath);
}

void RunReporter::DestinationUnavailable(std::string_view path, std::string_view reason,
                                         bool beforeWalk) {
    const std::string_view literal =
        restore_ ? walk_text::kRestoreTargetUnavailable : walk_text::kDestinationUnavailable;
    Log(literal, path, reason);
    // Only a check before the walk counts a failure here and reports it to the sink; during the
    // walk nothing is counted by this call.
    if (beforeWalk) {
        ++stats_.FilesFailed;
        stats_.FoldersUnreachable = true;
        unavailableLine_.assign(literal.substr(2)).append(path).append(reason);
        Send(ItemOutcome::FolderNotMade, true, std::string_view(), path, ENODEV, 0,
             CopyReason::None, reason);
    }
    // From here on, File(Failed) counts without a line or labels.
    quietFailures_ = true;
    destinationLost_ = true;
    Labels({}, {}, restore_ ? "還原目標 (錯誤)：" : "備份目標 (錯誤)：", path);
}

void RunReporter::SubFoldersLeftOut(const std::vector<std::string>& paths) {
    // With no paths there is no log line.
    if (paths.empty()) {
        return;
    }
    // One line gives the count, for example "3" followed by the count text. Then each path gets
    // its own sink report.
    Log(walk_text::kSubFoldersSkipped,
        GroupedNumber(static_cast<std::int64_t>(paths.size())).append(walk_text::kSubFoldersCount),
        walk_text::kSubFoldersOff);
    for (const std::string& path : paths) {
        Send(ItemOutcome::SubFolderSkipped, true, path, std::string_view(), 0, 0, CopyReason::None,
             walk_text::kSubFoldersOff);
    }
}

void RunReporter::FlushFailed(std::string_view folder, int error) {
    ++stats_.FilesFailed;
    const std::string trailer = FlushFailureTrailer(error);
    Log(walk_text::kFlushFailed, folder, trailer);
    Labels({}, {}, restore_ ? "還原目標 (錯誤)：" : "備份目標 (錯誤)：", folder);
    Send(ItemOutcome::Failed, true, std::string_view(), folder, error, 0, CopyReason::None,
         trailer);
}

// Touches only the copy fields; the counters in the snapshot are not refreshed.
void RunReporter::CopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum,
                               std::int64_t bytesDone, std::int64_t totalBytes) {
    if (progress_ == nullptr) {
        return;
    }
    progress_->Update([&](ProgressState& state) {
        state.BlocksDone = blocksDone;
        state.BlockMaximum = blockMaximum;
        state.BytesDone = bytesDone;
        state.TotalBytes = totalBytes;
    });
}

void RunReporter::FreeSpace(const std::string& caption) {
    if (progress_ == nullptr) {
        return;
    }
    progress_->Update([&](ProgressState& state) { state.FreeSpaceCaption = caption; });
}

void RunReporter::StatsChanged() {
    if (progress_ == nullptr) {
        return;
    }
    progress_->Update([&](ProgressState& state) { state.Stats = stats_; });
}

}  // namespace tessivar

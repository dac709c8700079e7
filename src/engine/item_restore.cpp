/*
 * Restores one item of a backup, a file or a folder, to its own place, beside it under a dated
 * name, or into a chosen folder. ItemDestination picks the target path. WalkItem then restores a
 * single file through RestoreFile, or hands a folder to a BackupWalk with restore rules. A file is
 * compared by size and time, its current copy is set aside before it is replaced, and it is copied
 * through a FileCopier whose deferred copies and folder flushes are reported before the call
 * returns. A preview reports the same decisions and writes nothing.
 */
#include "engine/item_restore.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/compare.h"
#include "engine/set_aside_current.h"
#include "platform/file_copy.h"
#include "platform/folder_scan.h"
#include "platform/set_aside.h"

namespace tessivar {
namespace {

// What an item's restore compares: a copy that differs from the backup's in size or in
// time is restored, one alike in both stays.
constexpr int kItemCompare = kCompareSize | kCompareTime;

// Beyond this many restored copies beside one item something else is wrong.
constexpr int kMostBesideNumbers = 100;

struct SplitPath {
    std::string Folder;  // with a trailing "/"
    std::string Name;
};

// A path with no slash lies in the current folder: "a.txt" splits into "./" and "a.txt", and
// "/x/a.txt" into "/x/" and "a.txt".
SplitPath Split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {"./", path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool Exists(const std::string& path) {
    EntryStat ignored;
    return StatAt(AT_FDCWD, path.c_str(), ignored) == 0;
}

class ReporterProgress final : public CopyProgress {
public:
    explicit ReporterProgress(RunReporter& reporter) : reporter_(reporter) {}
    void OnCopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum, std::int64_t bytesDone,
                        std::int64_t totalBytes) override {
        reporter_.CopyProgress(blocksDone, blockMaximum, bytesDone, totalBytes);
    }

private:
    RunReporter& reporter_;
};

// Makes every missing level of the folder path, counting those made; 0 or the errno of
// the first level that could not be made.
int MakeFolderLevels(const std::string& folder, RunStats& stats) {
    // The search starts past the first character, so a leading "/" makes no empty level; for
    // "/a/b/" the levels are "/a" and "/a/b", and one that already exists is passed over.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const int error = MakeFolderLevel(folder.substr(0, slash));
        if (error == 0) {
            ++stats.FoldersTotal;
        } else if (error != EEXIST) {
            return error;
        }
    }
    return 0;
}

void ReportCopy(RunReporter& reporter, const std::string& from, const std::string& to, int error,
                std::int64_t bytes, unsigned notKept, CopyReason reason) {
    if (error != 0) {
        reporter.File(ItemOutcome::Failed, from, to, error, 0, reason);
    } else {
        reporter.File(notKept != 0 ? ItemOutcome::CopiedWithWarning : ItemOutcome::Copied, from, to,
                      0, bytes, reason, notKept);
    }
}

// One file, as the walk would take it: compared, the current one set aside, copied
// through a temporary file.
void RestoreFile(RunStats& stats, WalkServices& services, bool preview, const std::string& from,
                 const std::string& to) {
    RunReporter& reporter = services.Reporter;
    const SplitPath source = Split(from);
    const SplitPath target = Split(to);
    const int sourceFd = OpenFolderPath(source.Folder);
    const UniqueFd sourceFolder(sourceFd >= 0 ? sourceFd : -1);
    EntryStat entry;
    // A failed open returns the negated errno, which becomes the stat error here; the UniqueFd
    // then holds -1.
    const int statError = sourceFd >= 0 ? StatAt(sourceFd, source.Name.c_str(), entry) : -sourceFd;
    // A special entry is reported before SourceFiles is counted, so it never counts as a source
    // file.
    if (statError == 0 && entry.Kind == EntryKind::Special) {
        reporter.File(ItemOutcome::SkippedSpecial, from, to);
        return;
    }
    ++stats.SourceFiles;
    if (statError != 0) {
        reporter.File(ItemOutcome::EntryUnreadable, from, to, statError);
        return;
    }

    int fd = OpenFolderPath(target.Folder);
    // Only a missing folder is made, and only outside a preview; a preview treats it as empty, so
    // the file is new.
    if (fd == -ENOENT && !preview) {
        const int error = MakeFolderLevels(target.Folder, stats);
        fd = error == 0 ? OpenFolderPath(target.Folder) : -error;
    }
    if (fd < 0 && !(preview && fd == -ENOENT)) {
        reporter.File(ItemOutcome::Failed, from, to, -fd);
        return;
    }
    const SharedFd folder = fd >= 0 ? std::make_shared<const UniqueFd>(fd) : nullptr;
    EntryStat current;
    // Without a descriptor, in a preview of a missing folder, there is no current copy to stat.
    const bool haveCurrent = folder && StatAt(fd, target.Name.c_str(), current) == 0;
    if (haveCurrent && current.Kind == EntryKind::Folder) {
        // A folder holds the file's place: nothing of it is replaced.
        reporter.File(ItemOutcome::Failed, from, to, EISDIR);
        return;
    }
    // With size and time both compared, a copy of the same size whose time is on the same day and
    // within one second stays.
    const CopyReason reason = ReasonToCopy(entry, haveCurrent ? &current : nullptr, kItemCompare);
    if (reason == CopyReason::None) {
        reporter.File(ItemOutcome::Unchanged, from, to);
        return;
    }
    if (preview) {
        reporter.File(ItemOutcome::WouldCopy, from, to, 0, entry.Size, reason);
        return;
    }

    FileCopier copier(services.Stop, services.RetryWait, services.Faults);
    copier.UseDestinationRoot(folder, target.Folder);
    if (haveCurrent) {
        // When the current file cannot be set aside, nothing is copied and no further report is
        // made here.
        if (!SetAsideCurrent(reporter, services.Faults, fd, target.Name.c_str(), target.Folder)) {
            return;
        }
        // The folder is noted as written once the set-aside has changed it, so the flush at the
        // end covers it.
        copier.NoteWritten(folder, target.Folder);
    }
    ReporterProgress progress(reporter);
    const CopyResult result =
        copier.CopyFileChunked(sourceFolder.Get(), source.Name.c_str(), entry, folder,
                               target.Name.c_str(), false, from, to, progress);
    // A stopped copy gets no report; a deferred one is reported below from Finish, once it is
    // placed, with the same reason.
    if (!result.Stopped && !result.Deferred) {
        ReportCopy(reporter, from, to, result.Failed ? result.Error : 0, result.Bytes,
                   result.NotKept, reason);
    }
    for (const DeferredCopy& placed : copier.Finish()) {
        ReportCopy(reporter, placed.SourcePath, placed.DestinationPath, placed.Error, placed.Bytes,
                   placed.NotKept, reason);
    }
    // Done means on the disk, as after a whole run.
    for (const FlushFailure& failure : copier.FlushWritten()) {
        reporter.FlushFailed(failure.Folder, failure.Error);
    }
}

}  // namespace

std::string BesideName(std::string_view name, DateTime started, int number, bool folder) {
    const CivilDateTime t = started.ToCivil();
    // The mark holds the backup's start time to the minute; NameWithMark adds it and the number to
    // the name.
    char mark[64];
    std::snprintf(mark, sizeof mark, "還原 %04d-%02d-%02d %02d.%02d", t.year, t.month, t.day,
                  t.hour, t.minute);
    return NameWithMark(name, mark, number, folder);
}

std::string ItemInBackup(const ItemRestoreRequest& request) {
    return request.Backup.Folder + "/" + request.Item;
}

std::string ItemDestination(const JobRecord& job, const ItemRestoreRequest& request) {
    std::string source = job.Source.Path;
    // The source gets a trailing slash so that the item path joins to it with one separator.
    if (source.empty() || source.back() != '/') {
        source += '/';
    }
    const std::string inPlace = source + request.Item;
    const SplitPath item = Split(inPlace);
    switch (request.Target) {
        case ItemTarget::InPlace:
            break;
        case ItemTarget::Beside: {
            EntryStat backup;
            // Whether the backed-up item is a folder changes the name the mark builds, so it is
            // checked in the backup, not at the destination.
            const bool folder = StatAt(AT_FDCWD, ItemInBackup(request).c_str(), backup) == 0 &&
                                backup.Kind == EntryKind::Folder;
            std::string candidate;
            // Numbers are tried from 1 until a name is free; when all 100 are taken, the last
            // candidate is returned even though it exists.
            for (int number = 1; number <= kMostBesideNumbers; ++number) {
                candidate =
                    item.Folder + BesideName(item.Name, request.Backup.Started, number, folder);
                if (!Exists(candidate)) {
                    break;
                }
            }
            return candidate;
        }
        case ItemTarget::IntoFolder: {
            std::string folder = request.Folder;
            if (folder.empty() || folder.back() != '/') {
                folder += '/';
            }
            return folder + item.Name;
        }
    }
    return inPlace;
}

void WalkItem(const JobRecord& job, RunStats& stats, WalkServices services, bool preview,
              const std::string& from, const std::string& to) {
    RunReporter& reporter = services.Reporter;
    EntryStat item;
    // An item missing from the backup beeps, is reported as unavailable, and nothing is restored.
    if (StatAt(AT_FDCWD, from.c_str(), item) != 0) {
        reporter.Beep();
        reporter.BackupUnavailable(from, walk_text::kItemMissing);
        return;
    }
    if (item.Kind != EntryKind::Folder) {
        RestoreFile(stats, services, preview, from, to);
        return;
    }
    // A folder: everything below it, compared by size and time, its current files set
    // aside before they are replaced, and nothing removed.
    JobRecord itemJob = job;
    // The job is copied and changed so that the walk goes into every sub-folder and its sync pass
    // removes nothing, whatever the job itself says.
    itemJob.SubFolders = true;
    itemJob.SyncMode = false;
    WalkRules rules;
    rules.CompareFlags = kItemCompare;
    rules.TakeEveryFile = true;
    rules.Preview = preview;
    // Current files are set aside only outside a preview; OnlyMissing stays false, so differing
    // files are replaced.
    rules.SetAsideReplaced = !preview;
    BackupWalk walk(itemJob, stats, std::move(services), rules);
    walk.WalkFolder(from, to);
}

}  // namespace tessivar

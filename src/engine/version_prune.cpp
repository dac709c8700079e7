#include "engine/version_prune.h"

#include <cstdio>
#include <functional>
#include <optional>

#include "engine/version_record.h"
#include "engine/version_size.h"
#include "log/run_log.h"
#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "platform/folder_rename.h"
#include "platform/folder_scan.h"

namespace tessivar {

namespace {

constexpr KeepReason kFreeSpace{"free-space", "剩餘空間不足，先刪除最舊的版本"};
// Free space never takes the newest complete versions below this count.
constexpr int kKeptForSpace = 3;
constexpr std::int64_t kGigabyte = 1024LL * 1024 * 1024;

// "2026-12-14T09:30:00+08:00": the local time the version began.
CivilDateTime StartedOf(const std::string& started) {
    CivilDateTime t;
    std::sscanf(started.c_str(), "%d-%d-%dT%d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                &t.second);
    return t;
}

// Removes the tree (its hidden folder, or the version's folder behind a record that says
// removing), then the version's record.
bool RemoveHidden(const std::string& hidden, const std::string& folder) {
    return RemoveTree(hidden) == 0 && DeleteFilePath(VersionRecordPath(folder)) == 0;
}

// Where a renamed folder would lose what it holds, and nowhere else, the version is removed
// where it lies: its record first says removing, so that what a cut-short removal leaves is
// no version either. rename: whether folders there may be renamed, asked once per pruning.
bool RemoveVersion(const std::string& folder, const std::function<bool()>& rename) {
    const std::string hidden = RemovingFolderPath(folder);
    // What an earlier removal under the same name left goes first.
    if (RemoveTree(hidden) != 0) {
        return false;
    }
    if (rename()) {
        return RenameFolderNoReplace(folder, hidden) == 0 && RemoveHidden(hidden, folder);
    }
    std::optional<VersionRecord> record = ReadVersionRecord(folder);
    if (!record) {
        return false;
    }
    record->Status = VersionStatus::Removing;
    return WriteVersionRecord(folder, *record) == 0 && RemoveHidden(folder, folder);
}

}  // namespace

PruneOutcome PruneVersions(const JobRecord& job, bool dryRun, std::string_view justMade,
                           RunLog* log, const MountTables* mounts) {
    PruneOutcome outcome;
    if (!dryRun) {
        for (const UnfinishedVersion& removal : InterruptedRemovals(job)) {
            if (RemoveHidden(removal.Building, removal.Folder)) {
                if (log != nullptr) {
                    log->AddAction("完成先前中斷的版本刪除：", removal.Folder);
                }
            } else {
                ++outcome.Failed;
            }
        }
    }
    std::vector<KeepCandidate> candidates;
    std::vector<std::int64_t> freed;
    for (const ListedVersion& version : ListVersions(job)) {
        if (!version.Record) {
            outcome.Unrecorded.push_back(version.Folder);
            continue;
        }
        candidates.push_back({version.Folder, StartedOf(version.Record->Started),
                              version.Record->Status == VersionStatus::Complete});
    }
    outcome.Decisions = DecideKeep(candidates, job.Keep, justMade);

    // Free space: the oldest of the kept versions go while there is too little, as long as
    // the newest complete ones and the one just made stay. A dry run counts what each would
    // free.
    if (job.Keep.FreeGb && !outcome.Decisions.empty()) {
        const std::int64_t wanted = static_cast<std::int64_t>(*job.Keep.FreeGb) * kGigabyte;
        std::int64_t free =
            GetDiskSpace(outcome.Decisions.front().Folder, DiskSpaceKind::AvailableBytes);
        for (const KeepDecision& decision : outcome.Decisions) {
            if (!decision.Keep) {
                free += MeasureVersion(decision.Folder).BytesFreed;
            }
        }
        int completeKept = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            completeKept += candidates[i].Complete && outcome.Decisions[i].Keep ? 1 : 0;
        }
        for (std::size_t i = candidates.size(); i-- > 0 && free >= 0 && free < wanted;) {
            KeepDecision& decision = outcome.Decisions[i];
            if (!decision.Keep || decision.Reason.Key == "just-made" ||
                decision.Reason.Key == "newest-complete" ||
                (candidates[i].Complete && completeKept <= kKeptForSpace)) {
                continue;
            }
            free += MeasureVersion(decision.Folder).BytesFreed;
            completeKept -= candidates[i].Complete ? 1 : 0;
            decision = {decision.Folder, false, kFreeSpace};
        }
    }

    if (dryRun) {
        return outcome;
    }
    std::optional<bool> renames;
    for (const KeepDecision& decision : outcome.Decisions) {
        if (decision.Keep) {
            continue;
        }
        const auto rename = [&] {
            if (!renames) {
                const std::string parent = decision.Folder.substr(0, decision.Folder.rfind('/'));
                renames = FolderRenameKeepsContent(parent, "quillmere-prune",
                                                   mounts != nullptr ? *mounts : MountTables{});
            }
            return *renames;
        };
        const bool removed = RemoveVersion(decision.Folder, rename);
        outcome.Removed += removed ? 1 : 0;
        outcome.Failed += removed ? 0 : 1;
        if (log != nullptr) {
            log->AddAction(removed ? "依保留規則刪除版本：" : "無法刪除版本 (失敗)：",
                           decision.Folder,
                           std::string("（") + std::string(decision.Reason.Text) + "）");
        }
    }
    return outcome;
}

}  // namespace tessivar

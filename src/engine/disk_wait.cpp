/*
 * Sorts due jobs into those that run now and those that wait for their disk, and drops waiting
 * jobs from the missed-run question. Every test goes through AwaitedDiskOf, which checks the job's
 * backup folder, expanded at the clock's current time, against the mount tables.
 */
#include "engine/disk_wait.h"

#include "engine/summary.h"
#include "schedule/next_run.h"

namespace tessivar {

std::optional<std::string> AwaitedDiskOf(const JobRecord& job, const Clock& clock,
                                         const MountTables* mounts) {
    // The same test as the run's refusal, on the same folder, so that a job that waits
    // is exactly one whose run would be refused.
    return UnmountedMountPointOf(BackupFolder(job, clock),
                                 mounts != nullptr ? *mounts : MountTables{});
}

DueJobGroups SortDueJobs(const JobTable& table, const Clock& clock, const MountTables* mounts) {
    DueJobGroups due;
    const DateTime now = clock.Now();
    // Entries are kept as table indexes, in list order, so callers can map each group back to the
    // table row.
    for (std::size_t i = 0; i < table.Jobs.size(); ++i) {
        const JobRecord& job = table.Jobs[i];
        if (!IsDue(ScheduleOf(job), now)) {
            continue;
        }
        // A job with a folder to wait for goes only into Waiting; it is not also listed to run.
        if (std::optional<std::string> folder = AwaitedDiskOf(job, clock, mounts)) {
            due.Waiting.push_back({i, std::move(*folder)});
        } else {
            due.ToRun.push_back(i);
        }
    }
    return due;
}

const std::string* WaitingFolderOf(const DueJobGroups& due, std::size_t entry) {
    for (const DiskWait& wait : due.Waiting) {
        if (wait.Entry == entry) {
            return &wait.Folder;
        }
    }
    return nullptr;
}

std::vector<MissedRun> MissedRunsToAsk(const JobTable& table, std::vector<MissedRun> missedRuns,
                                       const Clock& clock, const MountTables* mounts) {
    // Only a run whose index is inside the table and whose job waits for its disk is dropped; an
    // index past the table's end is kept as it is.
    std::erase_if(missedRuns, [&](const MissedRun& missed) {
        return missed.JobIndex < table.Jobs.size() &&
               AwaitedDiskOf(table.Jobs[missed.JobIndex], clock, mounts).has_value();
    });
    return missedRuns;
}

}  // namespace tessivar

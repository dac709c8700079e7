// A backup disk that is plugged in now and then: a job that falls due while its disk is
// away waits for it instead of failing. It does not run, writes nothing and keeps its next
// run, so it is still due when the disk comes. The scheduler of the window, the missed-run
// question at start-up and `run --due` all ask this one rule.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "jobs/job_file.h"
#include "jobs/job_record.h"
#include "platform/clock.h"
#include "platform/mount_points.h"

namespace tessivar {

// Heads the folder of the disk a job waits for, in the job list's tool tip and in the
// command line's list.
inline constexpr const char* kWaitingForDiskLabel = "等待目的地磁碟：";

// The folder meant for mounting that the job's backup folder lies in, as the template
// expands now, while nothing is mounted there ("/media/ann/STICK"); nullopt when the
// backup folder is there to be written. mounts: nullptr for the system's tables.
std::optional<std::string> AwaitedDiskOf(const JobRecord& job, const Clock& clock,
                                         const MountTables* mounts);

// A due job that waits for its disk: its entry in the table and the disk's folder.
struct DiskWait {
    std::size_t Entry = 0;
    std::string Folder;
};

// The jobs whose next run has come, in list order: those to run now, and those that wait
// for their disk.
struct DueJobGroups {
    std::vector<std::size_t> ToRun;
    std::vector<DiskWait> Waiting;
};
DueJobGroups SortDueJobs(const JobTable& table, const Clock& clock, const MountTables* mounts);

// The folder of the disk the job at entry waits for; nullptr when it does not wait.
const std::string* WaitingFolderOf(const DueJobGroups& due, std::size_t entry);

// The missed runs to ask about: a job that waits for its disk would not run on a "now"
// answer, and "later" would move it past the day its disk comes, so it is not asked about
// and keeps its past next run.
std::vector<MissedRun> MissedRunsToAsk(const JobTable& table, std::vector<MissedRun> missedRuns,
                                       const Clock& clock, const MountTables* mounts);

}  // namespace tessivar

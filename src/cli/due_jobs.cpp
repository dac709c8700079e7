/*
 * Prints one line per job that waits for its backup disk, and only when standard output is a
 * terminal.
 */
#include "cli/due_jobs.h"

#include <unistd.h>

#include <cstdio>

namespace tessivar::cli {

void SayWaitingJobs(const JobTable& table, const std::vector<DiskWait>& waiting) {
    if (::isatty(STDOUT_FILENO) == 0) {
        return;
    }
    for (const DiskWait& wait : waiting) {
        // wait.Entry indexes this table, so the table must be the one the waits were found in.
        std::printf("「%s」%s%s，磁碟接上後才會備份\n", table.Jobs[wait.Entry].Name.c_str(),
                    kWaitingForDiskLabel, wait.Folder.c_str());
    }
}

}  // namespace tessivar::cli

// The window's jobs that wait for their disk, each through one waiting period: from the
// tick that first finds it due with its disk away to the tick that starts it (or finds it
// no longer due: its schedule moved, it was edited or removed). The period, not the tick,
// gets the desktop notice, and a job survives a reload of the table (the job editor's end)
// by its name and destination.
//
// A disk that has just appeared may still be on its way (the desktop's automounter mounts
// in steps) or go again at once: while the mount table is settling, a job that was waiting
// keeps waiting.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/disk_wait.h"

namespace tessivar::app {

class DiskWaits {
public:
    struct Sorted {
        std::vector<std::size_t> ToRun;  // the due jobs to start now, in list order
        std::vector<DiskWait> Started;   // the jobs whose waiting period began at this tick
        bool Changed = false;            // which jobs wait, or for which disk, has changed
    };

    // due: this tick's due jobs of table; settling: the mount table changed a moment ago.
    Sorted Sort(const JobTable& table, const DueJobGroups& due, bool settling);

    // The folder of the disk the job waits for; nullptr when it does not wait.
    const std::string* FolderOf(const JobRecord& job) const;
    bool Empty() const { return waiting_.empty(); }

private:
    static std::string KeyOf(const JobRecord& job);

    std::map<std::string, std::string> waiting_;  // job's key -> the disk's folder
};

}  // namespace tessivar::app

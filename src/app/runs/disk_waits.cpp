/*
 * Sorts each tick's due jobs into those to start now and those whose disk wait has just begun.
 * waiting_ is kept from tick to tick, keyed by name and destination.
 */
#include "app/runs/disk_waits.h"

#include <utility>

namespace tessivar::app {

std::string DiskWaits::KeyOf(const JobRecord& job) {
    // A TAB cannot be part of a stored name or path.
    return job.Name + '\t' + job.Destination.Path;
}

DiskWaits::Sorted DiskWaits::Sort(const JobTable& table, const DueJobGroups& due, bool settling) {
    Sorted sorted;
    std::map<std::string, std::string> waiting;
    for (const DiskWait& wait : due.Waiting) {
        const std::string key = KeyOf(table.Jobs[wait.Entry]);
        // A job already in waiting_ from an earlier tick is not reported again; only new waits
        // join Started.
        if (!waiting_.contains(key)) {
            sorted.Started.push_back(wait);
        }
        waiting.emplace(key, wait.Folder);
    }
    for (const std::size_t entry : due.ToRun) {
        const std::string key = KeyOf(table.Jobs[entry]);
        const auto found = waiting_.find(key);
        // While settling, a job that was waiting stays waiting under its old folder instead of
        // starting, and runs at a later tick that is not settling.
        if (settling && found != waiting_.end()) {
            waiting.emplace(key, found->second);
        } else {
            sorted.ToRun.push_back(entry);
        }
    }
    // Jobs neither waiting nor due this tick drop out of waiting_, and that counts as a change.
    sorted.Changed = waiting != waiting_;
    waiting_ = std::move(waiting);
    return sorted;
}

const std::string* DiskWaits::FolderOf(const JobRecord& job) const {
    const auto found = waiting_.find(KeyOf(job));
    return found != waiting_.end() ? &found->second : nullptr;
}

}  // namespace tessivar::app

// Moving the data of a folder the program once kept beside its executable (an installation
// into a prefix of the user's own, such as ~/.local/bin, was taken for a portable copy)
// into the per-user folder, so that removing the program never removes the jobs and logs.
#pragma once

#include <string>

#include "platform/fault_plan.h"

namespace tessivar {

enum class AppDataMoveStatus {
    Moved,     // everything is in the new folder
    Deferred,  // another copy of the program runs in the old folder: nothing was touched
    Failed,    // nothing moved: the old folder holds all of it as before
};

struct AppDataMove {
    AppDataMoveStatus Status = AppDataMoveStatus::Failed;
    int ErrorCode = 0;  // errno of the failure
    std::string Item;   // the path that failed
};

// True when from holds a job file and to none: the data there still waits to be moved.
bool AppDataAwaitsMove(const std::string& from, const std::string& to);

// Moves the job file, its kept previous version, the filter sets and the Log folder from
// one folder into the other, under the old folder's lock. Within one file system each item
// is renamed; across file systems it is copied, flushed, and the originals removed only
// once every copy is in place. The job file arrives last, so a move cut short is taken up
// again at the next start. An item of that name already in the new folder is kept beside
// it as NAME.old. On failure every step taken is undone. A test's plan may fail the rename
// (Rename) or the copy (Write) of an item, by its old path.
AppDataMove MoveAppData(const std::string& from, const std::string& to,
                        const FaultPlan* faults = nullptr);

}  // namespace tessivar

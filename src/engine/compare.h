// Whether a destination copy counts as up to date, so that an incremental run leaves it,
// and if not, why the file is copied.
#pragma once

#include "engine/item_outcome.h"
#include "platform/folder_scan.h"

namespace tessivar {

// source: the source file's status. destination: the copy's status, or nullptr when there
// is no readable copy. flags: the job's compare bits (1 time, 2 size, 16 newer only).
//
// A difference of one second or less is never a change. The day test comes first and
// decides alone: two times on different local calendar dates differ even one second
// apart. With bit 16 a copy newer than its source never causes a copy. When both time and
// size differ, the time is the reason given.
CopyReason ReasonToCopy(const EntryStat& source, const EntryStat* destination, int flags);

inline bool IsUpToDate(const EntryStat& source, const EntryStat* destination, int flags) {
    return ReasonToCopy(source, destination, flags) == CopyReason::None;
}

}  // namespace tessivar

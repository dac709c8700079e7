/*
 * Picks the reason a file must be copied from its status, its copy's status and the job's compare
 * bits; time is checked before size, so when both differ the time reason is the one returned.
 */
#include "engine/compare.h"

#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar {

CopyReason ReasonToCopy(const EntryStat& source, const EntryStat* destination, int flags) {
    // No compare bits means a full backup: every file is copied, even one whose copy exists and
    // looks the same.
    if (flags == 0) {
        return CopyReason::Always;
    }
    if (destination == nullptr) {
        return CopyReason::New;
    }
    if ((flags & kCompareTime) != 0) {
        // Whole seconds: the sub-second part of both times is dropped.
        const std::time_t sourceSeconds = source.Modified.tv_sec;
        const std::time_t destinationSeconds = destination->Modified.tv_sec;
        if (sourceSeconds != destinationSeconds) {
            // Days are counted on local calendar dates: a source at 00:00:00 and a copy at
            // 23:59:59 the evening before are one second apart but one day apart, so they differ.
            const std::int64_t days = LocalTimeFromUnix(sourceSeconds).DayNumber() -
                                      LocalTimeFromUnix(destinationSeconds).DayNumber();
            const std::int64_t seconds = static_cast<std::int64_t>(sourceSeconds) -
                                         static_cast<std::int64_t>(destinationSeconds);
            if ((flags & kCompareNewOnly) != 0) {
                if (days > 0 || seconds > 1) {
                    return CopyReason::Newer;
                }
            } else if (days != 0 || seconds > 1 || seconds < -1) {
                return CopyReason::TimeDiffers;
            }
        }
    }
    if ((flags & kCompareSize) != 0 && source.Size != destination->Size) {
        return CopyReason::SizeDiffers;
    }
    return CopyReason::None;
}

}  // namespace tessivar

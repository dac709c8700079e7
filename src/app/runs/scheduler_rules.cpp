/*
 * Decides the scheduler's next interval from the whole minutes between now and each counted job's
 * next run.
 */
#include "app/runs/scheduler_rules.h"

#include <algorithm>

namespace tessivar::app {

std::int64_t MinutesUntil(DateTime now, DateTime next) {
    const auto minute = [](DateTime t) {
        const std::int64_t s = t.Seconds();
        // Floors negative seconds so each minute is whole: -1 s gives -1, and 0 to 59 s give 0.
        return s >= 0 ? s / 60 : (s - 59) / 60;
    };
    return minute(next) - minute(now);
}

int NextTickInterval(const JobTable& table, std::size_t looked, DateTime now,
                     const std::vector<std::size_t>& waiting) {
    std::int64_t soonest = 999;
    const std::size_t count = std::min(looked, table.Jobs.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (std::find(waiting.begin(), waiting.end(), i) == waiting.end()) {
            soonest = std::min(soonest, MinutesUntil(now, table.Jobs[i].NextRun));
        }
    }
    // With no counted job, soonest stays at 999 and the idle interval follows; 1 minute or less,
    // overdue included, gives the soon interval.
    return soonest <= 1 ? kSchedulerSoonInterval : kSchedulerIdleInterval;
}

}  // namespace tessivar::app

#include "schedule/schedule_checks.h"

#include "platform/date_text.h"
#include "schedule/next_run.h"
#include "schedule/schedule_texts.h"

namespace tessivar {

namespace {

enum Unit { kMinutes, kHours, kDays, kWeeks, kMonths };

ScheduleRefusal ExcludedStart(int weekday) {
    return {kWeekdayStart + WeekdayName(weekday) + kWeekdayEnd, true};
}

}  // namespace

std::optional<ScheduleRefusal> CheckStepChoice(const StepCounts& counts, int excludedWeekdays,
                                               std::optional<DateTime> startDate) {
    const int minutes = counts[kMinutes];
    const int hours = counts[kHours];
    const int days = counts[kDays];
    const int months = counts[kMonths];
    const int total = minutes + hours + days + counts[kWeeks] + months;
    // A step of exactly 7 days counts as a week.
    const int other = minutes + hours + months + (days != 7 ? 1 : 0);
    const int weeks = counts[kWeeks] + (days == 7 ? 7 : 0);

    if (total == 0) {
        return ScheduleRefusal{kNoStep, false};
    }
    if (startDate) {
        const int weekday = startDate->Weekday();
        if ((excludedWeekdays & (1 << weekday)) != 0 && weeks > 0 && other == 0) {
            return ExcludedStart(weekday);
        }
    }
    bool everyDay = true;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        everyDay = everyDay && (excludedWeekdays & (1 << weekday)) != 0;
    }
    if (everyDay) {
        return ScheduleRefusal{kAllWeekdays, false};
    }
    return std::nullopt;
}

std::optional<ScheduleRefusal> CheckStoredSchedule(const Schedule& schedule, DateTime now) {
    // The first checks add up every count shown, while only some may be stored: the stored
    // step itself must move forward.
    const std::optional<DateTime> stepped = StepNextRun(schedule, schedule.NextRun);
    if (!stepped || *stepped <= schedule.NextRun) {
        return ScheduleRefusal{kNoStep, false};
    }
    const std::optional<DateTime> first = CatchUpNextRun(schedule, now);
    if (!first) {
        // A step of whole weeks that starts on an excluded weekday never leaves it.
        if (IsExcludedWeekday(schedule, schedule.NextRun)) {
            return ExcludedStart(schedule.NextRun.Weekday());
        }
        return ScheduleRefusal{kNoNextRun, false};
    }
    Schedule later = schedule;
    later.NextRun = *first;
    if (!AdvanceNextRun(later, *first)) {
        return ScheduleRefusal{kNoNextRun, false};
    }
    return std::nullopt;
}

}  // namespace tessivar

#include "schedule/next_run.h"

#include <cstdint>
#include <numeric>

namespace tessivar {
namespace {

constexpr std::int64_t kSecondsPerWeek = 7 * DateTime::kSecondsPerDay;

// Bits 1 (Sunday) .. 7 (Saturday) of ExcludedWeekdays; the others carry no meaning.
constexpr std::uint32_t kWeekdayBits = 0xFE;

// Steps that contain months are taken one at a time. A month step of at least 28 days
// crosses the whole calendar (years 100..9999) in under 120,000 steps, so this cap only
// stops steps whose negative minutes, hours or days nearly cancel the months: they may
// creep forward by seconds per step, and such a schedule counts as having no next run.
constexpr int kMaxMonthSteps = 1'000'000;

enum class Bound { NotBefore, After };

std::uint32_t ExcludedBits(const Schedule& schedule) {
    return static_cast<std::uint32_t>(schedule.ExcludedWeekdays) & kWeekdayBits;
}

// Minutes, hours, days and weeks have fixed lengths on the wall clock (there is no
// daylight saving here), so their order does not change the sum.
std::int64_t FixedStepSeconds(const Schedule& schedule) {
    return std::int64_t{schedule.IntervalMinutes} * 60 +
           std::int64_t{schedule.IntervalHours} * 3600 +
           std::int64_t{schedule.IntervalDays} * DateTime::kSecondsPerDay +
           std::int64_t{schedule.IntervalWeeks} * kSecondsPerWeek;
}

bool InCalendar(DateTime t) {
    return t >= DateTime::Min() && t <= DateTime::Max();
}

bool Accepts(const Schedule& schedule, DateTime t, DateTime now, Bound bound) {
    if (IsExcludedWeekday(schedule, t)) {
        return false;
    }
    return bound == Bound::NotBefore ? t >= now : t > now;
}

// For a step of fixed length the sequence is start + k * step. The first k that reaches
// the bound is computed directly; from there only the weekday can still reject a time.
// The weekday of a time depends on it modulo one week, and start + k * step modulo a week
// repeats after week / gcd(step, week) values of k, so if none of that many consecutive
// times is allowed, none ever is. Steps are whole minutes, so that is at most 10,080.
std::optional<DateTime> FindByJumping(const Schedule& schedule, std::int64_t step, DateTime now,
                                      Bound bound) {
    const DateTime start = schedule.NextRun;
    // From outside the calendar no step can be taken, and a run that has to reach a now
    // past the calendar's end would lie past it too.
    if (step <= 0 || !InCalendar(start) || now > DateTime::Max()) {
        return std::nullopt;
    }
    // The first step is due in any case: start itself was rejected.
    std::int64_t steps = 1;
    if (now > start) {
        // Both ends lie in the calendar here, so the gap cannot overflow.
        const std::int64_t gap = now.Seconds() - start.Seconds();
        if (bound == Bound::NotBefore && gap > step) {
            steps = (gap + step - 1) / step;
        } else if (bound == Bound::After && gap >= step) {
            steps = gap / step + 1;
        }
    }

    const std::int64_t period = kSecondsPerWeek / std::gcd(step, kSecondsPerWeek);
    DateTime t = start.PlusSeconds(steps * step);
    for (std::int64_t i = 0; i < period; ++i) {
        if (t > DateTime::Max()) {
            return std::nullopt;
        }
        if (!IsExcludedWeekday(schedule, t)) {
            return t;
        }
        t = t.PlusSeconds(step);
    }
    return std::nullopt;
}

// Calendar months have no fixed length, and a clamped day carries into the following
// steps, so each step is taken in turn.
std::optional<DateTime> FindByStepping(const Schedule& schedule, DateTime now, Bound bound) {
    DateTime t = schedule.NextRun;
    for (int i = 0; i < kMaxMonthSteps; ++i) {
        const std::optional<DateTime> next = StepNextRun(schedule, t);
        if (!next || *next <= t) {
            return std::nullopt;
        }
        t = *next;
        if (Accepts(schedule, t, now, bound)) {
            return t;
        }
    }
    return std::nullopt;
}

std::optional<DateTime> FindNextRun(const Schedule& schedule, DateTime now, Bound bound) {
    if (Accepts(schedule, schedule.NextRun, now, bound)) {
        return schedule.NextRun;
    }
    if (ExcludedBits(schedule) == kWeekdayBits) {
        return std::nullopt;
    }
    if (schedule.IntervalMonths == 0) {
        return FindByJumping(schedule, FixedStepSeconds(schedule), now, bound);
    }
    return FindByStepping(schedule, now, bound);
}

}  // namespace

std::optional<DateTime> StepNextRun(const Schedule& schedule, DateTime t) {
    if (!InCalendar(t)) {
        return std::nullopt;
    }
    // Within the calendar and with 32-bit fields this sum is far from overflowing.
    const DateTime fixed = t.PlusSeconds(FixedStepSeconds(schedule));
    if (!InCalendar(fixed)) {
        return std::nullopt;
    }
    if (schedule.IntervalMonths == 0) {
        return fixed;
    }
    return AddMonths(fixed, schedule.IntervalMonths);
}

std::optional<DateTime> CatchUpNextRun(const Schedule& schedule, DateTime now) {
    return FindNextRun(schedule, now, Bound::NotBefore);
}

std::optional<DateTime> AdvanceNextRun(const Schedule& schedule, DateTime now) {
    return FindNextRun(schedule, now, Bound::After);
}

bool IsExcludedWeekday(const Schedule& schedule, DateTime t) {
    return (ExcludedBits(schedule) >> t.Weekday() & 1U) != 0;
}

bool IsDue(const Schedule& schedule, DateTime now) {
    return schedule.NextRun <= now && CatchUpNextRun(schedule, now).has_value();
}

}  // namespace tessivar

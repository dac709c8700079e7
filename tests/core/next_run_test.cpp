/*
 * Tests schedule stepping. StepNextRun adds a schedule's minutes, hours, days and weeks and then
 * its months. IsExcludedWeekday reads weekday bits. CatchUpNextRun and AdvanceNextRun walk from
 * NextRun to the first run on an allowed day that is at or after now, or strictly after it. Fixed
 * cases pin down month clamping, the calendar's ends, schedules that never reach an allowed run
 * and IsDue; two cross-checks then compare both walkers with a literal step-by-step reference.
 */
#include "schedule/next_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// Weekday bits of ExcludedWeekdays run from Sunday at bit 1 to Saturday at bit 7; bit 0 and every
// bit above 7 mean nothing.
constexpr std::int32_t kSunday = 1 << 1;
constexpr std::int32_t kMonday = 1 << 2;
constexpr std::int32_t kThursday = 1 << 5;
constexpr std::int32_t kSaturday = 1 << 7;
// Bits 1 to 7 are all set, so excluding kEveryDay leaves no allowed day.
constexpr std::int32_t kEveryDay = 0xFE;

struct Interval {
    int minutes = 0;
    int hours = 0;
    int days = 0;
    int weeks = 0;
    int months = 0;
};

DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime::FromCivil(year, month, day, hour, minute, second).value();
}

// The interval parts are copied unchanged, zero and negative ones included; tests that only step
// pass DateTime() as NextRun.
Schedule MakeSchedule(DateTime nextRun, Interval step, std::int32_t excluded = 0) {
    Schedule schedule;
    schedule.NextRun = nextRun;
    schedule.IntervalMinutes = step.minutes;
    schedule.IntervalHours = step.hours;
    schedule.IntervalDays = step.days;
    schedule.IntervalWeeks = step.weeks;
    schedule.IntervalMonths = step.months;
    schedule.ExcludedWeekdays = excluded;
    return schedule;
}

// Results are compared as formatted text so that a failing check prints readable dates; an empty
// result shows as "none".
std::string Show(const std::optional<DateTime>& t) {
    if (!t) {
        return "none";
    }
    const CivilDateTime c = t->ToCivil();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

// Spells out every schedule field for failure messages in the cross-checks.
std::string Show(const Schedule& schedule) {
    return "NextRun " + Show(schedule.NextRun) + " step " +
           std::to_string(schedule.IntervalMinutes) + "min " +
           std::to_string(schedule.IntervalHours) + "h " + std::to_string(schedule.IntervalDays) +
           "d " + std::to_string(schedule.IntervalWeeks) + "w " +
           std::to_string(schedule.IntervalMonths) + "mo excluded " +
           std::to_string(schedule.ExcludedWeekdays);
}

TEST(NextRunStep, AppliesTheUnitsInOrder) {
    struct Case {
        const char* name;
        DateTime from;
        Interval step;
        std::optional<DateTime> expected;
    };
    // The fixed units all go first and months last: 23:30 on 30 January plus 30 minutes is
    // midnight on 31 January, which one month later clamps to 28 February. A step that leaves the
    // calendar gives nothing, even when later units would bring it back.
    const std::vector<Case> cases = {
        {"minutes before months",
         At(2025, 1, 30, 23, 30),
         {.minutes = 30, .months = 1},
         At(2025, 2, 28)},
        {"days before months", At(2025, 1, 30, 10), {.days = 1, .months = 1}, At(2025, 2, 28, 10)},
        {"month end clamps to 29 February",
         At(2024, 1, 31, 10),
         {.months = 1},
         At(2024, 2, 29, 10)},
        {"months across the year end", At(2025, 12, 31, 7), {.months = 2}, At(2026, 2, 28, 7)},
        {"all fixed units add up",
         At(2026, 3, 6, 8),
         {.minutes = 5, .hours = 2, .days = 3, .weeks = 1},
         At(2026, 3, 16, 10, 5)},
        {"negative parts are taken as they are",
         At(2026, 3, 6, 8),
         {.days = -1},
         At(2026, 3, 5, 8)},
        {"empty step at the last second", DateTime::Max(), {}, DateTime::Max()},
        {"hour past the last day", At(9999, 12, 31, 23), {.hours = 1}, std::nullopt},
        {"month past the last month", At(9999, 12, 15), {.months = 1}, std::nullopt},
        {"leaves the calendar before the months bring it back",
         At(9999, 12, 1),
         {.days = 32, .months = -1},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StepNextRun steps from the given time, so NextRun is left at DateTime().
        EXPECT_EQ(Show(StepNextRun(MakeSchedule(DateTime(), c.step), c.from)), Show(c.expected));
    }
}

TEST(NextRunWeekday, ExcludesOnlyBitsOneToSeven) {
    const DateTime sunday = At(2026, 3, 8, 12);
    for (int day = 0; day < 7; ++day) {
        const DateTime t = sunday.PlusSeconds(day * DateTime::kSecondsPerDay);
        for (int bit = 1; bit <= 7; ++bit) {
            // Sunday (day 0) is excluded only by bit 1, Monday only by bit 2, and so on up to bit
            // 7 for Saturday.
            EXPECT_EQ(IsExcludedWeekday(MakeSchedule(DateTime(), {}, 1 << bit), t), bit == day + 1)
                << Show(t) << " bit " << bit;
        }
        // Setting every bit except 1 to 7, bit 0 and the high bits included, excludes no day.
        EXPECT_FALSE(IsExcludedWeekday(MakeSchedule(DateTime(), {}, ~kEveryDay), t)) << Show(t);
    }
}

// One schedule and one now, with the run each walker should give: catching up accepts a run equal
// to now, while advancing needs one strictly later.
struct RunCase {
    const char* name;
    DateTime nextRun;
    Interval step;
    std::int32_t excluded;
    DateTime now;
    std::optional<DateTime> catchUp;
    std::optional<DateTime> advance;
};

void ExpectRuns(const std::vector<RunCase>& cases) {
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Schedule schedule = MakeSchedule(c.nextRun, c.step, c.excluded);
        EXPECT_EQ(Show(CatchUpNextRun(schedule, c.now)), Show(c.catchUp));
        EXPECT_EQ(Show(AdvanceNextRun(schedule, c.now)), Show(c.advance));
    }
}

// 2026-03-06 is a Friday.
TEST(NextRunSchedule, MovesToTheFirstAcceptableRun) {
    const DateTime friday8 = At(2026, 3, 6, 8);
    // Runs lie on the step grid from NextRun and keep its seconds; a NextRun of DateTime() with a
    // one-minute step lands on whole minutes. The two walkers differ only when now is itself a
    // run, where advancing takes one more step. An empty step can only keep NextRun, so once now
    // reaches it, advancing finds nothing.
    ExpectRuns({
        {"every 10 minutes, now between runs",
         friday8,
         {.minutes = 10},
         0,
         At(2026, 3, 6, 8, 35, 20),
         At(2026, 3, 6, 8, 40),
         At(2026, 3, 6, 8, 40)},
        {"NextRun is now", friday8, {.minutes = 10}, 0, friday8, friday8, At(2026, 3, 6, 8, 10)},
        {"now is exactly a later run",
         friday8,
         {.minutes = 10},
         0,
         At(2026, 3, 6, 8, 40),
         At(2026, 3, 6, 8, 40),
         At(2026, 3, 6, 8, 50)},
        {"seconds of NextRun are kept",
         At(2026, 3, 6, 8, 0, 7),
         {.minutes = 10},
         0,
         At(2026, 3, 6, 8, 35, 20),
         At(2026, 3, 6, 8, 40, 7),
         At(2026, 3, 6, 8, 40, 7)},
        {"future NextRun stays",
         At(2026, 3, 10, 9),
         {.days = 1},
         0,
         friday8,
         At(2026, 3, 10, 9),
         At(2026, 3, 10, 9)},
        {"minutes, hours and days together",
         friday8,
         {.minutes = 30, .hours = 1, .days = 1},
         0,
         At(2026, 3, 9),
         At(2026, 3, 9, 12, 30),
         At(2026, 3, 9, 12, 30)},
        {"bits outside the weekdays change nothing",
         friday8,
         {.minutes = 10},
         1 | (1 << 8) | INT32_MIN,
         At(2026, 3, 6, 8, 35, 20),
         At(2026, 3, 6, 8, 40),
         At(2026, 3, 6, 8, 40)},
        {"NextRun 0, every minute",
         DateTime(),
         {.minutes = 1},
         0,
         At(2026, 3, 6, 12, 34, 56),
         At(2026, 3, 6, 12, 35),
         At(2026, 3, 6, 12, 35)},
        {"NextRun 0, every minute, now on the minute",
         DateTime(),
         {.minutes = 1},
         0,
         At(2026, 3, 6, 12, 35),
         At(2026, 3, 6, 12, 35),
         At(2026, 3, 6, 12, 36)},
        {"empty step, NextRun ahead",
         At(2026, 3, 10, 9),
         {},
         0,
         friday8,
         At(2026, 3, 10, 9),
         At(2026, 3, 10, 9)},
        {"empty step, NextRun is now", friday8, {}, 0, friday8, friday8, std::nullopt},
        {"last run of the calendar",
         At(9999, 12, 30, 23),
         {.days = 1},
         0,
         At(9999, 12, 31, 22),
         At(9999, 12, 31, 23),
         At(9999, 12, 31, 23)},
        {"now is the last run of the calendar",
         At(9999, 12, 30, 23),
         {.days = 1},
         0,
         At(9999, 12, 31, 23),
         At(9999, 12, 31, 23),
         std::nullopt},
    });
}

TEST(NextRunSchedule, MonthlyStepsKeepTheClampedDay) {
    // Each month step starts from the clamped day: 31 January becomes 28 February in 2025 and
    // stays on the 28th after that, so April's run is the 28th, not the 30th.
    ExpectRuns({
        {"31 January, 2025",
         At(2025, 1, 31, 10),
         {.months = 1},
         0,
         At(2025, 4, 1),
         At(2025, 4, 28, 10),
         At(2025, 4, 28, 10)},
        {"31 January, leap year",
         At(2024, 1, 31, 10),
         {.months = 1},
         0,
         At(2024, 4, 1),
         At(2024, 4, 29, 10),
         At(2024, 4, 29, 10)},
        {"now on a clamped run",
         At(2025, 1, 31, 10),
         {.months = 1},
         0,
         At(2025, 3, 28, 10),
         At(2025, 3, 28, 10),
         At(2025, 4, 28, 10)},
        // Each step goes back 30 days and forward a month: one day further, until the
        // clamp at 28 February holds it in place.
        {"months less 30 days, before it stalls",
         At(2026, 1, 31),
         {.days = -30, .months = 1},
         0,
         At(2026, 2, 10),
         At(2026, 2, 10),
         At(2026, 2, 11)},
        {"months less 30 days, after it stalls",
         At(2026, 1, 31),
         {.days = -30, .months = 1},
         0,
         At(2026, 3, 1),
         std::nullopt,
         std::nullopt},
    });
}

TEST(NextRunSchedule, ExcludedWeekdaysAreSkippedByWholeSteps) {
    const std::int32_t weekend = kSaturday | kSunday;
    const DateTime friday9 = At(2026, 3, 6, 9);
    // Excluded runs are skipped by whole steps, never by shifting the time of day. With a daily
    // 9:00 run and weekends excluded, one second after Friday 13 March's run leads to Monday 16
    // March at 9:00. An excluded NextRun equal to now is passed over by both walkers.
    ExpectRuns({
        {"weekdays only, now on Sunday",
         friday9,
         {.days = 1},
         weekend,
         At(2026, 3, 8, 12),
         At(2026, 3, 9, 9),
         At(2026, 3, 9, 9)},
        {"weekdays only, now just after Friday's run",
         friday9,
         {.days = 1},
         weekend,
         At(2026, 3, 13, 9, 0, 1),
         At(2026, 3, 16, 9),
         At(2026, 3, 16, 9)},
        {"weekdays only, now at Tuesday's run",
         friday9,
         {.days = 1},
         weekend,
         At(2026, 3, 10, 9),
         At(2026, 3, 10, 9),
         At(2026, 3, 11, 9)},
        {"daily without Sunday, now at Saturday's run",
         At(2026, 3, 7, 9),
         {.days = 1},
         kSunday,
         At(2026, 3, 7, 9),
         At(2026, 3, 7, 9),
         At(2026, 3, 9, 9)},
        {"future NextRun on Sunday, every 5 hours",
         At(2026, 3, 8, 22),
         {.hours = 5},
         kSunday,
         friday9,
         At(2026, 3, 9, 3),
         At(2026, 3, 9, 3)},
        {"eight-day steps until a Thursday",
         At(2026, 3, 9, 10),
         {.days = 1, .weeks = 1},
         kEveryDay & ~kThursday,
         At(2026, 3, 1),
         At(2026, 4, 2, 10),
         At(2026, 4, 2, 10)},
        {"monthly NextRun on Sunday",
         At(2026, 3, 8, 10),
         {.months = 1},
         kSunday,
         At(2026, 3, 1),
         At(2026, 4, 8, 10),
         At(2026, 4, 8, 10)},
        {"NextRun is now but excluded",
         At(2026, 3, 9, 9),
         {.days = 1},
         kMonday,
         At(2026, 3, 9, 9),
         At(2026, 3, 10, 9),
         At(2026, 3, 10, 9)},
    });
}

// Each of these would loop forever (or for billions of steps) if taken literally.
TEST(NextRunSchedule, NoNextRunEndsWithNothing) {
    const DateTime sunday = At(2026, 3, 8, 10);
    const DateTime friday = At(2026, 3, 6, 8);
    const DateTime later = At(2026, 3, 20, 12);
    struct Case {
        const char* name;
        DateTime nextRun;
        Interval step;
        std::int32_t excluded;
        DateTime now;
    };
    // All of these end with no run and IsDue false. The causes are a step that does not move
    // forward, a weekday set that rules out every day the steps can reach (-1 sets bits 1 to 7
    // too), and a first run that would fall after 31 December 9999.
    const std::vector<Case> cases = {
        {"empty step", friday, {}, 0, later},
        {"negative step", friday, {.minutes = 30, .hours = -1}, 0, later},
        {"negative days outweigh the month", friday, {.days = -31, .months = 1}, 0, later},
        {"every weekday excluded", At(2026, 4, 1), {.days = 1}, kEveryDay, later},
        {"every weekday excluded, monthly", friday, {.months = 1}, -1, later},
        {"weekly on an excluded day", sunday, {.weeks = 1}, kSunday, At(2026, 3, 1)},
        {"fourteen days on an excluded day", sunday, {.days = 14}, kSunday, At(2026, 3, 1)},
        {"168 hours on an excluded day", sunday, {.hours = 168}, kSunday, At(2026, 3, 1)},
        {"every minute from 0 past the end",
         DateTime(),
         {.minutes = 1},
         0,
         At(9999, 12, 31, 23, 59, 30)},
        {"monthly past the end", At(2026, 1, 31, 10), {.months = 1}, 0, At(9999, 12, 31, 12)},
        {"daily past the end", At(9999, 12, 30, 9), {.days = 1}, 0, At(9999, 12, 31, 10)},
        {"now beyond the calendar", friday, {.days = 1}, 0, DateTime::Max().PlusSeconds(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Schedule schedule = MakeSchedule(c.nextRun, c.step, c.excluded);
        EXPECT_EQ(Show(CatchUpNextRun(schedule, c.now)), "none");
        EXPECT_EQ(Show(AdvanceNextRun(schedule, c.now)), "none");
        EXPECT_FALSE(IsDue(schedule, c.now));
    }
}

TEST(NextRunSchedule, IsDue) {
    const DateTime now = At(2026, 3, 9, 9);  // a Monday
    struct Case {
        const char* name;
        DateTime nextRun;
        Interval step;
        std::int32_t excluded;
        bool due;
    };
    // Every case fits this pattern: due when NextRun is not after now and catching up finds a run.
    // So an excluded NextRun equal to now is due when a later day is allowed, but not when a
    // weekly step always lands on the excluded Monday.
    const std::vector<Case> cases = {
        {"NextRun ahead", now.PlusSeconds(1), {.days = 1}, 0, false},
        {"NextRun is now", now, {.days = 1}, 0, true},
        {"NextRun passed", At(2026, 3, 2, 9), {.days = 1}, 0, true},
        {"NextRun is now, empty step", now, {}, 0, true},
        {"NextRun passed, empty step", now.PlusSeconds(-1), {}, 0, false},
        {"NextRun passed, every weekday excluded",
         At(2026, 3, 2, 9),
         {.days = 1},
         kEveryDay,
         false},
        {"NextRun passed on an excluded day", At(2026, 3, 8, 9), {.days = 1}, kSunday, true},
        {"NextRun is now but excluded, a later run exists", now, {.days = 1}, kMonday, true},
        {"NextRun is now but excluded, weekly", now, {.weeks = 1}, kMonday, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDue(MakeSchedule(c.nextRun, c.step, c.excluded), now), c.due);
    }
    // For a daily 9:00 run near the calendar's end, a run exists at 9:00 on 31 December, but at
    // 10:00 the next run would fall past the calendar.
    const Schedule lastDay = MakeSchedule(At(9999, 12, 30, 9), {.days = 1});
    EXPECT_TRUE(IsDue(lastDay, At(9999, 12, 31, 9)));
    EXPECT_FALSE(IsDue(lastDay, At(9999, 12, 31, 10)));
}

// The rule taken literally: one step at a time, months through the civil date.
std::optional<DateTime> ReferenceStep(const Schedule& schedule, DateTime t) {
    // Each part is widened to 64 bits before multiplying, so large intervals cannot overflow int.
    std::int64_t seconds = t.Seconds();
    seconds += std::int64_t{schedule.IntervalMinutes} * 60;
    seconds += std::int64_t{schedule.IntervalHours} * 3600;
    seconds += std::int64_t{schedule.IntervalDays} * 86400;
    seconds += std::int64_t{schedule.IntervalWeeks} * 7 * 86400;
    const DateTime fixed = DateTime::FromSeconds(seconds);
    // Leaving the calendar ends the step before months are applied, as the "leaves the calendar"
    // case expects.
    if (fixed < DateTime::Min() || fixed > DateTime::Max()) {
        return std::nullopt;
    }
    if (schedule.IntervalMonths == 0) {
        return fixed;
    }
    CivilDateTime c = fixed.ToCivil();
    // Months go through one running month count, so a step past December rolls into January of the
    // next year; the day is then clamped, turning 31 January 2025 plus one month into 28 February.
    const int monthIndex = c.year * 12 + c.month - 1 + schedule.IntervalMonths;
    c.year = monthIndex / 12;
    c.month = monthIndex % 12 + 1;
    c.day = std::min(c.day, DaysInMonth(c.year, c.month));
    return DateTime::FromCivil(c);
}

struct ReferenceResult {
    std::optional<DateTime> run;
    bool gaveUp = false;  // the step limit was reached: nothing is known past `last`
    DateTime last;
};

ReferenceResult ReferenceNextRun(const Schedule& schedule, DateTime now, bool strictlyAfter,
                                 int stepLimit) {
    // NextRun itself is the first candidate and is taken if its day is allowed and it is not
    // early.
    DateTime t = schedule.NextRun;
    for (int i = 0;; ++i) {
        // The mask is read as unsigned so that a negative value shifts in zero bits before bit
        // t.Weekday() is tested.
        const bool excluded =
            (static_cast<std::uint32_t>(schedule.ExcludedWeekdays) >> t.Weekday() & 1U) != 0;
        const bool early = strictlyAfter ? t <= now : t < now;
        if (!excluded && !early) {
            return {t, false, t};
        }
        if (i == stepLimit) {
            return {std::nullopt, true, t};
        }
        const std::optional<DateTime> next = ReferenceStep(schedule, t);
        // A step that fails or does not move forward can never reach an allowed run, so the walk
        // ends with nothing.
        if (!next || *next <= t) {
            return {std::nullopt, false, t};
        }
        t = *next;
    }
}

// Checks both walkers against the reference. When the reference gave up, only a partial check is
// possible: any run found must lie after the last time the reference examined and must fall on an
// allowed day, and finding none is accepted.
void ExpectSameAsReference(const Schedule& schedule, DateTime now, int stepLimit) {
    for (const bool strictlyAfter : {false, true}) {
        const ReferenceResult expected = ReferenceNextRun(schedule, now, strictlyAfter, stepLimit);
        const std::optional<DateTime> actual =
            strictlyAfter ? AdvanceNextRun(schedule, now) : CatchUpNextRun(schedule, now);
        const std::string context =
            Show(schedule) + " now " + Show(now) + (strictlyAfter ? " (advance)" : " (catch up)");
        if (!expected.gaveUp) {
            ASSERT_EQ(Show(actual), Show(expected.run)) << context;
        } else if (actual) {
            ASSERT_GT(*actual, expected.last) << context;
            ASSERT_FALSE(IsExcludedWeekday(schedule, *actual)) << context;
        }
    }
}

// Near the end of the calendar the literal loop always ends, also for schedules with no
// next run, so the comparison is complete there.
TEST(NextRunCrossCheck, FixedStepsAgainstEveryWeekdaySet) {
    // Whole-day and whole-week steps, odd hour and minute counts, and two mixed-sign steps: -5
    // minutes plus 2 hours moves forward 115 minutes, while 30 minutes less an hour moves back.
    const std::vector<Interval> steps = {
        {.minutes = 7},
        {.minutes = 45},
        {.hours = 5},
        {.hours = 23},
        {.hours = 25},
        {.days = 1},
        {.minutes = 1, .days = 1},
        {.days = 2},
        {.days = 3},
        {.days = 6},
        {.weeks = 1},
        {.days = 8},
        {.hours = 12, .days = 13},
        {.days = 14},
        {.hours = 1, .weeks = 1},
        {.minutes = -5, .hours = 2},
        {.minutes = 30, .hours = -1},
    };
    const DateTime nextRun = At(9999, 12, 1, 8, 17, 23);
    // Before NextRun, on a run of the whole-day steps, and between runs.
    const DateTime nows[] = {At(9999, 11, 28), At(9999, 12, 19, 8, 17, 23), At(9999, 12, 20, 12)};
    for (const Interval& step : steps) {
        // Shifting 0 to 127 left by one covers every set of bits 1 to 7, from none to all.
        for (std::int32_t days = 0; days < 128; ++days) {
            for (const DateTime now : nows) {
                // From 1 December 9999 even 7-minute steps leave the calendar within a few
                // thousand steps, far below 1 << 30, so the reference never gives up and results
                // must match exactly.
                ExpectSameAsReference(MakeSchedule(nextRun, step, days << 1), now, 1 << 30);
            }
        }
    }
}

TEST(NextRunCrossCheck, RandomSchedules) {
    // A fixed seed gives the same 3000 schedules on every run.
    std::mt19937 random(20260306);
    auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Mostly small positive parts, now and then a negative one.
    auto part = [&](int high) {
        const int roll = between(0, 9);
        if (roll < 5) {
            return 0;
        }
        return roll == 9 ? -between(1, high) : between(1, high);
    };
    // Even iterations start near 15 January 2024, odd ones near the calendar's end.
    const DateTime regions[] = {At(2024, 1, 15), At(9999, 11, 15)};
    for (int i = 0; i < 3000; ++i) {
        const DateTime base = regions[i % 2];
        const DateTime nextRun = base.PlusSeconds(between(0, 45 * 86400));
        // Months appear in about a quarter of schedules, and part() still leaves half of those at
        // 0.
        const Interval step{.minutes = part(90),
                            .hours = part(30),
                            .days = part(9),
                            .weeks = part(2),
                            .months = between(0, 3) == 0 ? part(3) : 0};
        std::int32_t excluded = between(0, 255);
        if (between(0, 7) == 0) {
            // Random high bits are added now and then; they must change nothing.
            excluded |= static_cast<std::int32_t>(random() & 0xFFFFFF00U);
        }
        const Schedule schedule = MakeSchedule(nextRun, step, excluded);

        // A third of the time now falls exactly on a run, where catching up and advancing
        // part ways.
        DateTime now = nextRun.PlusSeconds(between(-3 * 86400, 40 * 86400));
        if (between(0, 2) == 0) {
            now = nextRun;
            // Stepping the reference from NextRun 0 to 60 times puts now exactly on a run,
            // stopping early if a step leaves the calendar.
            for (int steps = between(0, 60); steps > 0; --steps) {
                const std::optional<DateTime> next = ReferenceStep(schedule, now);
                if (!next) {
                    break;
                }
                now = *next;
            }
        }
        // Within 50,000 steps the reference may give up on slow schedules, and only the partial
        // check applies then.
        ExpectSameAsReference(schedule, now, 50'000);
    }
}

}  // namespace
}  // namespace tessivar

/*
 * The page keeps an editable copy of a job's schedule in state_: a count for each step unit, the
 * one chosen unit, the excluded weekdays, and a start date and time. Load fills that state from a
 * job record. The Set calls and ChooseUnit change it as the user edits. Save builds a candidate
 * record from the state and checks it first with ValidateSchedulePage, then with
 * RefuseWithoutNextRun; each check tells the user why it refuses. Only a candidate that passes
 * both is written back, with its next run caught up to the clock.
 */
#include "app/schedule_page.h"

#include <QString>

#include "app/job_editor_texts.h"
#include "platform/date_text.h"
#include "schedule/next_run.h"

namespace tessivar::app {

namespace {

// The pointers follow the order minutes, hours, days, weeks, months, and they stay valid only
// while job lives, so callers pass a local copy.
std::array<std::int32_t*, kUnitCount> StepFields(JobRecord& job) {
    return {&job.IntervalMinutes, &job.IntervalHours, &job.IntervalDays, &job.IntervalWeeks,
            &job.IntervalMonths};
}

// The bit for weekday 1 to 7: weekday 1 gives 2 and weekday 7 gives 128, so bit 0 is never set.
int WeekdayBit(int weekday) {
    return 1 << weekday;
}

}  // namespace

void SchedulePage::Tell(const std::string& text) {
    services_.messages->Information(services_.parent, QString::fromStdString(text));
}

// This turns every count list on or off together, unlike ChooseUnit, which enables only the chosen
// one.
void SchedulePage::EnableGroup(bool enabled) {
    state_.SetTimeEnabled = enabled;
    state_.ControlsEnabled = enabled;
    state_.CountEnabled.fill(enabled);
}

void SchedulePage::Close() {
    state_.Open = false;
}

void SchedulePage::Load(const JobRecord& job) {
    // FillStepLists: every list back at 0.
    state_.Counts.fill(0);
    // StepFields needs a non-const record, so it reads from a copy.
    JobRecord copy = job;
    const auto fields = StepFields(copy);
    bool unitChosen = false;
    for (int unit = 0; unit < kUnitCount; ++unit) {
        const std::int32_t value = *fields[static_cast<std::size_t>(unit)];
        // An out-of-range value leaves the count at the 0 set above. A value above the maximum
        // still chooses its unit below.
        if (value >= 0 && value <= kUnitCountMax[static_cast<std::size_t>(unit)]) {
            state_.Counts[static_cast<std::size_t>(unit)] = value;
        }
        // Each unit with a positive value is chosen in turn, so when several are positive the last
        // one in field order wins.
        if (value > 0) {
            ChooseUnit(unit);
            unitChosen = true;
        }
    }
    // A job without a step keeps the unit chosen before; its lists are enabled to match.
    if (!unitChosen && state_.Unit >= 0) {
        ChooseUnit(state_.Unit);
    }
    for (int weekday = 1; weekday <= 7; ++weekday) {
        state_.Weekdays[static_cast<std::size_t>(weekday - 1)] =
            (job.ExcludedWeekdays & WeekdayBit(weekday)) != 0;
    }
    // Date and Time both hold the whole civil value. StartTime later reads only the date part of
    // one and the time part of the other.
    state_.Date = job.NextRun.ToCivil();
    state_.Time = job.NextRun.ToCivil();
    state_.Open = true;
    // The start time stays disabled while the page is open; Save turns it back on.
    state_.SetTimeEnabled = false;
}

void SchedulePage::ChooseUnit(int unit) {
    // An out-of-range unit is ignored and changes neither the unit nor the enabled lists.
    if (unit < 0 || unit >= kUnitCount) {
        return;
    }
    state_.Unit = unit;
    for (int i = 0; i < kUnitCount; ++i) {
        state_.CountEnabled[static_cast<std::size_t>(i)] = i == unit;
    }
}

void SchedulePage::SetCount(int unit, int count) {
    // A count outside 0 to the unit's maximum is dropped and leaves the old count in place.
    if (unit < 0 || unit >= kUnitCount || count < 0 ||
        count > kUnitCountMax[static_cast<std::size_t>(unit)]) {
        return;
    }
    state_.Counts[static_cast<std::size_t>(unit)] = count;
}

void SchedulePage::SetWeekday(int weekday, bool ticked) {
    if (weekday >= 1 && weekday <= 7) {
        state_.Weekdays[static_cast<std::size_t>(weekday - 1)] = ticked;
    }
}

void SchedulePage::SetDate(const CivilDateTime& date) {
    state_.Date = date;
}

void SchedulePage::SetTime(const CivilDateTime& time) {
    state_.Time = time;
}

// This is empty when the date and time do not form a valid moment, and Save then refuses with
// kBadDate.
std::optional<DateTime> SchedulePage::StartTime() const {
    return DateTime::FromCivil(state_.Date.year, state_.Date.month, state_.Date.day,
                               state_.Time.hour, state_.Time.minute, state_.Time.second);
}

// Returns true when the page must stay open because a message was already shown, and false when
// the checks pass. Every list is added up, including the disabled ones.
bool SchedulePage::ValidateSchedulePage() {
    const auto& counts = state_.Counts;
    const int minutes = counts[kUnitMinutes];
    const int hours = counts[kUnitHours];
    const int days = counts[kUnitDays];
    const int months = counts[kUnitMonths];
    const int total = minutes + hours + days + counts[kUnitWeeks] + months;
    // A step of exactly 7 days counts as a week.
    const int other = minutes + hours + months + (days != 7 ? 1 : 0);
    // For example, with days 7 and every other count 0, total is 7, other is 0 and weeks is 7, so
    // the excluded-weekday check below treats it as a weekly step.
    const int weeks = counts[kUnitWeeks] + (days == 7 ? 7 : 0);

    if (total == 0) {
        Tell(kNoStep);
        return true;
    }
    // The weekday check runs only when the date part is valid. Weekday() is used as 1 to 7 to
    // index Weekdays.
    if (const auto date =
            DateTime::FromCivil(state_.Date.year, state_.Date.month, state_.Date.day)) {
        const int weekday = date->Weekday();
        // If the start day is excluded and the step is whole weeks only, every run lands on that
        // same excluded day.
        if (state_.Weekdays[static_cast<std::size_t>(weekday - 1)] && weeks > 0 && other == 0) {
            services_.beep();
            Tell(kWeekdayStart + WeekdayName(weekday) + kWeekdayEnd);
            return true;
        }
    }
    // With all seven days ticked as excluded, no day is left to run on.
    bool everyDay = true;
    for (const bool ticked : state_.Weekdays) {
        everyDay = everyDay && ticked;
    }
    if (everyDay) {
        Tell(kAllWeekdays);
        return true;
    }
    return false;
}

// Returns true when refused, after telling the user why. The step must move forward, a run must
// exist from now on, and a further run must follow that first one.
bool SchedulePage::RefuseWithoutNextRun(const JobRecord& candidate) {
    const Schedule schedule = ScheduleOf(candidate);
    // The page's checks add up every list, also the disabled ones, while only the chosen
    // unit's count is stored: the stored step itself must move forward.
    const std::optional<DateTime> stepped = StepNextRun(schedule, schedule.NextRun);
    if (!stepped || *stepped <= schedule.NextRun) {
        Tell(kNoStep);
        return true;
    }
    const DateTime now = services_.clock->Now();
    const std::optional<DateTime> first = CatchUpNextRun(schedule, now);
    // When there is no run from now on, an excluded start weekday gets the more specific message.
    if (!first) {
        // A step of whole weeks that starts on an excluded weekday never leaves it.
        if (IsExcludedWeekday(schedule, schedule.NextRun)) {
            services_.beep();
            Tell(kWeekdayStart + WeekdayName(schedule.NextRun.Weekday()) + kWeekdayEnd);
        } else {
            Tell(kNoNextRun);
        }
        return true;
    }
    // This is a copy placed at the first run, so that advancing it leaves the candidate unchanged.
    Schedule later = schedule;
    later.NextRun = *first;
    if (!AdvanceNextRun(later, *first)) {
        Tell(kNoNextRun);
        return true;
    }
    return false;
}

// Returns true only when job was replaced. On every false return, job is untouched and the page
// stays open.
bool SchedulePage::Save(JobRecord& job) {
    const std::optional<DateTime> start = StartTime();
    if (!start) {
        Tell(kBadDate);
        return false;
    }
    if (ValidateSchedulePage()) {
        return false;
    }
    JobRecord candidate = job;
    // With no unit chosen, the candidate keeps the step fields already stored in job.
    if (state_.Unit >= 0) {
        const auto fields = StepFields(candidate);
        for (int unit = 0; unit < kUnitCount; ++unit) {
            *fields[static_cast<std::size_t>(unit)] =
                unit == state_.Unit ? state_.Counts[static_cast<std::size_t>(unit)] : 0;
        }
    }
    // The mask is rebuilt from zero so that days unticked on the page are cleared.
    candidate.ExcludedWeekdays = 0;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        if (state_.Weekdays[static_cast<std::size_t>(weekday - 1)]) {
            candidate.ExcludedWeekdays |= WeekdayBit(weekday);
        }
    }
    // ScheduleOf reads the candidate, so its start must be set before the checks.
    candidate.NextRun = *start;
    if (RefuseWithoutNextRun(candidate)) {
        return false;
    }
    // The clock is read again here. If catch-up yields nothing, the chosen start is kept.
    candidate.NextRun =
        CatchUpNextRun(ScheduleOf(candidate), services_.clock->Now()).value_or(candidate.NextRun);
    job = std::move(candidate);
    state_.Open = false;
    state_.SetTimeEnabled = true;
    return true;
}

}  // namespace tessivar::app

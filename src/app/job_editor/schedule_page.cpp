/*
 * Holds the rules of the schedule page as plain state. Load fills the controls from a job.
 * ChooseUnit, SetCount, SetWeekday, SetDate and SetTime change them. Save runs the date check,
 * then ValidateSchedulePage, then the stored-schedule check, and writes into the job only when all
 * three pass. The excluded weekdays travel as a bit mask, and the five step counts are reached
 * through StepFields, indexed by unit in ComTime order.
 */
#include "app/job_editor/schedule_page.h"

#include <QString>
#include <algorithm>

#include "app/job_editor/job_editor_texts.h"
#include "schedule/next_run.h"

namespace tessivar::app {

namespace {

// Pointers into the given job, so the result must not outlive that job; Load and Save each call it
// on their own local copy.
std::array<std::int32_t*, kUnitCount> StepFields(JobRecord& job) {
    return {&job.IntervalMinutes, &job.IntervalHours, &job.IntervalDays, &job.IntervalWeeks,
            &job.IntervalMonths};
}

// Weekday 1 to 7 maps to bits 1 to 7, and bit 0 is never used: Sunday (1) gives 2 and Saturday (7)
// gives 128.
int WeekdayBit(int weekday) {
    return 1 << weekday;
}

}  // namespace

void SchedulePage::Tell(const std::string& text) {
    services_.messages->Information(services_.parent, QString::fromStdString(text));
}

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
    JobRecord copy = job;
    const auto fields = StepFields(copy);
    bool unitChosen = false;
    // A count outside 0 to its maximum stays 0 on the page. Any positive value still chooses its
    // unit, so when several fields are positive the last one (the largest unit) is the one left
    // chosen.
    for (int unit = 0; unit < kUnitCount; ++unit) {
        const std::int32_t value = *fields[static_cast<std::size_t>(unit)];
        if (value >= 0 && value <= kUnitCountMax[static_cast<std::size_t>(unit)]) {
            state_.Counts[static_cast<std::size_t>(unit)] = value;
        }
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
    // Both pickers get the whole NextRun; StartTime later takes only the date part from Date and
    // only the time of day from Time.
    state_.Date = job.NextRun.ToCivil();
    state_.Time = job.NextRun.ToCivil();
    state_.Open = true;
    // btnSched stays disabled while the page is open; Save enables it again.
    state_.SetTimeEnabled = false;
}

void SchedulePage::ChooseUnit(int unit) {
    if (unit < 0 || unit >= kUnitCount) {
        return;
    }
    state_.Unit = unit;
    for (int i = 0; i < kUnitCount; ++i) {
        state_.CountEnabled[static_cast<std::size_t>(i)] = i == unit;
    }
}

// Out-of-range units or counts are ignored, so Counts always holds values the lists offer.
void SchedulePage::SetCount(int unit, int count) {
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

std::optional<DateTime> SchedulePage::StartTime() const {
    return DateTime::FromCivil(state_.Date.year, state_.Date.month, state_.Date.day,
                               state_.Time.hour, state_.Time.minute, state_.Time.second);
}

bool SchedulePage::Refuse(const std::optional<ScheduleRefusal>& refusal) {
    if (!refusal) {
        return false;
    }
    if (refusal->Beep) {
        services_.beep();
    }
    Tell(refusal->Message);
    return true;
}

// The mask is built just as Save builds it. Only the date picker's date is passed, without the
// time of day.
bool SchedulePage::ValidateSchedulePage() {
    int excluded = 0;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        if (state_.Weekdays[static_cast<std::size_t>(weekday - 1)]) {
            excluded |= WeekdayBit(weekday);
        }
    }
    StepCounts counts{};
    std::copy(state_.Counts.begin(), state_.Counts.end(), counts.begin());
    return Refuse(
        CheckStepChoice(counts, excluded,
                        DateTime::FromCivil(state_.Date.year, state_.Date.month, state_.Date.day)));
}

bool SchedulePage::Save(JobRecord& job) {
    const std::optional<DateTime> start = StartTime();
    // The date is checked first, so an impossible date shows kBadDate before any of the page's own
    // checks.
    if (!start) {
        Tell(kBadDate);
        return false;
    }
    if (ValidateSchedulePage()) {
        return false;
    }
    JobRecord candidate = job;
    // With no unit chosen, the job's step fields are left as they were. Otherwise the chosen
    // unit's count is written and the other four are zeroed, so the job keeps one step only.
    if (state_.Unit >= 0) {
        const auto fields = StepFields(candidate);
        for (int unit = 0; unit < kUnitCount; ++unit) {
            *fields[static_cast<std::size_t>(unit)] =
                unit == state_.Unit ? state_.Counts[static_cast<std::size_t>(unit)] : 0;
        }
    }
    candidate.ExcludedWeekdays = 0;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        if (state_.Weekdays[static_cast<std::size_t>(weekday - 1)]) {
            candidate.ExcludedWeekdays |= WeekdayBit(weekday);
        }
    }
    candidate.NextRun = *start;
    // The stored-schedule check sees the start time as typed, before it is caught up to now.
    if (Refuse(CheckStoredSchedule(ScheduleOf(candidate), services_.clock->Now()))) {
        return false;
    }
    candidate.NextRun =
        CatchUpNextRun(ScheduleOf(candidate), services_.clock->Now()).value_or(candidate.NextRun);
    // The job is changed only here, so every refusal above leaves it as it was.
    job = std::move(candidate);
    state_.Open = false;
    state_.SetTimeEnabled = true;
    return true;
}

}  // namespace tessivar::app

// The rules of the job editor's schedule page ("備份時間"): "設定時間" loads the job's
// schedule into the page, the unit list enables one count list, "儲存時間設定" checks the
// page and stores it into the job. A plain value of the page's controls that the window
// shows and tests read.
#pragma once

#include <array>
#include <optional>

#include "app/job_editor/editor_services.h"
#include "jobs/job_record.h"
#include "platform/date_time.h"
#include "schedule/schedule_checks.h"

namespace tessivar::app {

// The step units of ComTime, in its order.
enum IntervalUnit : int { kUnitMinutes, kUnitHours, kUnitDays, kUnitWeeks, kUnitMonths };
inline constexpr int kUnitCount = 5;
// Each count list offers the counts 0 up to this.
inline constexpr std::array<int, kUnitCount> kUnitCountMax = kStepCountMax;

struct SchedulePageState {
    int Unit = -1;                                // ComTime's choice; -1 before any
    std::array<int, kUnitCount> Counts{};         // the selected count of each list
    std::array<bool, kUnitCount> CountEnabled{};  // each count list with its label
    std::array<bool, 7> Weekdays{};               // chkDOW(n) at [n - 1], Sunday first
    CivilDateTime Date;                           // DatePicker: its date counts
    CivilDateTime Time;                           // TimePicker: its time of day counts
    bool Open = false;                            // FamTime1 and CmdSave enabled
    bool SetTimeEnabled = false;                  // btnSched
    // The page's controls as the job page's group enables them: the unit list, the
    // pickers, the weekday boxes and the labels.
    bool ControlsEnabled = false;
};

class SchedulePage {
public:
    explicit SchedulePage(const EditorServices& services) : services_(services) {}

    const SchedulePageState& State() const { return state_; }

    // The page's share of the job page's group enabling.
    void EnableGroup(bool enabled);
    // Applying or closing the job: "儲存時間設定" and the frame are disabled.
    void Close();

    // "設定時間": the job's step, weekdays and next run into the controls; the page opens.
    void Load(const JobRecord& job);
    // A choice in ComTime: its count list enabled, the other four disabled; their counts
    // stay.
    void ChooseUnit(int unit);
    void SetCount(int unit, int count);
    void SetWeekday(int weekday, bool ticked);
    void SetDate(const CivilDateTime& date);
    void SetTime(const CivilDateTime& time);

    // "儲存時間設定": true when the page passed its checks and its schedule is now the
    // job's, NextRun caught up to now. Otherwise a message was shown and nothing stored.
    bool Save(JobRecord& job);

    // The page's three checks; true when one of them showed a message.
    bool ValidateSchedulePage();

private:
    // The pickers' date with the time picker's time of day; empty when not a date.
    std::optional<DateTime> StartTime() const;
    // Says why the page refuses (beeping first where it does); false when it does not.
    bool Refuse(const std::optional<ScheduleRefusal>& refusal);
    void Tell(const std::string& text);

    const EditorServices& services_;
    SchedulePageState state_;
};

}  // namespace tessivar::app

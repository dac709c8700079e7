// The schedule page's rules, driven through the job editor without widgets.
#include "app/job_editor/schedule_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/job_editor/job_editor.h"
#include "support/job_editor_fixture.h"

namespace tessivar::app {
namespace {

using testing::At;
using Kind = ScriptedMessageService::Kind;

// SetWeekday numbers the days from 1 for Sunday to 7 for Saturday. Day d is bit 1 << d of
// ExcludedWeekdays, so Sunday is 2 and Saturday is 128.
constexpr int kSunday = 1;
constexpr int kSaturday = 7;

// SetDate and SetTime take civil fields, so the At moments are converted before they are passed
// in.
CivilDateTime Civil(DateTime t) {
    return t.ToCivil();
}

class SchedulePageTest : public testing::JobEditorFixture {
protected:
    // The editor with this job on its job page.
    JobEditor& Edit(const JobRecord& job) {
        // Each call writes a one-job file and builds a new editor over it. A reference from an
        // earlier call then points at a destroyed editor.
        WriteJobFile({job});
        editor_ = std::make_unique<JobEditor>(session_, filterSets_, services_);
        // Load(0) selects the only job and EditSelected opens it on the job page. Nothing on the
        // schedule page is filled until PressSetTime.
        editor_->Load(0);
        editor_->EditSelected();
        return *editor_;
    }
    // These helpers go through editor_ on every call, so they always follow the newest editor that
    // Edit made.
    SchedulePage& Page() { return editor_->Schedule(); }
    const SchedulePageState& State() { return editor_->Schedule().State(); }
    const JobRecord& Editing() const { return editor_->Editing(); }

    std::unique_ptr<JobEditor> editor_;
};

TEST_F(SchedulePageTest, SetTimeLoadsTheScheduleAndOpensThePage) {
    JobRecord job = Job("文件");
    // The job as Job returns it has a daily step, so days are cleared. This leaves hours and
    // months as the only units with a step.
    job.IntervalDays = 0;
    job.IntervalHours = 2;
    job.IntervalMonths = 1;
    // Bits 1 and 256 map to day 0 and day 8, which lie outside 1..7. They are dropped, so only
    // index 0 (Sunday) and index 6 (Saturday) come back true.
    job.ExcludedWeekdays = 2 | 128 | 1 | 256;  // Sunday, Saturday and two bits of no day
    job.NextRun = At(2024, 3, 8, 21, 5, 9);
    JobEditor& editor = Edit(job);
    // Before Set Time is pressed, the page is closed but usable.
    EXPECT_FALSE(State().Open);
    EXPECT_TRUE(State().SetTimeEnabled);
    EXPECT_TRUE(State().ControlsEnabled);

    editor.PressSetTime();
    EXPECT_TRUE(State().Open);
    EXPECT_FALSE(State().SetTimeEnabled);
    // The last unit with a step decides.
    EXPECT_EQ(State().Unit, kUnitMonths);
    // The counts are in unit order: minutes, hours, days, weeks, months. The hours count 2 is kept
    // in its list but disabled, because months was chosen.
    EXPECT_EQ(State().Counts, (std::array<int, kUnitCount>{0, 2, 0, 0, 1}));
    EXPECT_EQ(State().CountEnabled,
              (std::array<bool, kUnitCount>{false, false, false, false, true}));
    EXPECT_EQ(State().Weekdays,
              (std::array<bool, 7>{true, false, false, false, false, false, true}));
    // Date and Time are each loaded with the whole NextRun moment, so either one converts back to
    // it exactly.
    EXPECT_EQ(DateTime::FromCivil(State().Date), job.NextRun);
    EXPECT_EQ(DateTime::FromCivil(State().Time), job.NextRun);
    // The dialog now counts as changed.
    EXPECT_TRUE(editor.State().ChangesPending);
    EXPECT_STREQ(editor.State().SaveCaption, "儲存所有變更");
    EXPECT_TRUE(editor.State().CancelEnabled);
}

TEST_F(SchedulePageTest, ACountBeyondItsListShowsZeroButStillChoosesTheUnit) {
    JobRecord job = Job("文件");
    job.IntervalDays = 0;
    // 90 minutes fits no entry of the minutes list. The list shows 0, yet minutes is still the
    // unit, because its step is not zero.
    job.IntervalMinutes = 90;
    Edit(job).PressSetTime();
    EXPECT_EQ(State().Unit, kUnitMinutes);
    EXPECT_EQ(State().Counts[kUnitMinutes], 0);
    EXPECT_TRUE(State().CountEnabled[kUnitMinutes]);
}

TEST_F(SchedulePageTest, AJobWithoutAStepKeepsTheUnitChosenBefore) {
    JobRecord weekly = Job("每週");
    weekly.IntervalDays = 0;
    weekly.IntervalWeeks = 1;
    JobRecord none = Job("沒有間隔");
    none.IntervalDays = 0;
    WriteJobFile({weekly, none});
    JobEditor editor(session_, filterSets_, services_);
    editor.Load(0);
    editor.EditSelected();
    // Opening the weekly job first makes weeks the chosen unit. CloseJob then leaves that choice
    // on the page.
    editor.PressSetTime();
    editor.CloseJob();
    editor.ClickRow(1);
    editor.EditSelected();
    // The job page's group enables all five lists; the kept unit enables its own again.
    EXPECT_EQ(editor.Schedule().State().CountEnabled,
              (std::array<bool, kUnitCount>{true, true, true, true, true}));
    // The second job has no step in any unit, so the unit chosen before, weeks, stays and every
    // count reads 0.
    editor.PressSetTime();
    EXPECT_EQ(editor.Schedule().State().Unit, kUnitWeeks);
    EXPECT_EQ(editor.Schedule().State().Counts, (std::array<int, kUnitCount>{}));
    EXPECT_EQ(editor.Schedule().State().CountEnabled,
              (std::array<bool, kUnitCount>{false, false, false, true, false}));
}

TEST_F(SchedulePageTest, SavesTheChosenUnitTheWeekdaysAndTheCaughtUpStart) {
    // Saturday 2024-03-16 23:00: every 3 days from Saturday 2 March 22:00, never on a
    // Sunday. Thursday 14 March is past and Sunday 17 March is excluded.
    clock_.Set(At(2024, 3, 16, 23, 0, 0));
    JobRecord job = Job("文件");
    // A minutes step is set here only so that saving with days chosen must clear it.
    job.IntervalMinutes = 30;
    job.IntervalDays = 0;
    // The stored NextRun is replaced by the date and time on the page, moved forward past the
    // clock.
    job.NextRun = At(2024, 3, 20, 8, 0, 0);
    JobEditor& editor = Edit(job);
    editor.PressSetTime();
    Page().ChooseUnit(kUnitDays);
    Page().SetCount(kUnitDays, 3);
    Page().SetWeekday(kSunday, true);
    Page().SetDate(Civil(At(2024, 3, 2)));
    // Only the time of day comes from the Time field. The 1999 date is ignored, and the 2 March
    // date comes from SetDate.
    Page().SetTime(Civil(At(1999, 1, 1, 22, 0, 0)));
    // Clearing the changed flag means ApplyEnabled afterwards can only come from the saved
    // schedule.
    editor.SetJobChanged(false);

    editor.PressSaveTime();
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_EQ(Editing().IntervalMinutes, 0);
    EXPECT_EQ(Editing().IntervalHours, 0);
    EXPECT_EQ(Editing().IntervalDays, 3);
    EXPECT_EQ(Editing().IntervalWeeks, 0);
    EXPECT_EQ(Editing().IntervalMonths, 0);
    EXPECT_EQ(Editing().ExcludedWeekdays, 2);
    // 2 March 22:00 plus 3-day steps gives 5, 8, 11, 14, 17 and 20 March. The 14th is before the
    // clock's 16th at 23:00, and the 17th is a Sunday, so the 20th is the first run left.
    EXPECT_EQ(Editing().NextRun, At(2024, 3, 20, 22, 0, 0));
    EXPECT_TRUE(editor.State().ApplyEnabled);
    EXPECT_FALSE(State().Open);
    EXPECT_TRUE(State().SetTimeEnabled);

    // The table has it once the job is applied.
    editor.Apply();
    EXPECT_EQ(editor.Table().Jobs[0].IntervalDays, 3);
    EXPECT_EQ(editor.Table().Jobs[0].NextRun, At(2024, 3, 20, 22, 0, 0));
    EXPECT_FALSE(State().Open);
    // Apply leaves the job, so Set Time is disabled just as after CloseJob.
    EXPECT_FALSE(State().SetTimeEnabled);
}

TEST_F(SchedulePageTest, SwitchingUnitsKeepsTheHiddenCountAndStoresOnlyTheChosenOne) {
    JobRecord job = Job("文件");
    job.IntervalDays = 3;
    JobEditor& editor = Edit(job);
    editor.PressSetTime();
    Page().ChooseUnit(kUnitHours);
    Page().SetCount(kUnitHours, 2);
    // Switching to hours leaves the days list holding 3 but disabled. Saving stores only the
    // chosen unit and writes 0 to days.
    EXPECT_EQ(State().Counts[kUnitDays], 3);
    EXPECT_FALSE(State().CountEnabled[kUnitDays]);
    EXPECT_TRUE(State().CountEnabled[kUnitHours]);

    editor.PressSaveTime();
    EXPECT_EQ(Editing().IntervalHours, 2);
    EXPECT_EQ(Editing().IntervalDays, 0);
}

// The page's checks, in their order, and the schedules that could never run again.
TEST_F(SchedulePageTest, RefusesASchedulePageThatCannotRunWithItsMessage) {
    const std::string noStep = "請選擇一個您所要備份的時間！";
    const std::string saturday = "您的指定的 星期六 時間並無法讓備份工作正常進行！";
    const std::string everyDay = "您所指定的星期無法辨識，備份工作將會無法正常進行！";
    struct Case {
        const char* label;
        std::function<void(SchedulePage&)> arrange;
        // When this is false, ValidateSchedulePage passes and the refusal comes from the save step
        // instead.
        bool checksFail;  // ValidateSchedulePage shows the message itself
        std::string message;
        int beeps;
    };
    const Case cases[] = {
        {"no count in the chosen unit", [](SchedulePage& p) { p.SetCount(kUnitDays, 0); }, true,
         noStep, 0},
        {"every 7 days from an excluded Saturday",
         [](SchedulePage& p) {
             // Every step of 7 days from the job's Saturday lands on a Saturday again. With
             // Saturday excluded, the job could never run.
             p.SetCount(kUnitDays, 7);
             p.SetWeekday(kSaturday, true);
         },
         true, saturday, 1},
        {"every seven weekdays excluded",
         [](SchedulePage& p) {
             for (int day = 1; day <= 7; ++day) {
                 p.SetWeekday(day, true);
             }
         },
         true, everyDay, 0},
        {"every week from an excluded Saturday",
         [](SchedulePage& p) {
             // A weekly step from Saturday fails in the same way, but only the save step catches
             // it, not ValidateSchedulePage.
             p.ChooseUnit(kUnitWeeks);
             p.SetCount(kUnitWeeks, 1);
             p.SetWeekday(kSaturday, true);
         },
         false, saturday, 1},
        {"a count only in a list of another unit",
         [](SchedulePage& p) {
             // Hours keeps a count of 2 while the chosen minutes list is 0. A count in a unit that
             // is not chosen is no step.
             p.ChooseUnit(kUnitHours);
             p.SetCount(kUnitHours, 2);
             p.ChooseUnit(kUnitMinutes);
             p.SetCount(kUnitMinutes, 0);
         },
         false, noStep, 0},
        {"a day that is no date",
         [](SchedulePage& p) {
             // 30 February does not exist, so SetDate is handed a day the date check refuses.
             p.SetDate(CivilDateTime{2024, 2, 30});
         },
         false, "非正確的日期格式！", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh daily job for each case, so no case sees the state another left behind.
        JobRecord job = Job("文件");            // daily
        job.NextRun = At(2024, 3, 9, 9, 0, 0);  // a Saturday
        JobEditor& editor = Edit(job);
        editor.PressSetTime();
        c.arrange(Page());
        // Clearing the changed flag lets the ApplyEnabled check below show that the refused save
        // changed nothing.
        editor.SetJobChanged(false);
        beeps_ = 0;

        editor.PressSaveTime();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(beeps_, c.beeps);
        // A refused save leaves every field of the job as it was loaded, and the page stays open
        // for correction.
        EXPECT_EQ(Editing().IntervalDays, 1);
        EXPECT_EQ(Editing().IntervalHours, 0);
        EXPECT_EQ(Editing().IntervalWeeks, 0);
        EXPECT_EQ(Editing().ExcludedWeekdays, 0);
        EXPECT_EQ(Editing().NextRun, job.NextRun);
        EXPECT_FALSE(editor.State().ApplyEnabled);
        EXPECT_TRUE(State().Open);

        // The invalid date is not compared with ValidateSchedulePage. For every other case, the
        // page's own checks must fail exactly when checksFail says.
        if (c.message != "非正確的日期格式！") {
            EXPECT_EQ(Page().ValidateSchedulePage(), c.checksFail);
            // This drops any message ValidateSchedulePage showed, so the next case starts with
            // none.
            TakeMessages();
        }
    }
}

TEST_F(SchedulePageTest, AWeekFromAnAllowedDayPasses) {
    JobRecord job = Job("文件");
    job.NextRun = At(2024, 3, 9, 9, 0, 0);  // a Saturday
    JobEditor& editor = Edit(job);
    editor.PressSetTime();
    Page().ChooseUnit(kUnitWeeks);
    Page().SetCount(kUnitWeeks, 1);
    // Excluding Sunday leaves every weekly step on an allowed Saturday. The start is kept
    // unchanged and Sunday's bit 2 is stored.
    Page().SetWeekday(kSunday, true);
    editor.PressSaveTime();
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_EQ(Editing().IntervalWeeks, 1);
    EXPECT_EQ(Editing().IntervalDays, 0);
    EXPECT_EQ(Editing().ExcludedWeekdays, 2);
    EXPECT_EQ(Editing().NextRun, At(2024, 3, 9, 9, 0, 0));
}

TEST_F(SchedulePageTest, ApplyingOrClosingTheJobClosesThePage) {
    JobEditor& editor = Edit(Job("文件"));
    editor.PressSetTime();
    editor.CloseJob();
    EXPECT_FALSE(State().Open);
    EXPECT_FALSE(State().SetTimeEnabled);
    EXPECT_FALSE(State().ControlsEnabled);
    // A new job makes Set Time usable again, with the page still closed.
    editor.NewJob();
    EXPECT_FALSE(State().Open);
    EXPECT_TRUE(State().SetTimeEnabled);
    // Without "設定時間" the page's unsaved controls never reach the job.
    editor.PressSetTime();
    // This count is never saved with the page's own button, so Apply must ignore it.
    Page().SetCount(kUnitMinutes, 45);
    // This gives the new job a source, and Apply then adds it to the table.
    editor.SetText(TypedField::Source, "/");
    editor.Apply();
    // The new job keeps its default 10-minute step. The 45 typed on the page did not reach it.
    EXPECT_EQ(editor.Table().Jobs.back().IntervalMinutes, 10);
    EXPECT_FALSE(State().Open);
}

}  // namespace
}  // namespace tessivar::app

// The tray icon's tip and menu: the plain rules, and the window keeping them in step with
// toolbar button 7 where no tray shows (as offscreen).
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "app/main_window/main_window_controller.h"
#include "app/main_window/tray_status.h"
#include "support/sample_jobs.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

// A whole-minute time; FromCivil's result is dereferenced unchecked.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, 0);
}

// A job with only what the tip reads: name, next run and the deleted mark.
JobRecord Scheduled(std::string name, DateTime nextRun, bool deleted = false) {
    JobRecord job;
    job.Name = std::move(name);
    job.NextRun = nextRun;
    job.Deleted = deleted;
    return job;
}

// The first line of every tip; any status follows after a line break.
const QString kTitle = QString::fromUtf8("Tessivar 2006 精簡版 V1.0");

TEST(TrayToolTip, SaysTheRunTheScheduleOrThePause) {
    JobTable jobs;
    // The deleted job at 3/6 11:00 is skipped and the one with an empty DateTime has no run, so 相片
    // at 3/6 21:00 is the soonest.
    jobs.Jobs = {Scheduled("週報", At(2024, 3, 7, 9)), Scheduled("相片", At(2024, 3, 6, 21)),
                 Scheduled("舊的", At(2024, 3, 6, 11), true), Scheduled("不排程", DateTime())};
    JobTable tie;
    tie.Jobs = {Scheduled("甲", At(2024, 3, 8, 9)), Scheduled("乙", At(2024, 3, 8, 9))};
    JobTable unscheduled;
    unscheduled.Jobs = {Scheduled("不排程", DateTime())};

    ProgressState backup;
    backup.Running = true;
    backup.JobName = "文件";
    backup.Stats.FilesCopied = 1000;
    backup.Stats.FilesUnchanged = 230;
    // 1000 + 230 + 4 = 1234 files processed, shown as 1,234; no bytes were copied, so 0 bytes.
    backup.Stats.FilesFailed = 4;
    // The worker has begun, the job's first figures are not in yet.
    ProgressState starting;
    // Running with no job name: the tip says only that a backup is under way.
    starting.Running = true;
    ProgressState restore = backup;
    restore.Restore = true;
    // Ten seconds into a run whose job had 5,000 files the last time it went through.
    const DateTime now = DateTime::FromSeconds(4'000'000'000);
    ProgressState estimated = backup;
    estimated.ExpectedFiles = 5000;
    estimated.Started = now.PlusSeconds(-10);

    const struct {
        const char* what;
        ProgressState progress;
        bool paused;
        const JobTable* jobs;
        const char* line;  // after the title; empty: the title alone
    } cases[] = {
        {"a backup, even while paused", backup, true, &jobs,
         "正在備份：文件（已處理 1,234 個檔案，0 bytes）"},
        {"before the job's figures", starting, false, &jobs, "正在備份..."},
        {"a restore", restore, false, &jobs, "正在還原：文件（已處理 1,234 個檔案，0 bytes）"},
        {"a run with a previous one", estimated, false, &jobs,
         "正在備份：文件（已處理 1,234 / 5,000 個檔案 (24%)，剩餘約 30 秒）"},
        {"paused", {}, true, &jobs, "時間排程已暫停。"},
        {"the soonest live job", {}, false, &jobs, "下次備份：相片，2024/3/6 下午 09:00:00"},
        {"a tie goes to the first", {}, false, &tie, "下次備份：甲，2024/3/8 上午 09:00:00"},
        {"nothing scheduled", {}, false, &unscheduled, ""},
        {"no jobs", {}, false, nullptr, ""},
    };
    // A null job table is allowed; an empty expected line means the tip is the title alone.
    for (const auto& c : cases) {
        const app::TrayFacts facts{c.progress, c.paused, c.jobs, now};
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(app::TrayToolTip(facts), line.isEmpty() ? kTitle : kTitle + '\n' + line)
            << c.what;
    }
}

// The tray's run-all item is enabled only while idle with jobs. The pause text follows the pause,
// and the pause item is disabled during any run.
TEST(TrayMenu, FollowsTheToolbarsRunAndPauseCommands) {
    const struct {
        app::RunState run;
        bool paused;
        bool hasJobs;
        bool runAll;
        const char* pauseText;
        bool pauseEnabled;
    } cases[] = {
        {app::RunState::Idle, false, true, true, "暫停時間排程", true},
        {app::RunState::Idle, true, true, true, "啟動時間排程", true},
        {app::RunState::Idle, false, false, false, "暫停時間排程", true},
        // Button 1 is the stop of these runs: the tray starts no second one.
        {app::RunState::RunningAll, false, true, false, "暫停時間排程", false},
        {app::RunState::Scheduled, true, true, false, "啟動時間排程", false},
        {app::RunState::Restoring, false, true, false, "暫停時間排程", false},
    };
    for (const auto& c : cases) {
        app::WindowState state;
        state.Run = c.run;
        state.HasJobs = c.hasJobs;
        state.SchedulerPaused = c.paused;
        const app::TrayMenuState menu = app::TrayMenuFor(app::CommandState::From(state));
        // The run state is printed as its number, to name a failing case.
        const std::string what = std::to_string(static_cast<int>(c.run)) + " paused " +
                                 std::to_string(c.paused) + " jobs " + std::to_string(c.hasJobs);
        EXPECT_EQ(menu.RunAllEnabled, c.runAll) << what;
        EXPECT_EQ(menu.PauseText, QString::fromUtf8(c.pauseText)) << what;
        EXPECT_EQ(menu.PauseEnabled, c.pauseEnabled) << what;
    }
}

class TrayWindowTest : public WindowFixture {
protected:
    // Find reports a missing object as a failure and returns null.
    QAction* Item(const char* name) const { return Find<QAction>(QString::fromLatin1(name)); }
    // The tray object exists even though the fixture says no tray is available.
    QString Tip() const { return Find<QSystemTrayIcon>("frmSysTray")->toolTip(); }
};

// The tray's pause item and button 7 are one state: a change from either side shows on both,
// and the tip says so.
TEST_F(TrayWindowTest, ThePauseItemIsTheStateOfButtonSeven) {
    WriteSampleJobs(Folder(), {SampleJob(Folder(), "文件", At(2024, 3, 7, 9))});
    FrmMain& window = Start();
    QAction* pause = Item("mnuTrayPause");
    auto* button7 = Find<QToolButton>("btnTool7");
    const QString next = kTitle + QString::fromUtf8("\n下次備份：文件，2024/3/7 上午 09:00:00");
    EXPECT_EQ(pause->text(), QString::fromUtf8("暫停時間排程"));
    EXPECT_EQ(Tip(), next);

    // Pausing from the tray checks button 7, flips the item's text and changes the tip, all at
    // once.
    pause->trigger();
    EXPECT_TRUE(window.SchedulerPaused());
    EXPECT_TRUE(button7->isChecked());
    EXPECT_EQ(pause->text(), QString::fromUtf8("啟動時間排程"));
    EXPECT_EQ(Tip(), kTitle + QString::fromUtf8("\n時間排程已暫停。"));

    // Resuming from button 7 brings the tray item and the tip back to the scheduled state.
    QTest::mouseClick(button7, Qt::LeftButton);
    EXPECT_FALSE(window.SchedulerPaused());
    EXPECT_EQ(pause->text(), QString::fromUtf8("暫停時間排程"));
    EXPECT_EQ(Tip(), next);
}

TEST_F(TrayWindowTest, TheMenuOffersItsFourItemsInOrder) {
    Start();
    const auto actions = Find<QMenu>("mnuTray")->actions();
    QStringList texts;
    // Separators are skipped; only the captions and their order are checked.
    for (const QAction* action : actions) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    EXPECT_EQ(
        texts,
        QStringList({QString::fromUtf8("開啟 Tessivar"), QString::fromUtf8("立即備份所有的專案"),
                     QString::fromUtf8("暫停時間排程"), QString::fromUtf8("結束 Tessivar")}));
    // No jobs: nothing to back up.
    EXPECT_FALSE(Item("mnuTrayRunAll")->isEnabled());
    EXPECT_EQ(Tip(), kTitle);
}

}  // namespace
}  // namespace tessivar::ui

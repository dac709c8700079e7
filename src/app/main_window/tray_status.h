// What the tray icon tells and offers, from the window's state: the tool tip (the run
// under way, the next scheduled run, or the paused scheduler) and the state of the tray's
// menu. Plain values, so that they can be checked where the desktop has no tray at all.
#pragma once

#include <QString>

#include "app/main_window/command_state.h"
#include "engine/progress_snapshot.h"
#include "jobs/job_record.h"

namespace tessivar::app {

inline constexpr const char* kTrayOpen = "開啟 Tessivar";
inline constexpr const char* kTrayRunAll = "立即備份所有的專案";
inline constexpr const char* kTrayPause = "暫停時間排程";
inline constexpr const char* kTrayResume = "啟動時間排程";
inline constexpr const char* kTrayExit = "結束 Tessivar";
inline constexpr const char* kTrayPaused = "時間排程已暫停。";

struct TrayFacts {
    // The progress of the run under way; Running false when none goes on.
    ProgressState Progress;
    bool SchedulerPaused = false;
    const JobTable* Jobs = nullptr;
    // For the run's time left.
    DateTime Now;
};

// The program's title, then one line: the running job and how far it is (files done of the
// expected, the share and the time left, or files and bytes so far where nothing is known),
// else that the scheduler is paused, else the soonest next run ("下次備份：NAME，DATE"),
// else nothing more.
QString TrayToolTip(const TrayFacts& facts);

struct TrayMenuState {
    bool RunAllEnabled = false;
    // The pause item: its text says what choosing it does; it is the state of toolbar
    // button 7 and follows that button's enabling.
    QString PauseText;
    bool PauseEnabled = false;
};

TrayMenuState TrayMenuFor(const CommandState& commands);

// The job whose next run comes first (the first in list order on a tie), or null when no
// job has one.
const JobRecord* NextScheduledJob(const JobTable& jobs);

}  // namespace tessivar::app

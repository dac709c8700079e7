/*
 * Builds the tray icon's tool tip and menu state from plain values that the window gathers.
 * TrayToolTip picks at most one status line, in a fixed priority: a running job, then a paused
 * scheduler, then the soonest scheduled job that NextScheduledJob finds. RunLine formats the
 * running case through the engine's run estimate. TrayMenuFor reads only the run-all and scheduler
 * commands, so the tray menu follows the toolbar's enabling and pressed state.
 */
#include "app/main_window/tray_status.h"

#include "app/main_window/program_title.h"
#include "engine/run_estimate.h"
#include "engine/summary.h"
#include "platform/date_text.h"

namespace tessivar::app {

namespace {

// The job's name followed by the estimate text in full-width parentheses; the estimate is computed
// from the progress at the given time and shown with the bytes copied so far.
QString RunLine(const ProgressState& progress, DateTime now) {
    if (progress.JobName.empty()) {
        // The worker has begun but its job has not yet said which it is.
        return QString::fromUtf8(progress.Restore ? "正在還原..." : "正在備份...");
    }
    const char* doing = progress.Restore ? "正在還原：" : "正在備份：";
    return QString::fromUtf8(doing) + QString::fromStdString(progress.JobName) +
           QStringLiteral("（") +
           QString::fromStdString(
               RunEstimateText(EstimateRun(progress, now), progress.Stats.BytesCopied)) +
           QStringLiteral("）");
}

}  // namespace

const JobRecord* NextScheduledJob(const JobTable& jobs) {
    const JobRecord* next = nullptr;
    for (const JobRecord& job : jobs.Jobs) {
        // Deleted jobs and jobs whose next run is zero (none scheduled) are never candidates.
        if (job.Deleted || job.NextRun.IsZero()) {
            continue;
        }
        // Strict less-than keeps the earlier job on a tie, so of two jobs due at the same moment
        // the first in list order wins.
        if (next == nullptr || job.NextRun < next->NextRun) {
            next = &job;
        }
    }
    return next;
}

QString TrayToolTip(const TrayFacts& facts) {
    const QString title = QString::fromUtf8(kProgramTitle);
    QString line;
    if (facts.Progress.Running) {
        line = RunLine(facts.Progress, facts.Now);
    } else if (facts.SchedulerPaused) {
        line = QString::fromUtf8(kTrayPaused);
    } else if (const JobRecord* next = facts.Jobs ? NextScheduledJob(*facts.Jobs) : nullptr) {
        line = QStringLiteral("下次備份：") + QString::fromStdString(next->Name) +
               QStringLiteral("，") + QString::fromStdString(GeneralDateText(next->NextRun));
    }
    // Only when a line was chosen do a newline and that line follow the title.
    return line.isEmpty() ? title : title + QLatin1Char('\n') + line;
}

TrayMenuState TrayMenuFor(const CommandState& commands) {
    TrayMenuState menu;
    const CommandLook& runAll = commands[Command::RunAll];
    // While a run goes on, button 1 is its stop: the tray offers no second run.
    menu.RunAllEnabled = runAll.Enabled && !runAll.Stop;
    const CommandLook& pause = commands[Command::ToggleScheduler];
    // When button 7 is pressed the item reads as resume, else as pause: the text names the action,
    // not the current state.
    menu.PauseText = QString::fromUtf8(pause.Pressed ? kTrayResume : kTrayPause);
    menu.PauseEnabled = pause.Enabled;
    return menu;
}

}  // namespace tessivar::app

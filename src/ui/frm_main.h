// The main window: toolbar, job list, run-log list, status strip and tray icon. It lives
// from start-up to exit and owns the job table.
#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <array>

#include "app/app_services.h"
#include "engine/backup_walk.h"
#include "jobs/filter_sets.h"
#include "jobs/job_record.h"
#include "ui/main_window_texts.h"

class QTimer;
class QToolButton;
class QTreeWidget;

namespace tessivar::app {
class OptionsMenuRules;
}

namespace tessivar::ui {

class JobFileCommands;
class OptionsMenu;
class StatusStrip;

class FrmMain final : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(app::AppServices services, QWidget* parent = nullptr);

    // Everything that happens before the window is first shown: the job file (with the
    // missed-run prompts), the job list, the scheduler, the filter sets, the status strip.
    void StartUp();
    // Shows the window, or, when the options say to start hidden, puts it in the tray
    // (minimised where the desktop has no tray).
    void ShowAtStartUp();

    // Rebuilds lstJob from the job table; row (1-based) is scrolled into view, not selected.
    void FillJobList(int row = 1);
    // On: timJob ticks every 1000 ms; off: it stops.
    void EnableScheduler(bool on);
    // Saves the job file and ends the program.
    void ExitProgram();
    // Hands unused heap memory back to the system.
    void OptR();
    // Timer1: the date and time in status panel 4.
    void RefreshClock();
    // The window back from the notification area, the tray icon gone.
    void RestoreFromTray();

    JobTable& Jobs() { return jobs_; }
    const FilterSetTable& FilterSets() const { return filterSets_; }
    StatusStrip* Status() const { return statusStrip_; }
    bool TrayAvailable() const { return trayAvailable_; }
    // The options menu: its ticks, and the restore mode chosen there (full at every start).
    const app::OptionsMenuRules& Options() const;
    RestoreMode CurrentRestoreMode() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolbar();
    void BuildLists();
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

    app::AppServices services_;
    bool trayAvailable_;
    JobTable jobs_;
    FilterSetTable filterSets_;
    QTreeWidget* lstJob_ = nullptr;
    QTreeWidget* lstLog_ = nullptr;
    StatusStrip* statusStrip_ = nullptr;
    std::array<QToolButton*, kToolButtonCount> toolButtons_{};
    QTimer* timJob_ = nullptr;
    QTimer* timer1_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    OptionsMenu* optionsMenu_ = nullptr;
    JobFileCommands* jobFileCommands_ = nullptr;
};

}  // namespace tessivar::ui

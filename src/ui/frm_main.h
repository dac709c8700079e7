// The main window: toolbar, job list, run-log list, status strip and tray icon. It lives
// from start-up to exit and owns the job table.
#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window/command_state.h"
#include "app/services/app_services.h"
#include "engine/backup_walk.h"
#include "engine/run_driver.h"
#include "jobs/filter_sets.h"
#include "jobs/job_record.h"
#include "log/log_index.h"
#include "log/run_log_sections.h"
#include "ui/main_window_texts.h"

class QLabel;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tessivar::app {
class CompletionSound;
class CountedFolderPicker;
class MainWindowController;
class QtFileDialogService;
class RunController;
}  // namespace tessivar::app

namespace tessivar::app {
class OptionsMenuRules;
}

namespace tessivar::ui {

class FrmBrowse;
class HelpMenu;
class JobListView;
class LogListView;
class OptionsMenu;
class StatusStrip;
class TrayIcon;

class FrmMain final : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmMain(app::AppServices services, QWidget* parent = nullptr);
    ~FrmMain() override;

    // Everything that happens before the window is first shown: the job file (with the
    // missed-run prompts), the job list, the scheduler, the filter sets, the status strip.
    void StartUp();
    // Shows the window, or, when the options say to start hidden, puts it in the tray
    // (minimised where the desktop has no tray).
    void ShowAtStartUp();

    // Rebuilds lstJob from the job table; row (1-based) is scrolled into view, not selected.
    void FillJobList(int row = 1);
    // The job table was replaced (an import, the editor): the list, the toolbar and the
    // status text follow it.
    void ShowNewJobTable(int row = 1);
    // Saves the job file and ends the program. A run under way is asked to stop first; the
    // window goes on answering ("正在停止..." in the status strip) until the run has ended
    // and its results are kept, and ends then.
    void ExitProgram();
    // The session asks every program to save before a log-out. The log-out may still be
    // cancelled, so the program goes on as it was; only the session's quit that follows
    // ends it. A run under way is asked to stop and gets kSessionEndWait to hand in its
    // results, while the window keeps drawing; what has arrived by then is saved.
    void SaveForSessionEnd();
    static constexpr std::chrono::milliseconds kSessionEndWait{2000};
    // At start-up, when the options say so: the log's rows and files older than the
    // option's days go; when the logs have grown large, the option is offered once.
    void RemoveOldLogs();
    // Hands unused heap memory back to the system.
    void OptR();
    // Timer1: the date and time in status panel 4.
    void RefreshClock();
    // The window back from the notification area, the tray icon gone.
    void RestoreFromTray();

    // Toolbar commands 1, 2 and 3: back up every job, the selected job, or restore the
    // selected job on the worker thread; while that run goes on, the same command stops it.
    void RunAllJobs();
    void RunSelectedJob();
    void RestoreSelectedJob();
    // Toolbar command 6: the log list over the job list, or back.
    void ToggleLogPane();
    // Toolbar command 7: the scheduler paused until the command is given again, or on.
    void ToggleScheduler();
    // Toolbar command 4 and the job menu's edit item: the job editor on the job at
    // jobIndex (-1: on its list of jobs). The window reloads the job file afterwards.
    void OpenJobEditor(int jobIndex);
    // The job menu's preview item: the dialog frmPreview on the job at jobIndex, never
    // while a run goes on. The preview runs on a thread of its own; the window stays live.
    void OpenPreview(int jobIndex);
    // The job menu's backup browser on the job at jobIndex: a dialog the window does not
    // wait for, whose restores run on the worker thread like the job's restore. Returns the
    // dialog (nullptr for no such job).
    FrmBrowse* OpenBrowse(int jobIndex);
    // The versions of a file or folder (its absolute path) in the browser of the job whose
    // source holds it; a path inside no job's source is said.
    void OpenVersions(const std::string& path);
    // A run log in the program's own viewer (the files are code page 950, which the
    // desktop's text editors show garbled); a file outside the Log folder is refused.
    void ShowRunLog(const std::string& file, std::optional<RunSectionKey> run = std::nullopt);
    // Toolbar command 5: the file-type editor; the filter sets are reloaded afterwards.
    void EditFileTypes();
    // timJob: runs the jobs whose next run has come, in list order.
    void SchedulerTick();

    // The job list's selected row, or -1.
    int SelectedIndex() const;
    bool LogPaneShown() const { return logPaneShown_; }
    // The user paused the scheduler with toolbar command 7.
    bool SchedulerPaused() const;
    // The looks of the twelve commands now.
    app::CommandState Commands() const;
    app::RunController& Runs();

    JobTable& Jobs();
    const FilterSetTable& FilterSets() const;
    StatusStrip* Status() const { return statusStrip_; }
    // The options menu: its ticks, and the restore mode chosen there (full at every start).
    const app::OptionsMenuRules& Options() const;
    RestoreMode CurrentRestoreMode() const;

    // The run-log list lstLog's row count, as the title of the log pane has it.
    int LogRowCount() const;

signals:
    // A click on the job list or a change of its selection: the toolbar-enabling rule.
    void jobSelectionChanged();
    // The job list's double click (answered Yes) or popup menu: back up the selected job.
    void runSelectedRequested();
    // The job list's popup menu: the job editor on this row, or on its job list for -1.
    void editJobRequested(int row);
    // The log list's "clear all" while the log pane was shown: back to the job list.
    void logClearedWhileShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Sees the application's quit (the exit command's, or the session's at log-out) before
    // the windows are closed, so that this window lets itself be closed then.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new palette (the desktop's theme switched between light and dark) redraws the
    // toolbar's glyphs for it.
    void changeEvent(QEvent* event) override;

private:
    // Stores the options and saves; afterwards a close ends the window.
    void PrepareExit();
    // Asks the run under way to stop, and says so in the status strip.
    void RequestStopForExit();
    void BuildToolbar();
    // A toolbar glyph of the style that shows on the window's palette.
    void MakeToolbarIcons();
    void BuildLists();
    void BuildProgressPanel();
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // The tray's tip and menu follow the run, the scheduler and the jobs.
    void RefreshTray();

    // The run item of the job list's question or popup menu: a backup of the selected job,
    // never the stop command (the menu may have opened before the run started).
    void RunSelectedFromList();
    // True, after saying so, while a run goes on: for commands chosen in a dialog that may
    // have opened before the run started.
    bool RefusedWhileRunning();
    // The controller, and the message boxes, file dialogs and folder picker counted while
    // they are open.
    void BuildController();
    // What the window shows of a run: its start, a scheduled job's start, each result
    // and the end.
    void OnRunStarted();
    void OnScheduledJobStarted(JobId job);
    void OnResultApplied(const RunResult& result);
    void OnRunEnded();
    void ShowProgress();
    void ClearProgress();
    // The toolbar, the job list and the progress panel follow the commands' state.
    void ApplyCommandState();
    // The job a row of the list shows, and the row that shows a job (nullptr: none).
    std::optional<JobId> JobOfRow(int row) const;
    QTreeWidgetItem* RowOf(JobId job) const;
    // The job of the selected row.
    std::optional<JobId> SelectedJob() const;
    // Every row's icon and tool tip: a warning where the job's last backup failed files or
    // was stopped.
    void ShowLastRunMarks();
    void SetStatusJobText();
    void PlayBeep();
    void PlayCompletionSound();
    void Save();

    app::AppServices services_;
    app::MainWindowController* controller_ = nullptr;
    std::unique_ptr<app::QtFileDialogService> ownFileDialogs_;
    std::unique_ptr<app::CountedFolderPicker> countedFolderPicker_;
    bool trayAvailable_;
    QTreeWidget* jobList_ = nullptr;
    QTreeWidget* logList_ = nullptr;
    StatusStrip* statusStrip_ = nullptr;
    std::array<QToolButton*, kToolButtonCount> toolButtons_{};
    // The buttons' glyphs, and button 1's and 2's while they stop a run.
    std::array<QIcon, kToolButtonCount> toolIcons_{};
    QIcon stopIcon_;
    QTimer* clockTimer_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    TrayIcon* trayIcon_ = nullptr;
    app::Notifier* notifier_ = nullptr;
    QWidget* progressPanel_ = nullptr;
    QLabel* sourceProgress_ = nullptr;
    QLabel* destinationProgress_ = nullptr;
    std::unique_ptr<app::CompletionSound> sound_;
    bool logPaneShown_ = false;
    bool exiting_ = false;
    // The exit command came while a run was under way: the program ends with the run.
    bool exitAfterRun_ = false;
    std::uint64_t shownProgress_ = 0;
    JobListView* jobListView_ = nullptr;
    LogListView* logListView_ = nullptr;
    HelpMenu* helpMenu_ = nullptr;
    OptionsMenu* optionsMenu_ = nullptr;
};

}  // namespace tessivar::ui

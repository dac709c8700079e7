// Folder main_window/: the main window's rules: controller, commands, tray, import, export.
//
// What the main window does, without its widgets: the session's jobs and log rows, the
// scheduler's tick, the runs on the worker thread and their results, and the guards that
// keep a run and a dialog from working against each other. The window binds its widgets
// to the signals and hands its user's commands in; a test drives it the same way.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window/command_state.h"
#include "app/main_window/job_file_transfer.h"
#include "app/main_window/open_dialogs.h"
#include "app/runs/disk_waits.h"
#include "app/seams/file_dialog_service.h"
#include "app/seams/message_service.h"
#include "engine/job_session.h"
#include "jobs/filter_sets.h"
#include "jobs/missed_run_prompt.h"
#include "platform/clock.h"
#include "platform/mount_points.h"

class QTimer;
class QWidget;

namespace tessivar::app {

class RunController;

// Said when a command chosen in a dialog that opened before the run under way started
// cannot be carried out.
inline constexpr const char* kBusyMessage = "備份工作正在執行中，請等它結束後再試一次。";

struct ControllerServices {
    std::string AppFolder;
    const Clock* clock = nullptr;
    // The message boxes; the controller counts them as open dialogs.
    MessageService* messages = nullptr;
    // The open-file and save-file dialogs of export and import; the controller counts them.
    FileDialogService* fileDialogs = nullptr;
    // The parent of the boxes the controller opens (may stay null).
    QWidget* dialogParent = nullptr;
    // The missed-run question of a load of the job file; none: the default answer.
    std::function<std::unique_ptr<MissedRunPrompt>()> missedRunPrompt;
    // The restore's way of comparing, as the options menu has it now.
    std::function<RestoreMode()> restoreMode;
    // The message beep: a run's end and each beep a job's run asks for.
    std::function<void()> beep;
    // Whether the user can see the window now: only then does a scheduled run's end beep.
    std::function<bool()> windowSeen;
    // Plays the completion sound when the options say so, after every run.
    std::function<void()> completionSound;
    // Whether a modal window or popup menu of the program (not counted here) is open.
    std::function<bool()> otherDialogOpen;
    // Where mounted file systems and fstab are read (which jobs wait for their disk, and
    // the runs' refusal of an absent one); nullptr: the system's.
    const MountTables* mounts = nullptr;
    // How long the mount table must stay unchanged before a job that waited for its disk
    // starts: the desktop's automounter mounts in steps, and a disk may go again at once.
    std::chrono::milliseconds diskSettle{3000};
};

class MainWindowController final : public QObject {
    Q_OBJECT

public:
    explicit MainWindowController(ControllerServices services, QObject* parent = nullptr);
    ~MainWindowController() override;
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    JobSession& Session() { return session_; }
    JobTable& Jobs() { return session_.Jobs(); }
    RunController& Runs() { return *runs_; }
    OpenDialogs& Dialogs() { return dialogs_; }
    // The message boxes, counted as open dialogs while they show.
    MessageService& Messages() { return *messages_; }
    FileDialogService& FileDialogs() { return *fileDialogs_; }

    // Everything the window's logic does before the window is first shown: the job file
    // (with the missed-run question), the scheduler on, the log rows and the filter sets.
    void StartUp();
    // Reads the job file into the table with the missed-run question, shows what went
    // wrong, and tells the window that the table was replaced (row, 1-based, to bring
    // forward). Returns whether jobs came.
    bool LoadJobs(int row = 1);
    // Toolbar commands 9 and 10: the jobs written to a file the user chooses, and a file
    // the user chooses made the job file and read (with the missed-run question).
    TransferOutcome ExportJobs();
    TransferOutcome ImportJobs();

    bool Running() const;
    // The run under way as it was started; Idle once its end has been handled.
    RunState CurrentRun() const { return runState_; }

    // The commands name jobs by identity: the view resolves its rows to jobs at the moment
    // of a click, and a job's row at the moment it is drawn.
    //
    // Starts the jobs of these identities, in this order, on the worker thread (jobs no
    // longer in the table are left out). False when nothing started.
    bool StartRun(RunState state, RunKind kind, const std::vector<JobId>& jobs,
                  const std::optional<ItemRestoreRequest>& item = std::nullopt);
    // Toolbar command 1: while a run goes on, its stop; otherwise a backup of every job.
    void RunAll();
    // While a run goes on: its stop; otherwise the job (when there is one) runs.
    void RunOrStop(RunState state, RunKind kind, std::optional<JobId> job);
    // Toolbar command 3: while a run goes on, its stop; otherwise the job's restore, once
    // the user has said yes to the question that names the job, its source folder and how
    // many files there are newer than their backup. A run the scheduler started while the
    // question was open is not stopped by its answer.
    void RestoreOrStop(std::optional<JobId> job);
    // For commands chosen in a dialog that may have opened before the run under way
    // started: true, after saying so, while a run goes on. Never the stop command.
    bool RefusedWhileRunning();
    // The restore of one item of the job chosen in the backup browser: refused, after
    // saying so, while a run goes on. Its row reaches the log index as soon as it has ended.
    bool StartItemRestore(JobId id, const ItemRestoreRequest& item);
    // A backup of the job chosen in a dialog (the job list's question or popup menu):
    // refused while a run goes on, as the dialog may have opened before it started.
    void RunChosenInDialog(std::optional<JobId> job);

    // On: the scheduler ticks every second, unless the user has paused it; off: it stops.
    void EnableScheduler(bool on);
    // Toolbar command 7: pauses the scheduler, or lets it go on. A paused scheduler stays
    // off whatever else would start it (a run's end, an import, the editor's end, a tick)
    // until this command is given again.
    void ToggleScheduler();
    bool SchedulerPaused() const { return schedulerPaused_; }
    // The job editor is to open: refused, after saying so, while a run goes on (a run
    // hands its results back to the table); otherwise the scheduler rests and the job file
    // is written for the editor to read. False when the editor must not open.
    bool BeginJobEdit();
    // The job editor has closed: the job file read again (row, 1-based, to bring forward),
    // and the scheduler on when there are jobs.
    void JobsEdited(int row);
    // Runs the jobs whose next run has come, in list order, unless a run goes on or a
    // dialog is open (then they start once the dialog has closed).
    void SchedulerTick();
    // The mount table has changed: once it has settled, the scheduler looks whether a
    // waiting job's disk has come.
    void MountTableChanged();
    // The mount table has stayed unchanged for the settle time (the settle timer's end).
    void DiskSettled();
    // The folder of the disk the job waits for; nullptr when it does not wait.
    const std::string* AwaitedDiskOf(JobId job) const;

    // The job file and the log index written (exit, the session's end); a job file that
    // cannot be written is said.
    void SaveSession();

    // The filter sets the job editor offers, read at start-up and again after the
    // file-type editor has closed.
    const FilterSetTable& FilterSets() const { return filterSets_; }
    void ReloadFilterSets();

signals:
    // The job table was replaced: the window rebuilds its list, row (1-based) in view.
    void jobsReplaced(int row);
    // A run is about to start: the window shows what a run needs (the job list).
    void runStarting();
    void runStarted(tessivar::app::RunState state);
    // A scheduled job starts: its row shows the moment.
    void scheduledJobStarted(tessivar::JobId job);
    // A job's result arrived and was applied to its job (result.Job.Id), unless that job
    // has left the table meanwhile.
    void resultApplied(const tessivar::RunResult& result);
    // The run has ended; finished: the state it ran in.
    void runEnded(tessivar::app::RunState finished, bool stopped);
    // The user paused the scheduler, or let it go on.
    void schedulerPausedChanged(bool paused);
    // A due job has begun to wait for its disk (once per waiting period).
    void jobWaitingForDisk(const QString& name, const QString& folder);
    // Which jobs wait for their disk has changed: the job list's marks follow.
    void diskWaitsChanged();

private:
    void OnJobStarted(JobId id);
    void OnJobFinished(const RunResult& result);
    void OnRunFinished(bool stopped);
    // Messages gathered while results were applied, each shown once.
    void ShowHeldErrors();
    void ShowError(const std::string& utf8);
    std::unique_ptr<MissedRunPrompt> MakePrompt() const;
    // The scheduler's next tick after this many milliseconds, unless it is paused.
    void ArmScheduler(int interval);
    // The due jobs as they are now: those to run and those whose disk is away.
    DueJobGroups SortDue() const;
    // The identities of the jobs at these entries, in their order.
    std::vector<JobId> IdsAt(const std::vector<std::size_t>& entries) const;
    void Beep() const;
    // The interval after a tick that looked at the first `looked` jobs; jobs that wait
    // for their disk do not hurry it (the mount table's change does).
    int NextInterval(std::size_t looked) const;

    ControllerServices services_;
    JobSession session_;
    OpenDialogs dialogs_;
    std::unique_ptr<CountedMessageService> messages_;
    std::unique_ptr<CountedFileDialogService> fileDialogs_;
    std::unique_ptr<JobFileTransfer> transfer_;
    RunController* runs_ = nullptr;
    QTimer* schedulerTimer_ = nullptr;
    QTimer* diskSettleTimer_ = nullptr;
    DiskWaits diskWaits_;
    RunState runState_ = RunState::Idle;
    bool schedulerPaused_ = false;
    // The scheduler's tick: how many jobs of the list it has looked at so far.
    std::size_t tickLooked_ = 0;
    std::vector<QString> heldErrors_;
    FilterSetTable filterSets_;
};

}  // namespace tessivar::app

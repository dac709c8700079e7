#include "app/main_window/main_window_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/main_window/compute_while_drawing.h"
#include "app/main_window/job_menu_rules.h"
#include "app/runs/run_controller.h"
#include "app/runs/scheduler_rules.h"
#include "engine/restore_check.h"

namespace tessivar::app {
namespace {

constexpr int kSchedulerInterval = 1000;

}  // namespace

MainWindowController::MainWindowController(ControllerServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      session_(services_.AppFolder, *services_.clock) {
    dialogs_.SetOtherOpen(services_.otherDialogOpen);
    messages_ = std::make_unique<CountedMessageService>(*services_.messages, dialogs_);
    if (services_.fileDialogs != nullptr) {
        fileDialogs_ = std::make_unique<CountedFileDialogService>(*services_.fileDialogs, dialogs_);
        transfer_ = std::make_unique<JobFileTransfer>(session_, *messages_, *fileDialogs_);
    }
    session_.SetMountTables(services_.mounts);
    runs_ = new RunController(services_.AppFolder, *services_.clock, this);
    runs_->SetMountTables(services_.mounts);
    connect(runs_, &RunController::JobStarted, this, &MainWindowController::OnJobStarted);
    connect(runs_, &RunController::JobFinished, this, &MainWindowController::OnJobFinished);
    connect(runs_, &RunController::RunFinished, this, &MainWindowController::OnRunFinished);
    schedulerTimer_ = new QTimer(this);
    schedulerTimer_->setObjectName(QStringLiteral("timJob"));
    connect(schedulerTimer_, &QTimer::timeout, this, &MainWindowController::SchedulerTick);
    diskSettleTimer_ = new QTimer(this);
    diskSettleTimer_->setObjectName(QStringLiteral("timDiskSettle"));
    diskSettleTimer_->setSingleShot(true);
    diskSettleTimer_->setInterval(static_cast<int>(services_.diskSettle.count()));
    connect(diskSettleTimer_, &QTimer::timeout, this, &MainWindowController::DiskSettled);
    // The jobs that came due while a dialog was open start as soon as it has closed (once
    // the dialog's own command, if any, has been carried out).
    dialogs_.SetAllClosed([this] {
        QTimer::singleShot(0, this, [this] {
            if (schedulerTimer_->isActive()) {
                SchedulerTick();
            }
        });
    });
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::ShowError(const std::string& utf8) {
    ShowCoreError(*messages_, services_.dialogParent, utf8);
}

std::unique_ptr<MissedRunPrompt> MainWindowController::MakePrompt() const {
    std::unique_ptr<MissedRunPrompt> prompt;
    if (services_.missedRunPrompt) {
        prompt = services_.missedRunPrompt();
    }
    if (!prompt) {
        prompt = std::make_unique<TimeOutMissedRunPrompt>();
    }
    return prompt;
}

void MainWindowController::StartUp() {
    LoadJobs();
    EnableScheduler(true);
    session_.LoadLogs();
    ReloadFilterSets();
}

bool MainWindowController::LoadJobs(int row) {
    const std::unique_ptr<MissedRunPrompt> prompt = MakePrompt();
    const SessionLoad load = session_.Load(*prompt);
    for (const std::string& message : load.Messages) {
        ShowError(message);
    }
    emit jobsReplaced(row);
    return load.Loaded;
}

TransferOutcome MainWindowController::ExportJobs() {
    return transfer_ ? transfer_->Export(services_.dialogParent) : TransferOutcome::Cancelled;
}

TransferOutcome MainWindowController::ImportJobs() {
    if (!transfer_) {
        return TransferOutcome::Cancelled;
    }
    // The imported jobs are other jobs: a result of the run under way finds none of them.
    const std::unique_ptr<MissedRunPrompt> prompt = MakePrompt();
    return transfer_->Import(services_.dialogParent,
                             ImportTarget{*prompt, [this] { emit jobsReplaced(1); },
                                          [this](bool on) { EnableScheduler(on); }});
}

bool MainWindowController::Running() const {
    return runs_->Running();
}

std::vector<JobId> MainWindowController::IdsAt(const std::vector<std::size_t>& entries) const {
    std::vector<JobId> ids;
    for (const std::size_t entry : entries) {
        if (entry < session_.Jobs().Jobs.size()) {
            ids.push_back(session_.Jobs().Jobs[entry].Id);
        }
    }
    return ids;
}

bool MainWindowController::StartRun(RunState state, RunKind kind, const std::vector<JobId>& jobs,
                                    const std::optional<ItemRestoreRequest>& item) {
    std::vector<std::size_t> entries;
    for (const JobId id : jobs) {
        if (const std::optional<std::size_t> entry = session_.Find(id)) {
            entries.push_back(*entry);
        }
    }
    EnableScheduler(false);
    emit runStarting();
    RunRequest request;
    request.State = state;
    request.Kind = kind;
    request.Mode = services_.restoreMode ? services_.restoreMode() : RestoreMode::Full;
    request.Item = item;
    if (!runs_->Start(request, session_.JobsToRun(entries))) {
        EnableScheduler(true);
        return false;
    }
    runState_ = state;
    heldErrors_.clear();
    emit runStarted(state);
    return true;
}

void MainWindowController::RunAll() {
    if (runs_->Running()) {
        runs_->RequestStop();
        return;
    }
    std::vector<std::size_t> entries(session_.Jobs().Jobs.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = i;
    }
    if (!entries.empty()) {
        StartRun(RunState::RunningAll, RunKind::Backup, IdsAt(entries));
    }
}

void MainWindowController::RunOrStop(RunState state, RunKind kind, std::optional<JobId> job) {
    if (runs_->Running()) {
        runs_->RequestStop();
        return;
    }
    if (job) {
        StartRun(state, kind, {*job});
    }
}

void MainWindowController::RestoreOrStop(std::optional<JobId> job) {
    const std::optional<std::size_t> entry = job ? session_.Find(*job) : std::nullopt;
    if (!runs_->Running() && entry) {
        // The backup goes over the source folder's files: newer work there would be lost.
        const JobRecord chosen = session_.Jobs().Jobs[*entry];
        const Clock& clock = *services_.clock;
        const std::int64_t newer = ComputeWhileDrawing(
            [&chosen, &clock] { return CountNewerInSource(chosen, clock).Files; });
        const QString question = RestoreSelectedQuestion(
            QString::fromStdString(chosen.Name),
            QFile::decodeName(QByteArray::fromStdString(chosen.Source.Path)), newer);
        // While the question was open the scheduler may have started a run: the answer
        // was not meant to stop that one.
        if (!messages_->DiscardQuestion(services_.dialogParent, question) || runs_->Running()) {
            return;
        }
    }
    RunOrStop(RunState::Restoring, RunKind::Restore, job);
}

bool MainWindowController::RefusedWhileRunning() {
    if (!runs_->Running()) {
        return false;
    }
    messages_->Information(services_.dialogParent, QString::fromUtf8(kBusyMessage));
    return true;
}

bool MainWindowController::StartItemRestore(JobId id, const ItemRestoreRequest& item) {
    if (RefusedWhileRunning()) {
        return false;
    }
    return session_.Find(id) && StartRun(RunState::Restoring, RunKind::Restore, {id}, item);
}

void MainWindowController::RunChosenInDialog(std::optional<JobId> job) {
    if (!RefusedWhileRunning()) {
        RunOrStop(RunState::RunningSelected, RunKind::Backup, job);
    }
}

void MainWindowController::Beep() const {
    if (services_.beep) {
        services_.beep();
    }
}

void MainWindowController::ArmScheduler(int interval) {
    if (schedulerPaused_) {
        schedulerTimer_->stop();
        return;
    }
    schedulerTimer_->setInterval(interval);
    schedulerTimer_->start();
}

void MainWindowController::EnableScheduler(bool on) {
    if (on) {
        ArmScheduler(kSchedulerInterval);
    } else {
        schedulerTimer_->stop();
    }
}

void MainWindowController::ToggleScheduler() {
    schedulerPaused_ = !schedulerPaused_;
    // A run under way arms the scheduler itself when it ends.
    if (!runs_->Running()) {
        EnableScheduler(!schedulerPaused_);
    }
    emit schedulerPausedChanged(schedulerPaused_);
}

bool MainWindowController::BeginJobEdit() {
    if (RefusedWhileRunning()) {
        return false;
    }
    EnableScheduler(false);
    // The editor reads the job file: it finds the table as it is now.
    ShowError(session_.SaveJobs().Message);
    return true;
}

void MainWindowController::JobsEdited(int row) {
    // A job that fell due while the editor was open is asked about like one missed while
    // the program was off: the user may rather have it run later.
    LoadJobs(row);
    EnableScheduler(!session_.Jobs().Jobs.empty());
}

void MainWindowController::SchedulerTick() {
    if (schedulerPaused_) {
        schedulerTimer_->stop();
        return;
    }
    if (runs_->Running()) {
        return;
    }
    if (dialogs_.AnyOpen()) {
        // An answer given in that dialog was meant for the window as it was when it opened:
        // no run starts under it. The due jobs start once it has closed.
        if (schedulerTimer_->isActive()) {
            EnableScheduler(true);
        }
        return;
    }
    EnableScheduler(false);
    const JobTable& jobs = session_.Jobs();
    const DueJobGroups due = SortDue();
    // A job whose disk is away neither runs nor fails: nothing is written and its next run
    // stays, so it starts as soon as its disk is there.
    const DiskWaits::Sorted sorted = diskWaits_.Sort(jobs, due, diskSettleTimer_->isActive());
    for (const DiskWait& wait : sorted.Started) {
        emit jobWaitingForDisk(QString::fromStdString(jobs.Jobs[wait.Entry].Name),
                               QFile::decodeName(QByteArray::fromStdString(wait.Folder)));
    }
    if (sorted.Changed) {
        emit diskWaitsChanged();
    }
    if (sorted.ToRun.empty()) {
        ArmScheduler(NextInterval(jobs.Jobs.size()));
        return;
    }
    tickLooked_ = 0;
    StartRun(RunState::Scheduled, RunKind::Backup, IdsAt(sorted.ToRun));
}

DueJobGroups MainWindowController::SortDue() const {
    return session_.DueJobs();
}

int MainWindowController::NextInterval(std::size_t looked) const {
    std::vector<std::size_t> waiting;
    for (const DiskWait& wait : SortDue().Waiting) {
        waiting.push_back(wait.Entry);
    }
    return NextTickInterval(session_.Jobs(), looked, services_.clock->Now(), waiting);
}

void MainWindowController::MountTableChanged() {
    // Nobody waits: nothing to look at, whatever the disks do.
    if (!diskWaits_.Empty()) {
        diskSettleTimer_->start();
    }
}

void MainWindowController::DiskSettled() {
    diskSettleTimer_->stop();
    // The tick keeps to a pause, an open dialog and a run under way as always.
    SchedulerTick();
}

const std::string* MainWindowController::AwaitedDiskOf(JobId job) const {
    const std::optional<std::size_t> entry = session_.Find(job);
    return entry ? diskWaits_.FolderOf(session_.Jobs().Jobs[*entry]) : nullptr;
}

void MainWindowController::OnJobStarted(JobId id) {
    if (runs_->State() != RunState::Scheduled) {
        return;
    }
    if (const auto entry = session_.Find(id)) {
        tickLooked_ = *entry + 1;
        emit scheduledJobStarted(id);
    }
}

void MainWindowController::OnJobFinished(const RunResult& result) {
    const AppliedResult applied = session_.Apply(result);
    for (const std::string* failure : {&applied.Saved.Message, &applied.LogIndexFailure}) {
        if (failure->empty()) {
            continue;
        }
        const QString message = CoreMessageText(*failure);
        if (std::find(heldErrors_.begin(), heldErrors_.end(), message) == heldErrors_.end()) {
            heldErrors_.push_back(message);
        }
    }
    // A missing source folder, a source inside its own backup: the run asked for a beep.
    for (int beep = 0; beep < result.Beeps; ++beep) {
        Beep();
    }
    emit resultApplied(result);
}

void MainWindowController::ShowHeldErrors() {
    const std::vector<QString> errors = std::exchange(heldErrors_, {});
    for (const QString& message : errors) {
        messages_->Error(services_.dialogParent, message);
    }
}

void MainWindowController::OnRunFinished(bool stopped) {
    const RunState finished = std::exchange(runState_, RunState::Idle);
    emit runEnded(finished, stopped);
    // A scheduled run beeps only where the user can see the window.
    if (finished != RunState::Scheduled || (services_.windowSeen && services_.windowSeen())) {
        Beep();
    }
    if (services_.completionSound) {
        services_.completionSound();
    }
    if (finished == RunState::Scheduled) {
        // Jobs after a stop do not count for the next interval; they stay due.
        const std::size_t looked = stopped ? tickLooked_ : session_.Jobs().Jobs.size();
        ArmScheduler(NextInterval(looked));
    } else {
        EnableScheduler(true);
    }
    ShowHeldErrors();
}

void MainWindowController::SaveSession() {
    ShowError(session_.SaveJobs().Message);
    session_.SaveLogs();
}

void MainWindowController::ReloadFilterSets() {
    LoadFilterSets(filterSets_, services_.AppFolder);
}

}  // namespace tessivar::app

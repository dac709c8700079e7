// The main window's runs: the three run commands, the scheduler's tick, the lock of the
// window while a run goes on, and what the window shows of it.
#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/completion_sound.h"
#include "app/job_menu_rules.h"
#include "app/log_list_model.h"
#include "app/open_dialogs.h"
#include "app/options_menu_rules.h"
#include "app/program_title.h"
#include "app/run_controller.h"
#include "app/run_notice.h"
#include "app/scheduler_rules.h"
#include "engine/progress_text.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/date_text.h"
#include "ui/frm_main.h"
#include "ui/job_list_view.h"
#include "ui/status_strip.h"

namespace tessivar::ui {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::vector<std::size_t> AllJobs(std::size_t count) {
    std::vector<std::size_t> indexes(count);
    for (std::size_t i = 0; i < count; ++i) {
        indexes[i] = i;
    }
    return indexes;
}

}  // namespace

int FrmMain::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = lstJob_->selectedItems();
    return selected.isEmpty() ? -1 : lstJob_->indexOfTopLevelItem(selected.front());
}

app::CommandState FrmMain::Commands() const {
    app::WindowState state;
    state.Run = runs_->State();
    state.HasJobs = lstJob_->topLevelItemCount() > 0;
    state.JobSelected = SelectedIndex() >= 0;
    state.LogPaneShown = logPaneShown_;
    state.SchedulerPaused = schedulerPaused_;
    state.EditorsAvailable = true;
    return app::CommandState::From(state);
}

void FrmMain::ApplyCommandState() {
    const app::CommandState commands = Commands();
    for (const app::Command command : app::kCommands) {
        QToolButton* button = toolButtons_[app::ToolbarIndex(command)];
        const app::CommandLook& look = commands[command];
        button->setEnabled(look.Enabled);
        button->setIcon(look.Stop ? stopIcon_ : toolIcons_[app::ToolbarIndex(command)]);
        button->setChecked(look.Pressed);
    }
    // While a run goes on, the job list stays as it is and the progress panel shows.
    lstJob_->setEnabled(!commands.AnyRunning());
    if (jobListView_ != nullptr) {
        jobListView_->SetRunning(commands.AnyRunning());
    }
    picListLogs_->setVisible(commands.AnyRunning());
}

void FrmMain::RunAllJobs() {
    if (runs_->Running()) {
        runs_->RequestStop();
        return;
    }
    if (jobs_.Jobs.empty() || lstJob_->topLevelItemCount() == 0) {
        return;
    }
    StartRun(app::RunState::RunningAll, RunKind::Backup, AllJobs(jobs_.Jobs.size()));
}

void FrmMain::RunSelectedJob() {
    RunOrStopSelected(app::RunState::RunningSelected, RunKind::Backup);
}

void FrmMain::RestoreSelectedJob() {
    const int selected = SelectedIndex();
    if (!runs_->Running() && selected >= 0 &&
        static_cast<std::size_t>(selected) < jobs_.Jobs.size()) {
        // The backup goes over the source folder's files: newer work there would be lost.
        const JobRecord& job = jobs_.Jobs[static_cast<std::size_t>(selected)];
        const QString question = app::RestoreSelectedQuestion(
            Text(job.Name), QFile::decodeName(QByteArray::fromStdString(job.Source.Path)));
        // While the question was open the scheduler may have started a run: the answer
        // was not meant to stop that one.
        if (!services_.messages->Question(this, question) || runs_->Running()) {
            return;
        }
    }
    RunOrStopSelected(app::RunState::Restoring, RunKind::Restore);
}

void FrmMain::RunSelectedFromList() {
    if (!RefusedWhileRunning()) {
        RunOrStopSelected(app::RunState::RunningSelected, RunKind::Backup);
    }
}

bool FrmMain::RefusedWhileRunning() {
    if (!runs_->Running()) {
        return false;
    }
    services_.messages->Information(this, QString::fromUtf8(kBusyMessage));
    return true;
}

void FrmMain::RunOrStopSelected(app::RunState state, RunKind kind) {
    if (runs_->Running()) {
        runs_->RequestStop();
        return;
    }
    const int selected = SelectedIndex();
    if (selected >= 0) {
        StartRun(state, kind, {static_cast<std::size_t>(selected)});
    }
}

void FrmMain::SchedulerTick() {
    if (runs_->Running()) {
        return;
    }
    if (openDialogs_->AnyOpen()) {
        // An answer given in that dialog was meant for the window as it was when it opened:
        // no run starts under it. The due jobs start once it has closed.
        if (timJob_->isActive()) {
            EnableScheduler(true);
        }
        return;
    }
    EnableScheduler(false);
    const DateTime now = services_.clock->Now();
    std::vector<std::size_t> due = app::DueJobs(jobs_, now);
    if (due.empty()) {
        timJob_->setInterval(app::NextTickInterval(jobs_, jobs_.Jobs.size(), now));
        timJob_->start();
        return;
    }
    tickLooked_ = 0;
    StartRun(app::RunState::Scheduled, RunKind::Backup, std::move(due));
}

void FrmMain::StartRun(app::RunState state, RunKind kind, std::vector<std::size_t> indexes) {
    EnableScheduler(false);
    if (logPaneShown_) {
        // A run shows the job list.
        ToggleLogPane();
    }
    app::RunRequest request;
    request.State = state;
    request.Kind = kind;
    request.Mode = CurrentRestoreMode();
    request.Indexes = std::move(indexes);
    if (!runs_->Start(request, jobs_)) {
        EnableScheduler(true);
        return;
    }
    runJobNames_.clear();
    for (const std::size_t index : request.Indexes) {
        if (index < jobs_.Jobs.size()) {
            runJobNames_[index] = jobs_.Jobs[index].Name;
        }
    }
    runState_ = state;
    shownProgress_ = 0;
    ApplyCommandState();
    progressTimer_->start();
}

std::optional<std::size_t> FrmMain::EntryOfRunJob(std::size_t startIndex) const {
    const auto named = runJobNames_.find(startIndex);
    if (named == runJobNames_.end()) {
        return std::nullopt;
    }
    const auto isTheJob = [&](std::size_t entry) {
        return entry < jobs_.Jobs.size() && !jobs_.Jobs[entry].Deleted &&
               jobs_.Jobs[entry].Name == named->second;
    };
    if (isTheJob(startIndex)) {
        return startIndex;
    }
    for (std::size_t entry = 0; entry < jobs_.Jobs.size(); ++entry) {
        if (isTheJob(entry)) {
            return entry;
        }
    }
    return std::nullopt;
}

void FrmMain::OnJobStarted(std::size_t index) {
    if (runs_->State() != app::RunState::Scheduled) {
        return;
    }
    tickLooked_ = index + 1;
    if (const auto entry = EntryOfRunJob(index)) {
        // The row shows the moment the scheduled run starts until its result arrives.
        if (QTreeWidgetItem* item = lstJob_->topLevelItem(static_cast<int>(*entry))) {
            item->setText(ColumnOf(JobColumn::LastRun),
                          Text(GeneralDateText(services_.clock->Now())));
        }
    }
}

void FrmMain::OnJobFinished(std::size_t index, const RunResult& result) {
    for (int beep = 0; beep < result.Beeps; ++beep) {
        PlayBeep();
    }
    if (!result.Ran) {
        return;
    }
    AddLogRow(result.Row);
    if (const auto notice = app::NoticeForRun(result, runState_ == app::RunState::Scheduled)) {
        notifier_->Show(*notice);
    }
    if (result.Kind == RunKind::Restore) {
        return;
    }
    const auto entry = EntryOfRunJob(index);
    if (!entry) {
        qWarning().noquote() << "The job" << Text(result.Job.Name)
                             << "has left the job list during its run; its result is not kept.";
        return;
    }
    ApplyRunResult(jobs_.Jobs[*entry], result);
    RefreshJobTimes(*entry);
    ShowLastRunMarks();
    // Its next run must reach the job file, or it would run again at the next start.
    const JobFileSaveResult saved = SaveJobFile(jobs_, services_.AppFolder);
    if (!saved.Ok()) {
        QString message = Text(saved.Message);
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        services_.messages->Error(this, message);
    }
}

void FrmMain::OnRunFinished(bool stopped) {
    progressTimer_->stop();
    ShowProgress();  // the final state, whatever the timer last saw
    ClearProgress();
    setWindowTitle(QString::fromUtf8(app::kProgramTitle));
    ApplyCommandState();
    SetStatusJobText();

    const app::RunState finished = runState_;
    runState_ = app::RunState::Idle;
    if (finished == app::RunState::Scheduled) {
        // Only a window the user can see beeps for a scheduled run.
        if (isVisible() && !isMinimized()) {
            PlayBeep();
        }
    } else {
        PlayBeep();
    }
    if (Options().Ticked(app::ProgramOption::Sound)) {
        if (services_.playSound) {
            services_.playSound();
        } else if (sound_) {
            sound_->Play();
        }
    }
    // A restore's row reaches the index with the next save.
    if (finished != app::RunState::Restoring) {
        SaveLog();
    }
    OptR();
    if (finished == app::RunState::Scheduled) {
        // Jobs after a stop do not count for the next interval; they stay due.
        const std::size_t looked = stopped ? tickLooked_ : jobs_.Jobs.size();
        timJob_->setInterval(app::NextTickInterval(jobs_, looked, services_.clock->Now()));
        timJob_->start();
    } else {
        EnableScheduler(true);
    }
}

void FrmMain::ShowProgress() {
    const ProgressState state = runs_->Progress().Read();
    if (state.Version == shownProgress_) {
        return;
    }
    shownProgress_ = state.Version;
    lbBackup_->setText(Text(state.SourceLabel));
    label1_->setText(Text(state.DestinationLabel));
    QProgressBar* bar = statusStrip_->ProgressBar();
    bar->setMaximum(static_cast<int>(
        std::max<std::int64_t>(1, std::min<std::int64_t>(state.BlockMaximum, INT32_MAX))));
    bar->setValue(static_cast<int>(std::min<std::int64_t>(state.BlocksDone, bar->maximum())));
    if (state.TotalBytes > 0) {
        statusStrip_->SetPanelText(StatusPanel::JobStatus,
                                   Text(CopyProgressText(state.BytesDone, state.TotalBytes)));
    }
    if (!state.FreeSpaceCaption.empty()) {
        setWindowTitle(Text(state.FreeSpaceCaption));
    }
}

void FrmMain::ClearProgress() {
    statusStrip_->ProgressBar()->setValue(0);
    lbBackup_->clear();
    label1_->clear();
}

void FrmMain::RefreshJobTimes(std::size_t index) {
    QTreeWidgetItem* item = lstJob_->topLevelItem(static_cast<int>(index));
    if (item == nullptr || index >= jobs_.Jobs.size()) {
        return;
    }
    const auto cells = JobListCells(jobs_.Jobs[index]);
    for (const JobColumn column : {JobColumn::LastRun, JobColumn::NextRun}) {
        item->setText(ColumnOf(column), Text(cells[IndexOf(column)]));
    }
}

void FrmMain::SetStatusJobText() {
    statusStrip_->SetPanelText(StatusPanel::JobStatus,
                               QString::fromUtf8(JobStatusText(lstJob_->topLevelItemCount() > 0)));
}

void FrmMain::PlayBeep() {
    if (services_.beep) {
        services_.beep();
    }
}

void FrmMain::ToggleLogPane() {
    logPaneShown_ = !logPaneShown_;
    lstLog_->setVisible(logPaneShown_);
    lstJob_->setVisible(!logPaneShown_);
    setWindowTitle(logPaneShown_ ? app::LogPaneTitle(static_cast<std::size_t>(LogRowCount()))
                                 : QString::fromUtf8(app::kProgramTitle));
    ApplyCommandState();
}

void FrmMain::ToggleScheduler() {
    schedulerPaused_ = !schedulerPaused_;
    EnableScheduler(!schedulerPaused_);
    ApplyCommandState();
}

}  // namespace tessivar::ui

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

#include "app/logs/log_list_model.h"
#include "app/main_window/compute_while_drawing.h"
#include "app/main_window/job_menu_rules.h"
#include "app/main_window/main_window_controller.h"
#include "app/main_window/open_dialogs.h"
#include "app/main_window/program_title.h"
#include "app/options/options_menu_rules.h"
#include "app/runs/run_controller.h"
#include "app/runs/run_notice.h"
#include "app/runs/scheduler_rules.h"
#include "app/services/completion_sound.h"
#include "engine/progress_text.h"
#include "engine/restore_check.h"
#include "engine/run_estimate.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/date_text.h"
#include "ui/frm_main.h"
#include "ui/job_list_view.h"
#include "ui/log_list_view.h"
#include "ui/status_strip.h"

namespace tessivar::ui {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

int FrmMain::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = jobList_->selectedItems();
    return selected.isEmpty() ? -1 : jobList_->indexOfTopLevelItem(selected.front());
}

app::CommandState FrmMain::Commands() const {
    app::WindowState state;
    state.Run = controller_->Runs().State();
    state.HasJobs = jobList_->topLevelItemCount() > 0;
    state.JobSelected = SelectedIndex() >= 0;
    state.LogPaneShown = logPaneShown_;
    state.SchedulerPaused = controller_->SchedulerPaused();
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
    jobList_->setEnabled(!commands.AnyRunning());
    if (jobListView_ != nullptr) {
        jobListView_->SetRunning(commands.AnyRunning());
    }
    progressPanel_->setVisible(commands.AnyRunning());
    RefreshTray();
}

void FrmMain::RunAllJobs() {
    controller_->RunAll();
}

void FrmMain::RunSelectedJob() {
    controller_->RunOrStop(app::RunState::RunningSelected, RunKind::Backup, SelectedJob());
}

void FrmMain::RestoreSelectedJob() {
    controller_->RestoreOrStop(SelectedJob());
}

void FrmMain::RunSelectedFromList() {
    controller_->RunChosenInDialog(SelectedJob());
}

bool FrmMain::RefusedWhileRunning() {
    return controller_->RefusedWhileRunning();
}

void FrmMain::OnRunStarted() {
    shownProgress_ = 0;
    ApplyCommandState();
    progressTimer_->start();
}

void FrmMain::OnScheduledJobStarted(JobId job) {
    // The row shows the moment the scheduled run starts until its result arrives.
    if (QTreeWidgetItem* item = RowOf(job)) {
        item->setText(ColumnOf(JobColumn::LastRun), Text(GeneralDateText(services_.clock->Now())));
    }
}

void FrmMain::OnResultApplied(const RunResult& result) {
    if (!result.Ran) {
        return;
    }
    // The session has put the row at the end of the log list.
    logListView_->ShowLastRow();
    const bool scheduled = controller_->CurrentRun() == app::RunState::Scheduled;
    if (const auto notice = app::NoticeForRun(result, scheduled)) {
        notifier_->Show(*notice);
    }
    if (result.Kind == RunKind::Restore) {
        return;
    }
    const std::optional<std::size_t> entry = controller_->Session().Find(result.Job.Id);
    QTreeWidgetItem* item = RowOf(result.Job.Id);
    if (!entry || item == nullptr) {
        qWarning().noquote() << "The job" << Text(result.Job.Name)
                             << "has left the job list during its run; its result is not kept.";
        return;
    }
    // The row that shows the job now, wherever the job's entry in the table lies.
    const auto cells = JobListCells(Jobs().Jobs[*entry]);
    for (const JobColumn column : {JobColumn::LastRun, JobColumn::NextRun}) {
        item->setText(ColumnOf(column), Text(cells[IndexOf(column)]));
    }
    ShowLastRunMarks();
}

void FrmMain::OnRunEnded() {
    progressTimer_->stop();
    ShowProgress();  // the final state, whatever the timer last saw
    ClearProgress();
    setWindowTitle(QString::fromUtf8(app::kProgramTitle));
    ApplyCommandState();
    SetStatusJobText();
    OptR();
    if (exitAfterRun_) {
        // Once the controller has finished with the run's end.
        QTimer::singleShot(0, this, &FrmMain::ExitProgram);
    }
}

void FrmMain::ShowProgress() {
    const ProgressState state = Runs().Progress().Read();
    if (state.Version == shownProgress_) {
        return;
    }
    shownProgress_ = state.Version;
    sourceProgress_->setText(Text(state.SourceLabel));
    destinationProgress_->setText(Text(state.DestinationLabel));
    QProgressBar* bar = statusStrip_->ProgressBar();
    bar->setMaximum(static_cast<int>(
        std::max<std::int64_t>(1, std::min<std::int64_t>(state.BlockMaximum, INT32_MAX))));
    bar->setValue(static_cast<int>(std::min<std::int64_t>(state.BlocksDone, bar->maximum())));
    // How far the run is goes beside the text's own figures of the file being copied and
    // of the free space.
    const RunEstimate estimate = EstimateRun(state, services_.clock->Now());
    const std::string figures = RunEstimateText(estimate, state.Stats.BytesCopied);
    if (Runs().StopRequested()) {
        statusStrip_->SetPanelText(StatusPanel::JobStatus, QString::fromUtf8(kStoppingText));
    } else {
        statusStrip_->SetPanelText(
            StatusPanel::JobStatus,
            Text(state.TotalBytes > 0
                     ? CopyProgressText(state.BytesDone, state.TotalBytes) + "　" + figures
                     : figures));
    }
    if (!state.FreeSpaceCaption.empty()) {
        std::string caption = state.FreeSpaceCaption;
        if (estimate.Percent >= 0) {
            caption += "　" + std::to_string(estimate.Percent) + "%";
        }
        setWindowTitle(Text(caption));
    }
}

void FrmMain::ClearProgress() {
    statusStrip_->ProgressBar()->setValue(0);
    sourceProgress_->clear();
    destinationProgress_->clear();
}

void FrmMain::SetStatusJobText() {
    statusStrip_->SetPanelText(StatusPanel::JobStatus,
                               QString::fromUtf8(JobStatusText(jobList_->topLevelItemCount() > 0)));
}

void FrmMain::PlayBeep() {
    if (services_.beep) {
        services_.beep();
    }
}

void FrmMain::PlayCompletionSound() {
    if (services_.playSound) {
        services_.playSound();
    } else if (sound_) {
        sound_->Play();
    }
}

void FrmMain::ToggleLogPane() {
    logPaneShown_ = !logPaneShown_;
    logList_->setVisible(logPaneShown_);
    jobList_->setVisible(!logPaneShown_);
    setWindowTitle(logPaneShown_ ? app::LogPaneTitle(static_cast<std::size_t>(LogRowCount()))
                                 : QString::fromUtf8(app::kProgramTitle));
    ApplyCommandState();
}

bool FrmMain::SchedulerPaused() const {
    return controller_->SchedulerPaused();
}

void FrmMain::ToggleScheduler() {
    // The button's look follows the controller's signal.
    controller_->ToggleScheduler();
}

}  // namespace tessivar::ui

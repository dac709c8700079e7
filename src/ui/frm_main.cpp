#include "ui/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include "app/logs/log_list_model.h"
#include "app/main_window/command_state.h"
#include "app/main_window/last_run_mark.h"
#include "app/main_window/main_window_controller.h"
#include "app/main_window/open_dialogs.h"
#include "app/main_window/program_title.h"
#include "app/options/options_menu_rules.h"
#include "app/runs/run_controller.h"
#include "app/services/completion_sound.h"
#include "app/services/desktop_notifier.h"
#include "app/services/mount_watcher.h"
#include "app/services/qt_file_dialog_service.h"
#include "engine/disk_wait.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "log/log_cleanup.h"
#include "platform/app_folder.h"
#include "platform/date_text.h"
#include "platform/memory_trim.h"
#include "platform/system_info.h"
#include "ui/app_icon.h"
#include "ui/help_menu.h"
#include "ui/job_list_view.h"
#include "ui/log_list_view.h"
#include "ui/main_window_texts.h"
#include "ui/options_menu.h"
#include "ui/past_due_prompt.h"
#include "ui/status_strip.h"
#include "ui/tray_icon.h"

namespace tessivar::ui {

namespace {

constexpr QSize kStartSize(980, 560);
// Room left on the screen for the window manager's frame and title bar, which the window's
// own size does not include.
constexpr QSize kFrameAllowance(16, 48);
constexpr QSize kListIconSize(24, 24);
constexpr int kClockInterval = 1000;
// The window reads a run's progress about 30 times a second.
constexpr int kProgressInterval = 33;
// Where a row of the job list keeps the identity of the job it shows.
constexpr int kJobIdRole = Qt::UserRole + 1;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

template <std::size_t N>
void SetUpList(QTreeWidget* list, const std::array<JobListColumn, N>& columns) {
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setIconSize(kListIconSize);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    list->setColumnCount(static_cast<int>(N));

    auto* header = new QTreeWidgetItem;
    for (int column = 0; column < static_cast<int>(N); ++column) {
        const JobListColumn& def = columns[static_cast<std::size_t>(column)];
        header->setText(column, QString::fromUtf8(def.Caption));
        header->setTextAlignment(column,
                                 def.Centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        list->setColumnWidth(column, def.Width);
        list->setColumnHidden(column, def.Width == 0);
    }
    list->setHeaderItem(header);

    // The selection stays as visible when the list loses the focus.
    QPalette palette = list->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    list->setPalette(palette);
}

}  // namespace

FrmMain::FrmMain(app::AppServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      trayAvailable_(services_.trayAvailable ? services_.trayAvailable() : false) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QString::fromUtf8(app::kProgramTitle));
    setWindowIcon(AppIcon());
    BuildController();
    if (services_.ProgramFolder.empty()) {
        services_.ProgramFolder = services_.AppFolder;
    }
    if (!services_.playSound) {
        const std::string wav = ShippedFile(services_.ProgramFolder, "Ok.Wav")
                                    .value_or(services_.ProgramFolder + "/Ok.Wav");
        sound_ = std::make_unique<app::CompletionSound>(
            QFile::decodeName(QByteArray::fromStdString(wav)));
    }

    BuildToolbar();
    BuildLists();

    // Button 8: the options menu.
    const QString executable = services_.executablePath.isEmpty()
                                   ? QCoreApplication::applicationFilePath()
                                   : services_.executablePath;
    optionsMenu_ =
        new OptionsMenu(app::OptionsMenuRules(
                            app::SettingsStore(services_.settingsFile),
                            app::AutostartEntry(executable, app::AutostartEntry::UserEntryFile())),
                        services_.messages, this);
    QToolButton* optionsButton = toolButtons_[app::ToolbarIndex(app::Command::Options)];
    optionsButton->setEnabled(true);
    connect(optionsButton, &QToolButton::clicked, optionsMenu_,
            [this, optionsButton] { optionsMenu_->PopUpBelow(optionsButton); });
    // Buttons 9 and 10: export and import of the job file.
    QToolButton* exportButton = toolButtons_[app::ToolbarIndex(app::Command::Export)];
    QToolButton* importButton = toolButtons_[app::ToolbarIndex(app::Command::Import)];
    exportButton->setEnabled(true);
    importButton->setEnabled(true);
    connect(exportButton, &QToolButton::clicked, controller_,
            &app::MainWindowController::ExportJobs);
    connect(importButton, &QToolButton::clicked, controller_,
            &app::MainWindowController::ImportJobs);

    statusStrip_ = new StatusStrip(this);
    setStatusBar(statusStrip_);
    BuildProgressPanel();
    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("timProgress"));
    progressTimer_->setInterval(kProgressInterval);
    connect(progressTimer_, &QTimer::timeout, this, &FrmMain::ShowProgress);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("Timer1"));
    clockTimer_->setInterval(kClockInterval);
    connect(clockTimer_, &QTimer::timeout, this, &FrmMain::RefreshClock);

    trayIcon_ = new TrayIcon(windowIcon(), this);
    tray_ = trayIcon_->Icon();
    connect(tray_, &QSystemTrayIcon::activated, this, &FrmMain::OnTrayActivated);
    connect(trayIcon_, &TrayIcon::openRequested, this, &FrmMain::RestoreFromTray);
    connect(trayIcon_, &TrayIcon::runAllRequested, this, [this] {
        // The menu may have opened before a run started: that run is not stopped from here.
        if (!Runs().Running()) {
            RunAllJobs();
        }
    });
    connect(trayIcon_, &TrayIcon::pauseRequested, this, &FrmMain::ToggleScheduler);
    connect(trayIcon_, &TrayIcon::exitRequested, this, &FrmMain::ExitProgram);
    notifier_ = services_.notifier;
    if (notifier_ == nullptr) {
        notifier_ = new app::DesktopNotifier(tray_, QDBusConnection::sessionBus(), this);
    }
    notifier_->SetActivated([this](const std::string& logFile) {
        if (const auto file = app::OpenableLogFile(logFile, services_.AppFolder)) {
            // The notice is of the newest run that wrote the file: the last row naming it.
            const std::vector<LogRow>& rows = logListView_->Model().Rows();
            const auto row = std::find_if(rows.rbegin(), rows.rend(),
                                          [&](const LogRow& r) { return r.LogFile == logFile; });
            std::optional<RunSectionKey> run;
            if (row != rows.rend()) {
                run = SectionKeyOf(rows, static_cast<std::size_t>(rows.rend() - row - 1));
            }
            ShowRunLog(*file, std::move(run));
        }
    });
    // The session's end saves like the exit command, and the window then lets the session
    // close it instead of holding the log-out up.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { SaveForSessionEnd(); });
    qApp->installEventFilter(this);

    // The window may shrink below its start size (the lists scroll), and never starts
    // larger than the screen's free area, whatever the scale factor.
    QSize start = kStartSize;
    if (const QScreen* screen = this->screen()) {
        start = start.boundedTo(screen->availableGeometry().size() - kFrameAllowance);
    }
    resize(start);
}

FrmMain::~FrmMain() = default;

void FrmMain::BuildController() {
    app::ControllerServices logic;
    logic.AppFolder = services_.AppFolder;
    logic.clock = services_.clock;
    logic.messages = services_.messages;
    if (services_.fileDialogs == nullptr) {
        ownFileDialogs_ = std::make_unique<app::QtFileDialogService>();
        services_.fileDialogs = ownFileDialogs_.get();
    }
    logic.fileDialogs = services_.fileDialogs;
    logic.dialogParent = this;
    logic.missedRunPrompt = [this]() -> std::unique_ptr<MissedRunPrompt> {
        return std::make_unique<PastDuePrompt>(this, services_.promptTick);
    };
    logic.restoreMode = [this] { return CurrentRestoreMode(); };
    logic.beep = [this] { PlayBeep(); };
    logic.windowSeen = [this] { return isVisible() && !isMinimized(); };
    logic.completionSound = [this] {
        if (Options().Ticked(app::ProgramOption::Sound)) {
            PlayCompletionSound();
        }
    };
    logic.otherDialogOpen = [] {
        return QApplication::activeModalWidget() != nullptr ||
               QApplication::activePopupWidget() != nullptr;
    };
    logic.mounts = services_.mounts;
    logic.diskSettle = services_.diskSettle;
    controller_ = new app::MainWindowController(std::move(logic), this);
    if (services_.mounts == nullptr) {
        auto* mountWatcher = new app::MountWatcher(kMountInfoPath, this);
        connect(mountWatcher, &app::MountWatcher::changed, controller_,
                &app::MainWindowController::MountTableChanged);
    }
    app::OpenDialogs& openDialogs = controller_->Dialogs();
    services_.messages = &controller_->Messages();
    services_.fileDialogs = &controller_->FileDialogs();
    if (services_.folderPicker != nullptr) {
        countedFolderPicker_ =
            std::make_unique<app::CountedFolderPicker>(*services_.folderPicker, openDialogs);
        services_.folderPicker = countedFolderPicker_.get();
    }
    connect(controller_, &app::MainWindowController::jobsReplaced, this, &FrmMain::ShowNewJobTable);
    connect(controller_, &app::MainWindowController::runStarting, this, [this] {
        if (logPaneShown_) {
            // A run shows the job list.
            ToggleLogPane();
        }
    });
    connect(controller_, &app::MainWindowController::runStarted, this, &FrmMain::OnRunStarted);
    connect(controller_, &app::MainWindowController::scheduledJobStarted, this,
            &FrmMain::OnScheduledJobStarted);
    connect(controller_, &app::MainWindowController::resultApplied, this,
            &FrmMain::OnResultApplied);
    connect(controller_, &app::MainWindowController::runEnded, this, &FrmMain::OnRunEnded);
    // Queued: the exit comes once everything else has finished with the run's end.
    connect(controller_, &app::MainWindowController::exitDue, this, &FrmMain::ExitProgram,
            Qt::QueuedConnection);
    connect(controller_, &app::MainWindowController::schedulerPausedChanged, this,
            &FrmMain::ApplyCommandState);
    connect(controller_, &app::MainWindowController::jobWaitingForDisk, this,
            [this](const QString& name, const QString& folder) {
                notifier_->Show(app::NoticeForDiskWait(name, folder));
            });
    connect(controller_, &app::MainWindowController::diskWaitsChanged, this,
            &FrmMain::ShowLastRunMarks);
}

app::RunController& FrmMain::Runs() {
    return controller_->Runs();
}

JobTable& FrmMain::Jobs() {
    return controller_->Jobs();
}

const FilterSetTable& FrmMain::FilterSets() const {
    return controller_->FilterSets();
}

std::optional<JobId> FrmMain::JobOfRow(int row) const {
    const QTreeWidgetItem* item = jobList_->topLevelItem(row);
    if (item == nullptr) {
        return std::nullopt;
    }
    return static_cast<JobId>(item->data(0, kJobIdRole).toULongLong());
}

QTreeWidgetItem* FrmMain::RowOf(JobId job) const {
    for (int row = 0; row < jobList_->topLevelItemCount(); ++row) {
        if (JobOfRow(row) == job) {
            return jobList_->topLevelItem(row);
        }
    }
    return nullptr;
}

std::optional<JobId> FrmMain::SelectedJob() const {
    return JobOfRow(SelectedIndex());
}

void FrmMain::SchedulerTick() {
    controller_->SchedulerTick();
}

void FrmMain::MakeToolbarIcons() {
    stopIcon_ = PanelGlyphIcon(Glyph::Stop, palette());
    for (int number = 1; number <= kToolButtonCount; ++number) {
        const auto index = static_cast<std::size_t>(number - 1);
        toolIcons_[index] = PanelGlyphIcon(kToolButtons[index].Icon, palette());
    }
}

void FrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && toolButtons_[0] != nullptr) {
        MakeToolbarIcons();
        ApplyCommandState();
    }
}

void FrmMain::BuildToolbar() {
    MakeToolbarIcons();
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->setIconSize(QSize(32, 32));
    for (const app::Command command : app::kCommands) {
        const auto index = app::ToolbarIndex(command);
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QStringLiteral("btnTool%1").arg(app::ToolbarNumber(command)));
        button->setToolTip(QString::fromUtf8(ToolButtonOf(command).ToolTip));
        button->setAccessibleName(button->toolTip());
        button->setShortcut(ToolButtonShortcut(command));
        button->setIcon(toolIcons_[index]);
        button->setAutoRaise(true);
        button->setCheckable(command == app::Command::ToggleLogPane ||
                             command == app::Command::ToggleScheduler);
        button->setEnabled(false);
        toolbar->addWidget(button);
        toolButtons_[index] = button;
    }
    const auto onClick = [this](app::Command command, void (FrmMain::*slot)()) {
        QToolButton* button = toolButtons_[app::ToolbarIndex(command)];
        connect(button, &QToolButton::clicked, this, slot);
    };
    onClick(app::Command::RunAll, &FrmMain::RunAllJobs);
    onClick(app::Command::RunSelected, &FrmMain::RunSelectedJob);
    onClick(app::Command::RestoreSelected, &FrmMain::RestoreSelectedJob);
    connect(toolButtons_[app::ToolbarIndex(app::Command::EditJobs)], &QToolButton::clicked, this,
            [this] { OpenJobEditor(-1); });
    onClick(app::Command::EditFileTypes, &FrmMain::EditFileTypes);

    // Button 11 pops up the help menu below itself.
    helpMenu_ = new HelpMenu(services_.AppFolder, services_.ProgramFolder, services_.openUrl,
                             services_.messages, this);
    QToolButton* helpButton = toolButtons_[app::ToolbarIndex(app::Command::Help)];
    connect(helpButton, &QToolButton::clicked, this, [this, helpButton] {
        helpMenu_->exec(helpButton->mapToGlobal(QPoint(0, helpButton->height())));
    });

    onClick(app::Command::Exit, &FrmMain::ExitProgram);
    // The two checkable buttons follow their check mark, however it changes: a click, or
    // the "Toggle" action of a screen reader, which checks the button without a click.
    // When the window itself sets the mark to match its state, nothing is left to do.
    const auto onToggle = [this](app::Command toggle, bool (FrmMain::*shown)() const,
                                 void (FrmMain::*command)()) {
        QToolButton* button = toolButtons_[app::ToolbarIndex(toggle)];
        connect(button, &QToolButton::toggled, this, [this, shown, command](bool checked) {
            if (checked != (this->*shown)()) {
                (this->*command)();
            }
        });
    };
    onToggle(app::Command::ToggleLogPane, &FrmMain::LogPaneShown, &FrmMain::ToggleLogPane);
    onToggle(app::Command::ToggleScheduler, &FrmMain::SchedulerPaused, &FrmMain::ToggleScheduler);
    addToolBar(Qt::TopToolBarArea, toolbar);
}

void FrmMain::BuildLists() {
    auto* area = new QWidget(this);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(4, 2, 4, 2);

    logList_ = new QTreeWidget(area);
    logList_->setObjectName(QStringLiteral("lstLog"));
    SetUpList(logList_, kLogListColumns);
    logList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    logList_->hide();

    jobList_ = new QTreeWidget(area);
    jobList_->setObjectName(QStringLiteral("lstJob"));
    SetUpList(jobList_, kJobListColumns);
    jobList_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(jobList_, &QTreeWidget::itemSelectionChanged, this, &FrmMain::ApplyCommandState);

    // The lists' events, popup menus and views.
    jobList_->setAccessibleName(QStringLiteral("備份專案清單"));
    logList_->setAccessibleName(QStringLiteral("備份日誌清單"));
    jobListView_ =
        new JobListView(jobList_, services_.AppFolder, services_.messages, services_.openUrl, this);
    connect(jobListView_, &JobListView::selectionChanged, this, &FrmMain::jobSelectionChanged);
    connect(jobListView_, &JobListView::runSelectedRequested, this, &FrmMain::runSelectedRequested);
    connect(jobListView_, &JobListView::editRequested, this, &FrmMain::editJobRequested);
    // The view names a row; the job on it is looked up at the click.
    connect(jobListView_, &JobListView::previewRequested, this, [this](int row) {
        if (const std::optional<JobId> id = JobOfRow(row)) {
            OpenPreview(*id);
        }
    });
    connect(jobListView_, &JobListView::browseRequested, this, [this](int row) {
        if (const std::optional<JobId> id = JobOfRow(row)) {
            OpenBrowse(*id);
        }
    });
    jobListView_->SetEditorAvailable(true);
    connect(this, &FrmMain::editJobRequested, this, &FrmMain::OpenJobEditor);
    logListView_ = new LogListView(
        logList_, controller_->Session(),
        [this](const std::string& file, const RunSectionKey& run) { ShowRunLog(file, run); },
        [this] { return !logList_->isHidden(); });
    // A run writes its log and adds its row while it goes on: neither is removed under it.
    logListView_->SetRemovalRefused([this] { return RefusedWhileRunning(); });
    connect(logListView_, &LogListView::captionChanged, this, &FrmMain::setWindowTitle);
    // Rows of the log removed: the marks follow what the log still knows.
    connect(logListView_, &LogListView::captionChanged, this, &FrmMain::ShowLastRunMarks);
    connect(logListView_, &LogListView::clearedWhileShown, this, &FrmMain::logClearedWhileShown);
    // The toolbar follows the selection; a confirmed double click runs the job; clearing
    // every row while the log list shows goes back to the job list.
    connect(this, &FrmMain::jobSelectionChanged, this, &FrmMain::ApplyCommandState);
    connect(this, &FrmMain::runSelectedRequested, this, &FrmMain::RunSelectedFromList);
    connect(this, &FrmMain::logClearedWhileShown, this, [this] {
        if (logPaneShown_) {
            ToggleLogPane();
        }
    });

    // The log list, when shown, lies over the job list in the same place.
    layout->addWidget(jobList_, 0, 0);
    layout->addWidget(logList_, 0, 0);
    setCentralWidget(area);

    // The keyboard starts at the list (whichever shows), then Tab goes along the toolbar.
    QWidget::setTabOrder(jobList_, logList_);
    QWidget* previous = logList_;
    for (QToolButton* button : toolButtons_) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    jobList_->setFocus();
}

void FrmMain::BuildProgressPanel() {
    // Two lines above the status strip while a run goes on: the source side and the
    // destination side of the last item.
    progressPanel_ = new QWidget(centralWidget());
    progressPanel_->setObjectName(QStringLiteral("PicListLogs"));
    auto* layout = new QVBoxLayout(progressPanel_);
    layout->setContentsMargins(4, 2, 4, 2);
    sourceProgress_ = new QLabel(progressPanel_);
    sourceProgress_->setObjectName(QStringLiteral("LbBackup"));
    destinationProgress_ = new QLabel(progressPanel_);
    destinationProgress_->setObjectName(QStringLiteral("Label1"));
    for (QLabel* label : {sourceProgress_, destinationProgress_}) {
        // Paths are shown as they are, never as markup, and long ones do not widen the window.
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label);
    }
    sourceProgress_->setAccessibleName(QStringLiteral("來源進度"));
    destinationProgress_->setAccessibleName(QStringLiteral("目標進度"));
    progressPanel_->hide();
    static_cast<QGridLayout*>(centralWidget()->layout())->addWidget(progressPanel_, 1, 0);
}

void FrmMain::StartUp() {
    controller_->StartUp();
    optionsMenu_->ReadOptions();  // the ticks of the options menu
    logListView_->ShowRows();
    RemoveOldLogs();
    ShowLastRunMarks();

    statusStrip_->SetPanelText(StatusPanel::ComputerName, Text(ApiComputerName()));
    statusStrip_->SetPanelText(StatusPanel::UserName, Text(ApiUserName()));
    statusStrip_->SetPanelText(StatusPanel::JobStatus,
                               QString::fromUtf8(JobStatusText(jobList_->topLevelItemCount() > 0)));
    ApplyCommandState();
    RefreshClock();
    clockTimer_->start();
    OptR();
}

void FrmMain::RemoveOldLogs() {
    optionsMenu_->OfferLogCleanup(LogFolderBytes(services_.AppFolder), [this](const QString& text) {
        // Yes deletes logs: No is the default.
        return services_.messages->DiscardQuestion(this, text);
    });
    if (Options().Ticked(app::ProgramOption::AutoDeleteLogs)) {
        logListView_->RemoveLogsBefore(std::filesystem::file_time_type::clock::now() -
                                       std::chrono::days(Options().LogAgeDays()));
    }
}

void FrmMain::ShowAtStartUp() {
    if (!optionsMenu_->Rules().Ticked(app::ProgramOption::StartHidden)) {
        show();
    } else if (trayAvailable_) {
        setWindowState(windowState() | Qt::WindowMinimized);
        tray_->show();
    } else {
        // Without a notification area a hidden window could never come back.
        showMinimized();
    }
}

const app::OptionsMenuRules& FrmMain::Options() const {
    return optionsMenu_->Rules();
}

RestoreMode FrmMain::CurrentRestoreMode() const {
    return optionsMenu_->Rules().CurrentRestoreMode();
}

void FrmMain::FillJobList(int row) {
    jobList_->clear();
    QList<QTreeWidgetItem*> items;
    for (const JobRecord& job : Jobs().Jobs) {
        const auto cells = JobListCells(job);
        auto* item = new QTreeWidgetItem;
        item->setData(0, kJobIdRole, QVariant::fromValue<qulonglong>(job.Id));
        for (int column = 0; column < kJobListColumnCount; ++column) {
            const auto index = static_cast<std::size_t>(column);
            item->setText(column, Text(cells[index]));
            if (kJobListColumns[index].Centred) {
                item->setTextAlignment(column, Qt::AlignCenter);
            }
        }
        items.append(item);
    }
    jobList_->addTopLevelItems(items);
    if (items.isEmpty()) {
        return;
    }
    // The icons first: the first column's width takes them into account.
    ShowLastRunMarks();
    for (int column = 0; column < kJobListColumnCount; ++column) {
        jobList_->resizeColumnToContents(column);
    }
    if (row >= 1 && row <= items.size()) {
        jobList_->scrollToItem(items[row - 1]);
    }
}

void FrmMain::ShowLastRunMarks() {
    const QPalette& colours = jobList_->palette();
    const QIcon jobIcon = ListGlyphIcon(Glyph::Folder, colours);
    const QIcon warningIcon = ListGlyphIcon(Glyph::Warning, colours);
    const QIcon waitingIcon = ListGlyphIcon(Glyph::Disk, colours);
    const std::vector<LogRow>& runs = logListView_->Model().Rows();
    const JobSession& session = controller_->Session();
    for (int row = 0; row < jobList_->topLevelItemCount(); ++row) {
        const std::optional<JobId> id = JobOfRow(row);
        const std::optional<std::size_t> entry = id ? session.Find(*id) : std::nullopt;
        if (!entry) {
            continue;
        }
        QTreeWidgetItem* item = jobList_->topLevelItem(row);
        const auto mark = app::LastRunMarkFor(runs, session.Jobs().Jobs[*entry].Name);
        QString tip = mark ? mark->ToolTip() : QString();
        QIcon icon = mark ? warningIcon : jobIcon;
        // Waiting for its disk says more about the job now than how its last run went.
        if (const std::string* disk = controller_->AwaitedDiskOf(*id)) {
            tip = QString::fromUtf8(kWaitingForDiskLabel) +
                  QFile::decodeName(QByteArray::fromStdString(*disk));
            icon = waitingIcon;
        }
        item->setIcon(ColumnOf(JobColumn::Name), icon);
        for (int column = 0; column < kJobListColumnCount; ++column) {
            item->setToolTip(column, tip);
        }
        item->setData(ColumnOf(JobColumn::Name), Qt::AccessibleDescriptionRole, tip);
    }
}

int FrmMain::LogRowCount() const {
    return logListView_->RowCount();
}

void FrmMain::Save() {
    controller_->SaveSession();
}

void FrmMain::ExitProgram() {
    if (!controller_->RequestExit()) {
        ShowStopping();
        return;
    }
    PrepareExit();
    if (services_.quit) {
        services_.quit();
    }
}

void FrmMain::ShowStopping() {
    statusStrip_->SetPanelText(StatusPanel::JobStatus, QString::fromUtf8(kStoppingText));
}

void FrmMain::SaveForSessionEnd() {
    if (Runs().Running()) {
        Runs().RequestStop();
        ShowStopping();
        QEventLoop loop;
        QTimer::singleShot(kSessionEndWait, &loop, &QEventLoop::quit);
        connect(controller_, &app::MainWindowController::runEnded, &loop, &QEventLoop::quit);
        // Only the window thread delivers the run's end, so it cannot have come before.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    optionsMenu_->StoreOptions();
    Save();
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::Quit && !controller_->Exiting()) {
        if (!controller_->RequestExit()) {
            // From the tray or the session: the quit comes again once the run has ended.
            ShowStopping();
            return true;
        }
        PrepareExit();
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmMain::PrepareExit() {
    optionsMenu_->StoreOptions();
    Save();
    tray_->hide();
}

void FrmMain::OptR() {
    TrimWorkingSet();
}

void FrmMain::RefreshClock() {
    statusStrip_->SetPanelText(StatusPanel::Clock, Text(LongDateTimeText(services_.clock->Now())));
    // The tray's tip follows a run's progress once a second, not at every progress read.
    RefreshTray();
}

void FrmMain::RefreshTray() {
    if (trayIcon_ == nullptr) {
        return;  // the toolbar's state is applied once before the tray is made
    }
    app::TrayFacts facts;
    facts.Progress = Runs().Progress().Read();
    facts.Progress.Running = Runs().Running();
    facts.SchedulerPaused = controller_->SchedulerPaused();
    facts.Jobs = &Jobs();
    facts.Now = services_.clock->Now();
    trayIcon_->Show(facts, Commands());
}

void FrmMain::RestoreFromTray() {
    showNormal();
    raise();
    activateWindow();
    tray_->hide();
}

void FrmMain::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    // A right click shows the icon's menu, which offers to bring the window back. A left
    // click brings it back once the icon's own mouse event has returned: removing the icon
    // deletes the X11 window that is still handling that event.
    if (reason == QSystemTrayIcon::Trigger) {
        QTimer::singleShot(0, this, &FrmMain::RestoreFromTray);
    }
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (controller_->Exiting()) {
        // The exit command's own close, as the application quits.
        event->accept();
        return;
    }
    // Closing never ends the program: only the exit command does.
    event->ignore();
    if (trayAvailable_) {
        hide();
        tray_->show();
    } else {
        // Without a notification area a hidden window could never come back.
        showMinimized();
    }
}

}  // namespace tessivar::ui

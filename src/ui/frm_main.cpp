#include "ui/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/completion_sound.h"
#include "app/program_title.h"
#include "app/run_controller.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/date_text.h"
#include "platform/memory_trim.h"
#include "platform/system_info.h"
#include "ui/main_window_texts.h"
#include "ui/past_due_prompt.h"
#include "ui/status_strip.h"

namespace tessivar::ui {

namespace {

constexpr QSize kStartSize(980, 560);
constexpr QSize kListIconSize(24, 24);
constexpr int kSchedulerInterval = 1000;
constexpr int kClockInterval = 1000;
// The window reads a run's progress about 30 times a second.
constexpr int kProgressInterval = 33;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A message of the core in a box with the error icon; nothing when it is empty.
void ShowError(app::MessageService& messages, QWidget* parent, const std::string& utf8) {
    if (utf8.empty()) {
        return;
    }
    QString message = Text(utf8);
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messages.Error(parent, message);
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
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));

    runs_ = new app::RunController(services_.AppFolder, *services_.clock, this);
    connect(runs_, &app::RunController::JobStarted, this, &FrmMain::OnJobStarted);
    connect(runs_, &app::RunController::JobFinished, this, &FrmMain::OnJobFinished);
    connect(runs_, &app::RunController::RunFinished, this, &FrmMain::OnRunFinished);
    if (!services_.playSound) {
        sound_ = std::make_unique<app::CompletionSound>(
            QFile::decodeName(QByteArray::fromStdString(services_.AppFolder)) +
            QStringLiteral("/Ok.Wav"));
    }

    BuildToolbar();
    BuildLists();
    statusStrip_ = new StatusStrip(this);
    setStatusBar(statusStrip_);
    BuildProgressPanel();
    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("timProgress"));
    progressTimer_->setInterval(kProgressInterval);
    connect(progressTimer_, &QTimer::timeout, this, &FrmMain::ShowProgress);

    timJob_ = new QTimer(this);
    timJob_->setObjectName(QStringLiteral("timJob"));
    connect(timJob_, &QTimer::timeout, this, &FrmMain::SchedulerTick);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kClockInterval);
    connect(timer1_, &QTimer::timeout, this, &FrmMain::RefreshClock);

    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName(QStringLiteral("frmSysTray"));
    tray_->setToolTip(QString::fromUtf8(app::kProgramTitle));
    connect(tray_, &QSystemTrayIcon::activated, this, &FrmMain::OnTrayActivated);
    auto* trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("mnuTray"));
    QAction* showAction = trayMenu->addAction(QStringLiteral("開啟 Tessivar"));
    connect(showAction, &QAction::triggered, this, &FrmMain::RestoreFromTray);
    QAction* exitAction =
        trayMenu->addAction(QString::fromUtf8(kToolButtons[kExitButton - 1].ToolTip));
    exitAction->setObjectName(QStringLiteral("mnuTrayExit"));
    connect(exitAction, &QAction::triggered, this, &FrmMain::ExitProgram);
    tray_->setContextMenu(trayMenu);
    // The session's end saves like the exit command.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Save(); });

    resize(kStartSize);
    setMinimumSize(kStartSize);
}

FrmMain::~FrmMain() = default;

void FrmMain::BuildToolbar() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->setIconSize(QSize(32, 32));
    for (int number = 1; number <= kToolButtonCount; ++number) {
        const ToolButtonDef& def = kToolButtons[static_cast<std::size_t>(number - 1)];
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QStringLiteral("btnTool%1").arg(number));
        button->setToolTip(QString::fromUtf8(def.ToolTip));
        button->setIcon(style()->standardIcon(def.Icon));
        button->setAccessibleName(button->toolTip());
        button->setAutoRaise(true);
        button->setCheckable(number == app::kToggleLogPane || number == app::kToggleScheduler);
        button->setEnabled(false);
        toolbar->addWidget(button);
        toolButtons_[static_cast<std::size_t>(number - 1)] = button;
    }
    const auto onClick = [this](int number, void (FrmMain::*command)()) {
        QToolButton* button = toolButtons_[static_cast<std::size_t>(number - 1)];
        connect(button, &QToolButton::clicked, this, command);
    };
    onClick(app::kRunAll, &FrmMain::RunAllJobs);
    onClick(app::kRunSelected, &FrmMain::RunSelectedJob);
    onClick(app::kRestoreSelected, &FrmMain::RestoreSelectedJob);
    onClick(app::kExit, &FrmMain::ExitProgram);
    // The two checkable buttons follow their check mark, however it changes: a click, or
    // the "Toggle" action of a screen reader, which checks the button without a click.
    // When the window itself sets the mark to match its state, nothing is left to do.
    const auto onToggle = [this](int number, bool (FrmMain::*shown)() const,
                                 void (FrmMain::*command)()) {
        QToolButton* button = toolButtons_[static_cast<std::size_t>(number - 1)];
        connect(button, &QToolButton::toggled, this, [this, shown, command](bool checked) {
            if (checked != (this->*shown)()) {
                (this->*command)();
            }
        });
    };
    onToggle(app::kToggleLogPane, &FrmMain::LogPaneShown, &FrmMain::ToggleLogPane);
    onToggle(app::kToggleScheduler, &FrmMain::SchedulerPaused, &FrmMain::ToggleScheduler);
    addToolBar(Qt::TopToolBarArea, toolbar);
}

void FrmMain::BuildLists() {
    auto* area = new QWidget(this);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(4, 2, 4, 2);

    lstLog_ = new QTreeWidget(area);
    lstLog_->setObjectName(QStringLiteral("lstLog"));
    SetUpList(lstLog_, kLogListColumns);
    lstLog_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstLog_->hide();

    lstJob_ = new QTreeWidget(area);
    lstJob_->setObjectName(QStringLiteral("lstJob"));
    SetUpList(lstJob_, kJobListColumns);
    lstJob_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lstJob_, &QTreeWidget::itemSelectionChanged, this, &FrmMain::ApplyCommandState);

    // The log list, when shown, lies over the job list in the same place.
    layout->addWidget(lstJob_, 0, 0);
    layout->addWidget(lstLog_, 0, 0);
    setCentralWidget(area);
}

void FrmMain::BuildProgressPanel() {
    // Two lines above the status strip while a run goes on: the source side and the
    // destination side of the last item.
    picListLogs_ = new QWidget(centralWidget());
    picListLogs_->setObjectName(QStringLiteral("PicListLogs"));
    auto* layout = new QVBoxLayout(picListLogs_);
    layout->setContentsMargins(4, 2, 4, 2);
    lbBackup_ = new QLabel(picListLogs_);
    lbBackup_->setObjectName(QStringLiteral("LbBackup"));
    label1_ = new QLabel(picListLogs_);
    label1_->setObjectName(QStringLiteral("Label1"));
    for (QLabel* label : {lbBackup_, label1_}) {
        // Paths are shown as they are, never as markup, and long ones do not widen the window.
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label);
    }
    lbBackup_->setAccessibleName(QStringLiteral("來源進度"));
    label1_->setAccessibleName(QStringLiteral("目標進度"));
    picListLogs_->hide();
    static_cast<QGridLayout*>(centralWidget()->layout())->addWidget(picListLogs_, 1, 0);
}

void FrmMain::StartUp() {
    PastDuePrompt prompt(this, services_.promptTick);
    const JobFileLoadResult loaded = LoadJobFile(jobs_, services_.AppFolder, *services_.clock);
    if (!loaded.ErrorMessage.empty()) {
        QString message = Text(loaded.ErrorMessage);
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        services_.messages->Error(this, message);
    }
    ShowError(*services_.messages, this, loaded.RefusedMessage);
    if (AskMissedRuns(jobs_, loaded.MissedRuns, prompt)) {
        ShowError(*services_.messages, this, SaveJobFile(jobs_, services_.AppFolder).Message);
    }
    if (loaded.Loaded) {
        FillJobList(1);
    }
    EnableScheduler(true);
    LoadFilterSets(filterSets_, services_.AppFolder);

    statusStrip_->SetPanelText(2, Text(ApiComputerName()));
    statusStrip_->SetPanelText(3, Text(ApiUserName()));
    statusStrip_->SetPanelText(1,
                               QString::fromUtf8(JobStatusText(lstJob_->topLevelItemCount() > 0)));
    LoadLog(logs_, services_.AppFolder);
    const std::vector<LogRow> rows = std::move(logs_.Rows);
    logs_.Rows.clear();
    for (const LogRow& row : rows) {
        AddLogRow(row);
    }
    ApplyCommandState();
    RefreshClock();
    timer1_->start();
    OptR();
}

void FrmMain::FillJobList(int row) {
    lstJob_->clear();
    const QIcon jobIcon = style()->standardIcon(QStyle::SP_DirIcon);
    QList<QTreeWidgetItem*> items;
    for (const JobRecord& job : jobs_.Jobs) {
        const auto cells = JobListCells(job);
        auto* item = new QTreeWidgetItem;
        for (int column = 0; column < kJobListColumnCount; ++column) {
            const auto index = static_cast<std::size_t>(column);
            item->setText(column, Text(cells[index]));
            if (kJobListColumns[index].Centred) {
                item->setTextAlignment(column, Qt::AlignCenter);
            }
        }
        item->setIcon(0, jobIcon);
        items.append(item);
    }
    lstJob_->addTopLevelItems(items);
    if (items.isEmpty()) {
        return;
    }
    for (int column = 0; column < kJobListColumnCount; ++column) {
        lstJob_->resizeColumnToContents(column);
    }
    if (row >= 1 && row <= items.size()) {
        lstJob_->scrollToItem(items[row - 1]);
    }
}

void FrmMain::EnableScheduler(bool on) {
    if (on) {
        timJob_->setInterval(kSchedulerInterval);
        timJob_->start();
    } else {
        timJob_->stop();
    }
}

void FrmMain::Save() {
    ShowError(*services_.messages, this, SaveJobFile(jobs_, services_.AppFolder).Message);
    SaveLog(logs_, services_.AppFolder);
}

void FrmMain::ExitProgram() {
    if (runs_->Running()) {
        // From the tray or the session's end: the run stops, and its results are kept.
        runs_->RequestStop();
        runs_->Wait();
        QCoreApplication::sendPostedEvents(runs_);
    }
    exiting_ = true;
    Save();
    tray_->hide();
    if (services_.quit) {
        services_.quit();
    }
}

void FrmMain::OptR() {
    TrimWorkingSet();
}

void FrmMain::RefreshClock() {
    statusStrip_->SetPanelText(4, Text(LongDateTimeText(services_.clock->Now())));
}

void FrmMain::RestoreFromTray() {
    showNormal();
    raise();
    activateWindow();
    tray_->hide();
}

void FrmMain::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
        RestoreFromTray();
    }
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (exiting_) {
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

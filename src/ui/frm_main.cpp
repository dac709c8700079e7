#include "ui/frm_main.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <utility>

#include "app/command_state.h"
#include "app/options_menu_rules.h"
#include "app/program_title.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/date_text.h"
#include "platform/memory_trim.h"
#include "platform/system_info.h"
#include "ui/job_file_commands.h"
#include "ui/main_window_texts.h"
#include "ui/options_menu.h"
#include "ui/past_due_prompt.h"
#include "ui/status_strip.h"

namespace tessivar::ui {

namespace {

constexpr QSize kStartSize(980, 560);
constexpr QSize kListIconSize(24, 24);
constexpr int kSchedulerInterval = 1000;
constexpr int kClockInterval = 1000;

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
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));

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
                        this);
    QToolButton* optionsButton = toolButtons_[app::kOptions - 1];
    optionsButton->setEnabled(true);
    connect(optionsButton, &QToolButton::clicked, optionsMenu_,
            [this, optionsButton] { optionsMenu_->PopUpBelow(optionsButton); });
    // Buttons 9 and 10: export and import of the job file.
    jobFileCommands_ = new JobFileCommands(*this, services_);
    toolButtons_[app::kExport - 1]->setEnabled(true);
    toolButtons_[app::kImport - 1]->setEnabled(true);
    connect(toolButtons_[app::kExport - 1], &QToolButton::clicked, jobFileCommands_,
            &JobFileCommands::Export);
    connect(toolButtons_[app::kImport - 1], &QToolButton::clicked, jobFileCommands_,
            &JobFileCommands::Import);

    statusStrip_ = new StatusStrip(this);
    setStatusBar(statusStrip_);

    timJob_ = new QTimer(this);
    timJob_->setObjectName(QStringLiteral("timJob"));
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kClockInterval);
    connect(timer1_, &QTimer::timeout, this, &FrmMain::RefreshClock);

    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName(QStringLiteral("frmSysTray"));
    tray_->setToolTip(QString::fromUtf8(app::kProgramTitle));
    connect(tray_, &QSystemTrayIcon::activated, this, &FrmMain::OnTrayActivated);

    resize(kStartSize);
    setMinimumSize(kStartSize);
}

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
        button->setAutoRaise(true);
        button->setEnabled(number == kExitButton);
        toolbar->addWidget(button);
        toolButtons_[static_cast<std::size_t>(number - 1)] = button;
    }
    connect(toolButtons_[kExitButton - 1], &QToolButton::clicked, this, &FrmMain::ExitProgram);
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

    // The log list, when shown, lies over the job list in the same place.
    layout->addWidget(lstJob_, 0, 0);
    layout->addWidget(lstLog_, 0, 0);
    setCentralWidget(area);
}

void FrmMain::StartUp() {
    PastDuePrompt prompt(this, services_.promptTick);
    const JobFileLoadResult loaded =
        LoadJobFile(jobs_, services_.AppFolder, *services_.clock, prompt);
    if (!loaded.ErrorMessage.empty()) {
        QString message = Text(loaded.ErrorMessage);
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        services_.messages->Error(this, message);
    }
    if (loaded.Loaded) {
        FillJobList(1);
    }
    EnableScheduler(true);
    LoadFilterSets(filterSets_, services_.AppFolder);
    optionsMenu_->ReadOptions();  // the ticks of the options menu

    statusStrip_->SetPanelText(2, Text(ApiComputerName()));
    statusStrip_->SetPanelText(3, Text(ApiUserName()));
    statusStrip_->SetPanelText(1,
                               QString::fromUtf8(JobStatusText(lstJob_->topLevelItemCount() > 0)));
    RefreshClock();
    timer1_->start();
    OptR();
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

void FrmMain::ExitProgram() {
    optionsMenu_->StoreOptions();
    SaveJobFile(jobs_, services_.AppFolder);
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
    // Closing never ends the program: only the exit button does.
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

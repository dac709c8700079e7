#include "ui/frm_main.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <utility>

#include "app/program_title.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/date_text.h"
#include "platform/memory_trim.h"
#include "platform/system_info.h"
#include "ui/app_icon.h"
#include "ui/help_menu.h"
#include "ui/job_list_view.h"
#include "ui/log_list_view.h"
#include "ui/main_window_texts.h"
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
    setWindowIcon(AppIcon());

    BuildToolbar();
    BuildLists();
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
        button->setAccessibleName(button->toolTip());
        button->setIcon(style()->standardIcon(def.Icon));
        button->setAutoRaise(true);
        button->setEnabled(number == kExitButton || number == kHelpButton);
        toolbar->addWidget(button);
        toolButtons_[static_cast<std::size_t>(number - 1)] = button;
    }
    connect(toolButtons_[kExitButton - 1], &QToolButton::clicked, this, &FrmMain::ExitProgram);

    // Button 11 pops up the help menu below itself.
    helpMenu_ = new HelpMenu(services_.AppFolder, services_.openUrl, services_.messages, this);
    QToolButton* helpButton = toolButtons_[kHelpButton - 1];
    connect(helpButton, &QToolButton::clicked, this, [this, helpButton] {
        helpMenu_->exec(helpButton->mapToGlobal(QPoint(0, helpButton->height())));
    });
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

    // The lists' events, popup menus and views.
    lstJob_->setAccessibleName(QStringLiteral("備份專案清單"));
    lstLog_->setAccessibleName(QStringLiteral("備份日誌清單"));
    jobListView_ =
        new JobListView(lstJob_, services_.AppFolder, services_.messages, services_.openUrl, this);
    connect(jobListView_, &JobListView::selectionChanged, this, &FrmMain::jobSelectionChanged);
    connect(jobListView_, &JobListView::runSelectedRequested, this, &FrmMain::runSelectedRequested);
    connect(jobListView_, &JobListView::editRequested, this, &FrmMain::editJobRequested);
    logListView_ = new LogListView(lstLog_, services_.AppFolder, services_.openUrl,
                                   [this] { return !lstLog_->isHidden(); });
    connect(logListView_, &LogListView::captionChanged, this, &FrmMain::setWindowTitle);
    connect(logListView_, &LogListView::clearedWhileShown, this, &FrmMain::logClearedWhileShown);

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
    logListView_->Load();
    LoadFilterSets(filterSets_, services_.AppFolder);

    statusStrip_->SetPanelText(2, Text(ApiComputerName()));
    statusStrip_->SetPanelText(3, Text(ApiUserName()));
    statusStrip_->SetPanelText(1,
                               QString::fromUtf8(JobStatusText(lstJob_->topLevelItemCount() > 0)));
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

void FrmMain::AddLogRow(const LogRow& row) {
    logListView_->AddRow(row);
}

int FrmMain::LogRowCount() const {
    return logListView_->RowCount();
}

void FrmMain::SaveLog() {
    logListView_->Save();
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
    SaveJobFile(jobs_, services_.AppFolder);
    SaveLog();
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

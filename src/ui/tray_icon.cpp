#include "ui/tray_icon.h"

#include <QMenu>
#include <QWidget>

#include "app/main_window/program_title.h"

namespace tessivar::ui {

namespace {

QAction* AddItem(QMenu* menu, const char* text, const char* name) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

TrayIcon::TrayIcon(const QIcon& icon, QWidget* window) : QObject(window) {
    tray_ = new QSystemTrayIcon(icon, window);
    tray_->setObjectName(QStringLiteral("frmSysTray"));
    tray_->setToolTip(QString::fromUtf8(app::kProgramTitle));
    // The menu belongs to the window, so that it is found, and goes, with it.
    menu_ = new QMenu(window);
    menu_->setObjectName(QStringLiteral("mnuTray"));
    QAction* open = AddItem(menu_, app::kTrayOpen, "mnuTrayOpen");
    runAll_ = AddItem(menu_, app::kTrayRunAll, "mnuTrayRunAll");
    pause_ = AddItem(menu_, app::kTrayPause, "mnuTrayPause");
    menu_->addSeparator();
    QAction* exit = AddItem(menu_, app::kTrayExit, "mnuTrayExit");
    connect(open, &QAction::triggered, this, &TrayIcon::openRequested);
    connect(runAll_, &QAction::triggered, this, &TrayIcon::runAllRequested);
    connect(pause_, &QAction::triggered, this, &TrayIcon::pauseRequested);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitRequested);
    tray_->setContextMenu(menu_);
}

void TrayIcon::Show(const app::TrayFacts& facts, const app::CommandState& commands) {
    // Each change of the tip goes over the session bus to the desktop's tray: only real ones.
    const QString tip = app::TrayToolTip(facts);
    if (tray_->toolTip() != tip) {
        tray_->setToolTip(tip);
    }
    const app::TrayMenuState menu = app::TrayMenuFor(commands);
    runAll_->setEnabled(menu.RunAllEnabled);
    pause_->setText(menu.PauseText);
    pause_->setEnabled(menu.PauseEnabled);
}

}  // namespace tessivar::ui

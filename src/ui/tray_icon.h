// The tray icon frmSysTray and its menu mnuTray. The texts and the menu's state come from
// the plain rules of app/tray_status.h; this class only shows them and passes the choices on.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include "app/main_window/tray_status.h"

class QAction;
class QMenu;
class QWidget;

namespace tessivar::ui {

class TrayIcon final : public QObject {
    Q_OBJECT

public:
    TrayIcon(const QIcon& icon, QWidget* window);

    QSystemTrayIcon* Icon() const { return tray_; }
    void Show(const app::TrayFacts& facts, const app::CommandState& commands);

signals:
    void openRequested();
    void runAllRequested();
    void pauseRequested();
    void exitRequested();

private:
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* runAll_ = nullptr;
    QAction* pause_ = nullptr;
};

}  // namespace tessivar::ui

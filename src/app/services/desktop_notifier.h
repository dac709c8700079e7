// Run notices on this desktop: a balloon of the tray icon where a tray shows it, else the
// desktop's notification service (org.freedesktop.Notifications on the session bus), else
// nothing. Activating the balloon or the notification opens the run's log.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <string>

#include "app/runs/run_notice.h"

class QSystemTrayIcon;

namespace tessivar::app {

class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    // tray: the program's tray icon; its balloons are used while it is visible. bus: where
    // the notification service is asked (tests hand in a private bus).
    DesktopNotifier(QSystemTrayIcon* tray, QDBusConnection bus, QObject* parent = nullptr);

    void Show(const RunNotice& notice) override;

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void ShowThroughService(const RunNotice& notice);

    QSystemTrayIcon* tray_;
    QDBusConnection bus_;
    // The tray shows one balloon at a time: the last one's log.
    std::string trayLogFile_;
    // The service's notifications still open, by their id.
    std::map<uint, std::string> serviceLogFiles_;
};

}  // namespace tessivar::app

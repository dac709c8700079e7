/*
 * Shows a run notice as a tray balloon when the tray icon is visible and supports messages, and
 * otherwise as a desktop notification over the session bus. Both paths remember the notice's log
 * file: the tray keeps only the last one, while the service path keeps one file per notification
 * id until that notification closes. A click on either calls Activate with that file.
 */
#include "app/services/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <utility>

namespace tessivar::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification itself invokes.
const QString kDefaultAction = QStringLiteral("default");
constexpr int kBalloonMilliseconds = 15000;

}  // namespace

DesktopNotifier::DesktopNotifier(QSystemTrayIcon* tray, QDBusConnection bus, QObject* parent)
    : QObject(parent), tray_(tray), bus_(std::move(bus)) {
    if (tray_ != nullptr) {
        // A balloon click does nothing once the remembered log file is empty.
        connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] {
            if (!trayLogFile_.empty()) {
                Activate(trayLogFile_);
            }
        });
    }
    if (bus_.isConnected()) {
        // These signals arrive for every notification on the bus; the id lookup later keeps only
        // this notifier's own notifications.
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(OnActionInvoked(uint, QString)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(OnNotificationClosed(uint, uint)));
    }
}

void DesktopNotifier::Show(const RunNotice& notice) {
    // A tray that is hidden or cannot show messages falls through to the notification service.
    if (tray_ != nullptr && tray_->isVisible() && QSystemTrayIcon::supportsMessages()) {
        trayLogFile_ = notice.LogFile;
        tray_->showMessage(notice.Title, notice.Text, QSystemTrayIcon::Warning,
                           kBalloonMilliseconds);
        return;
    }
    ShowThroughService(notice);
}

void DesktopNotifier::ShowThroughService(const RunNotice& notice) {
    if (!bus_.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillmere"));
    // The arguments of Notify in the specification's order: application name, replaced id 0 (a new
    // notification), icon, summary, body, actions as key and label pairs, hints, and timeout -1
    // (the server's default).
    call << QStringLiteral("Tessivar") << uint{0} << QStringLiteral("quillmere") << notice.Title
         << notice.Text << QStringList{kDefaultAction, QStringLiteral("開啟備份日誌")} << hints
         << int{-1};
    // Asynchronous: a slow or missing service never holds the window up. Without one the
    // call fails and nothing is shown.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, logFile = notice.LogFile](QDBusPendingCallWatcher* finished) {
                // The reply carries the id the server gave the new notification.
                const QDBusPendingReply<uint> reply = *finished;
                if (!reply.isError()) {
                    // A failed call stores nothing. An action that arrives before this reply finds
                    // no entry and is ignored.
                    serviceLogFiles_[reply.value()] = logFile;
                }
                finished->deleteLater();
            });
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    const auto found = serviceLogFiles_.find(id);
    // Only the default action, a click on the notification itself, opens the log.
    if (found != serviceLogFiles_.end() && action == kDefaultAction) {
        Activate(found->second);
    }
}

void DesktopNotifier::OnNotificationClosed(uint id, uint /*reason*/) {
    // Erasing an id that is not stored does nothing.
    serviceLogFiles_.erase(id);
}

}  // namespace tessivar::app

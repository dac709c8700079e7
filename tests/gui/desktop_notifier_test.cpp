// The desktop's notification service as the program speaks to it: a private bus with a
// stand-in service that records what it is asked and answers as a desktop would.
#include "app/services/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QVariantMap>
#include <vector>

namespace tessivar::app {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

class StandInNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString Summary;
        QString Body;
        QStringList Actions;
    };
    std::vector<Call> calls;

public Q_SLOTS:
    uint Notify(const QString& /*app*/, uint /*replaces*/, const QString& /*icon*/,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& /*hints*/, int /*timeout*/) {
        calls.push_back({summary, body, actions});
        return static_cast<uint>(calls.size());
    }
};

class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")});
        ASSERT_TRUE(bus_.waitForReadyRead(10000));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        service_ = QDBusConnection::connectToBus(address_, QStringLiteral("stand-in"));
        ASSERT_TRUE(service_.isConnected());
        ASSERT_TRUE(service_.registerObject(kPath, &standIn_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service_.registerService(kInterface));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        bus_.kill();
        bus_.waitForFinished();
    }
    // True once every call the notifier made has had its answer (or its error) back.
    static bool AllAnswered(const DesktopNotifier& notifier) {
        return QTest::qWaitFor(
            [&notifier] { return notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty(); },
            10000);
    }
    QDBusConnection ProgramBus() const {
        return QDBusConnection::connectToBus(address_, QStringLiteral("program"));
    }
    // What the desktop sends when the user clicks a notification or it goes away.
    void Send(const char* signal, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createSignal(kPath, kInterface, QString::fromLatin1(signal));
        message.setArguments(arguments);
        ASSERT_TRUE(service_.send(message));
    }

    QProcess bus_;
    QString address_;
    QDBusConnection service_{QString()};
    StandInNotificationService standIn_;
};

TEST_F(DesktopNotifierTest, TheServiceShowsTheNoticeAndItsClickOpensThatRunsLog) {
    DesktopNotifier notifier(nullptr, ProgramBus());
    std::vector<std::string> opened;
    notifier.SetActivated([&opened](const std::string& logFile) { opened.push_back(logFile); });

    notifier.Show({QStringLiteral("標題"), QStringLiteral("內容"), "/app/Log/first.Txt"});
    notifier.Show({QStringLiteral("標題"), QStringLiteral("其次"), "/app/Log/second.Txt"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return standIn_.calls.size() == 2; }, 5000));
    EXPECT_EQ(standIn_.calls[0].Summary, QStringLiteral("標題"));
    EXPECT_EQ(standIn_.calls[0].Body, QStringLiteral("內容"));
    EXPECT_TRUE(standIn_.calls[0].Actions.contains(QStringLiteral("default")));
    // The program has taken in the ids the service answered with.
    ASSERT_TRUE(AllAnswered(notifier));

    Send("ActionInvoked", {uint{2}, QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return opened.size() == 1; }, 5000));
    EXPECT_EQ(opened[0], "/app/Log/second.Txt");

    // A notification that has gone away, and one of another program, open nothing.
    Send("NotificationClosed", {uint{1}, uint{2}});
    Send("ActionInvoked", {uint{1}, QStringLiteral("default")});
    Send("ActionInvoked", {uint{7}, QStringLiteral("default")});
    // Signals arrive in order: once a last click on the open one is seen, those before it
    // have been handled.
    Send("ActionInvoked", {uint{2}, QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return opened.size() >= 2; }, 5000));
    EXPECT_EQ(opened, (std::vector<std::string>{"/app/Log/second.Txt", "/app/Log/second.Txt"}));
}

// Where the tray shows the icon, its balloon carries the notice instead of the service.
TEST_F(DesktopNotifierTest, AVisibleTrayIconShowsTheBalloonAndItsClickOpensTheLog) {
    QSystemTrayIcon tray;
    tray.show();
    if (!tray.isVisible() || !QSystemTrayIcon::supportsMessages()) {
        GTEST_SKIP() << "this platform shows no tray balloons";
    }
    DesktopNotifier notifier(&tray, ProgramBus());
    std::vector<std::string> opened;
    notifier.SetActivated([&opened](const std::string& logFile) { opened.push_back(logFile); });
    notifier.Show({QStringLiteral("標題"), QStringLiteral("內容"), "/app/Log/first.Txt"});
    notifier.Show({QStringLiteral("標題"), QStringLiteral("其次"), "/app/Log/second.Txt"});
    emit tray.messageClicked();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "/app/Log/second.Txt");
    // No call to the service was even made.
    EXPECT_TRUE(notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty());
    EXPECT_TRUE(standIn_.calls.empty());
}

TEST_F(DesktopNotifierTest, WithoutAServiceNothingIsShownAndNothingWaits) {
    service_.unregisterService(kInterface);
    DesktopNotifier notifier(nullptr, ProgramBus());
    notifier.Show({QStringLiteral("標題"), QStringLiteral("內容"), "/app/Log/first.Txt"});
    // The bus answered the call with an error, and nobody was asked.
    EXPECT_TRUE(AllAnswered(notifier));
    EXPECT_TRUE(standIn_.calls.empty());
}

}  // namespace
}  // namespace tessivar::app

#include "desktop_notifier_test.moc"

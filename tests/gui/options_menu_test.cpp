/*
 * Drives the main window's options menu through the shared window fixture, checking which choices
 * are stored only when the window ends and which take effect at once. The fixture starts the
 * window hidden and gives it its own settings file in dir_. It also points the configuration home
 * at a folder under dir_, so autostart entries are written there. Arrange wires tray availability
 * and the executable path into the services. Tests then trigger menu actions and read back three
 * things: the ticks, the settings file and the autostart entry file.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/options/autostart_entry.h"
#include "app/services/app_services.h"
#include "support/scoped_environment.h"
#include "ui/frm_main.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using Ticks = std::array<bool, 3>;  // sound, autostart, start hidden

// The shared window, started hidden, with a settings file and a configuration folder of
// its own.
class OptionsMenuTest : public WindowFixture {
protected:
    // The constructor passes this path on as settingsFile_, so the window reads and writes this
    // file and Ini sees what it stored.
    QString IniFile() const { return dir_.filePath(QStringLiteral("Morvane.ini")); }
    QString EntryFile() const {
        // This path lies under the folder that configHome_ sets as XDG_CONFIG_HOME, which is where
        // the autostart item writes its entry, as the autostart test confirms.
        return dir_.filePath(QStringLiteral("config/autostart/quillmere.desktop"));
    }
    void WriteIni(const QByteArray& text) const {
        QFile file(IniFile());
        // ASSERT_TRUE inside a void helper returns only from WriteIni, so a failed open skips the
        // write but the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray Ini() const {
        QFile file(IniFile());
        // A missing file reads as an empty array, so Ini().isEmpty() means nothing has been stored
        // yet.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    OptionsMenuTest() {
        // With showOnStart_ off, only ShowAtStartUp decides how the window first appears, which
        // the start-hidden test relies on.
        showOnStart_ = false;
        settingsFile_ = IniFile();
    }
    void Arrange(app::AppServices& services) override {
        // The lambda reads trayAvailable_ each time it is called, so a case can change the field
        // between starts.
        services.trayAvailable = [this] { return trayAvailable_; };
        services.executablePath = QStringLiteral("/opt/tessivar/quillmere");
    }

    QAction* Item(const char* name) const { return Find<QAction>(QString::fromLatin1(name)); }
    // The order matches the Ticks alias: sound, autostart, start hidden.
    Ticks OptionTicks() const {
        return {Item("mnuSound")->isChecked(), Item("mnuQuillmere")->isChecked(),
                Item("mnuStartMin")->isChecked()};
    }
    std::array<bool, 3> RestoreTicks() const {
        return {Item("mnuResAll0")->isChecked(), Item("mnuResAll1")->isChecked(),
                Item("mnuResAll2")->isChecked()};
    }

    // dir_ belongs to the base fixture and is built before this member, so the path exists when
    // the environment variable is set.
    testing::ScopedEnvironment configHome_{"XDG_CONFIG_HOME",
                                           dir_.filePath(QStringLiteral("config")).toStdString()};
    // Off by default, so every test except the start-hidden one runs without a tray.
    bool trayAvailable_ = false;
};

TEST_F(OptionsMenuTest, ButtonEightPopsUpTheOptionsInTheirOrder) {
    Start();
    auto* button = Find<QToolButton>(QStringLiteral("btnTool8"));
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    auto* menu = Find<QMenu>(QStringLiteral("mnuOptions"));
    // The popup may appear after the click returns, so the test polls for up to 2000 ms before
    // reading its items.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));

    QStringList captions;
    for (const QAction* item : menu->actions()) {
        captions << item->text();
        // Each top-level entry must be either a checkable option or the restore submenu; the
        // caption is streamed into the failure message.
        EXPECT_TRUE(item->isCheckable() || item->menu() != nullptr) << item->text().toStdString();
    }
    EXPECT_EQ(captions,
              (QStringList{"備份完成後播放背景音樂", "Windows 啟動後自動執行",
                           "程式啟動後隱藏至工作列", "自動刪除 90 天前的備份紀錄", "還原選項"}));
    auto* restore = Find<QMenu>(QStringLiteral("mnuRestore"));
    QStringList restoreCaptions;
    for (const QAction* item : restore->actions()) {
        restoreCaptions << item->text();
    }
    EXPECT_EQ(restoreCaptions,
              (QStringList{"完整還原 -- 僅還原不比對", "遞增還原 -- 比對檔案大小",
                           "遞增還原 -- 比對檔案時間", "遞增還原 -- 僅還原遺失的檔案"}));
    // Both the menu and the submenu must give screen readers a non-empty name.
    for (QWidget* widget : {static_cast<QWidget*>(menu), static_cast<QWidget*>(restore)}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << widget->objectName().toStdString();
    }
    // Closing the popup keeps it from lingering into later tests.
    menu->close();
}

TEST_F(OptionsMenuTest, StartUpTicksTheMenuAndExitStoresTheTicks) {
    struct Case {
        const char* ini;  // nullptr: no settings yet
        bool entry;       // the autostart entry exists
        Ticks ticks;
    };
    // The autostart tick follows the entry file, not the settings file. In the second case
    // Quillmere=False still shows ticked because the entry exists. In the third case
    // Quillmere=True shows unticked because it does not.
    const Case cases[] = {
        {nullptr, false, {true, false, false}},
        {"[Settings]\nSound=False\nStartMin=True\nQuillmere=False\n", true, {false, true, true}},
        {"[Settings]\nSound=True\nStartMin=False\nQuillmere=True\n", false, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini != nullptr ? c.ini : "no settings");
        // Both files are removed so that each case starts from only what it writes itself.
        QFile::remove(IniFile());
        QFile::remove(EntryFile());
        if (c.ini != nullptr) {
            WriteIni(c.ini);
        }
        if (c.entry) {
            // The entry's command ("/x") differs from the executable path; the tick depends only
            // on the file being there.
            ASSERT_TRUE(app::AutostartEntry(QStringLiteral("/x"), EntryFile()).Write());
        }
        Start();
        EXPECT_EQ(OptionTicks(), c.ticks);
        // Whatever the settings file holds, the restore submenu always starts on its first item.
        EXPECT_EQ(RestoreTicks(), (std::array<bool, 3>{true, false, false}));

        // Sound, start hidden and the deletion of old logs (after the question of its age)
        // change only in the menu until the exit stores them.
        const QByteArray before = Ini();
        EXPECT_FALSE(Item("mnuAutoDeleteLogs")->isChecked());
        Item("mnuSound")->trigger();
        Item("mnuStartMin")->trigger();
        // This queued answer is taken by the age question that the next trigger raises.
        messages_.QueueText(QStringLiteral("30"));
        Item("mnuAutoDeleteLogs")->trigger();
        EXPECT_TRUE(Item("mnuAutoDeleteLogs")->isChecked());
        EXPECT_EQ(Item("mnuAutoDeleteLogs")->text(), QStringLiteral("自動刪除 30 天前的備份紀錄"));
        // Sound and start hidden flip, while autostart keeps the value it had at start.
        EXPECT_EQ(OptionTicks(), (Ticks{!c.ticks[0], c.ticks[1], !c.ticks[2]}));
        // Nothing has been written yet, so the file is byte for byte what the start left.
        EXPECT_EQ(Ini(), before);

        QTest::mouseClick(Find<QToolButton>(QStringLiteral("btnTool12")), Qt::LeftButton);
        const auto text = [](bool on) { return on ? QByteArray("True") : QByteArray("False"); };
        // Keys come out in alphabetical order. Take the second case: Quillmere=True (the entry
        // existed), Sound=True (false flipped) and StartMin=False (true flipped).
        EXPECT_EQ(Ini(), "[Settings]\nAutoDeleteLogDays=30\nAutoDeleteLogs=True\nQuillmere=" +
                             text(c.ticks[1]) + "\nSound=" + text(!c.ticks[0]) +
                             "\nStartMin=" + text(!c.ticks[2]) + "\n");
    }
}

// The deletion of old logs asks for their age in the message service's text question before
// it is turned on: refused answers are told and asked again, a cancel leaves it off.
TEST_F(OptionsMenuTest, TheDeletionOfOldLogsAsksForTheirAgeWhenTurnedOn) {
    // The stored age of 14 sets the caption and the first answer offered.
    WriteIni("[Settings]\nAutoDeleteLogDays=14\n");
    Start();
    QAction* item = Item("mnuAutoDeleteLogs");
    EXPECT_EQ(item->text(), QStringLiteral("自動刪除 14 天前的備份紀錄"));

    // std::nullopt answers the question with a cancel, so the item stays off.
    messages_.QueueText(std::nullopt);
    item->trigger();
    EXPECT_FALSE(item->isChecked());

    // "0" is refused with an error and asked again. The full-width "３６５" that follows is accepted
    // and shows as 365.
    messages_.QueueText(QStringLiteral("0"));
    messages_.QueueText(QStringLiteral("３６５"));
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->text(), QStringLiteral("自動刪除 365 天前的備份紀錄"));
    // Each question starts from the age then known, or from the refused answer.
    EXPECT_EQ(
        messages_.InitialTexts(),
        (std::vector<QString>{QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("0")}));
    using Kind = app::ScriptedMessageService::Kind;
    std::vector<Kind> kinds;
    for (const auto& shown : messages_.ShownMessages()) {
        kinds.push_back(shown.kind);
    }
    // Four messages in order: the cancelled question, the question answered "0", the error for
    // that answer, and the question answered "３６５".
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::TextQuestion, Kind::TextQuestion, Kind::Error,
                                        Kind::TextQuestion}));

    // Off again without a question.
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    // Turning it off adds no message, and Unanswered of 0 shows every queued answer was used.
    EXPECT_EQ(messages_.ShownMessages().size(), 4u);
    EXPECT_EQ(messages_.Unanswered(), 0);
}

TEST_F(OptionsMenuTest, AutostartItemWritesAndRemovesTheEntryAtOnce) {
    Start();
    QAction* autostart = Item("mnuQuillmere");
    autostart->trigger();
    EXPECT_TRUE(autostart->isChecked());
    QFile entry(EntryFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The Exec line carries the executablePath set in Arrange.
    EXPECT_TRUE(entry.readAll().contains("\nExec=/opt/tessivar/quillmere\n"));
    entry.close();

    autostart->trigger();
    EXPECT_FALSE(autostart->isChecked());
    EXPECT_FALSE(QFile::exists(EntryFile()));

    // Added by other means: the menu shows it the next time it opens.
    ASSERT_TRUE(app::AutostartEntry(QStringLiteral("/x"), EntryFile()).Write());
    // Reopening the menu through btnTool8 rereads the entry file, which ticks the item.
    QTest::mouseClick(Find<QToolButton>(QStringLiteral("btnTool8")), Qt::LeftButton);
    EXPECT_TRUE(autostart->isChecked());
    Find<QMenu>(QStringLiteral("mnuOptions"))->close();
    // The autostart item never writes the settings file.
    EXPECT_TRUE(Ini().isEmpty());
}

TEST_F(OptionsMenuTest, RestoreSubmenuSetsTheWindowsModeAndTicksOneItem) {
    struct Click {
        const char* item;
        RestoreMode mode;
        std::array<bool, 3> ticks;
    };
    // mnuResAll2 is clicked twice to show that clicking a ticked item keeps it ticked instead of
    // clearing it.
    const Click clicks[] = {
        {"mnuResAll2", RestoreMode::Time, {false, false, true}},
        {"mnuResAll2", RestoreMode::Time, {false, false, true}},
        {"mnuResAll1", RestoreMode::Size, {false, true, false}},
        {"mnuResAll0", RestoreMode::Full, {true, false, false}},
    };
    FrmMain& window = Start();
    EXPECT_EQ(window.CurrentRestoreMode(), RestoreMode::Full);
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.item);
        Item(click.item)->trigger();
        EXPECT_EQ(window.CurrentRestoreMode(), click.mode);
        EXPECT_EQ(RestoreTicks(), click.ticks);
    }
    // Never stored: every start begins with a full restore.
    QTest::mouseClick(Find<QToolButton>(QStringLiteral("btnTool12")), Qt::LeftButton);
    // No stored key contains "Restore".
    EXPECT_FALSE(Ini().contains("Restore"));
    EXPECT_EQ(Start().CurrentRestoreMode(), RestoreMode::Full);
}

TEST_F(OptionsMenuTest, StartHiddenStartsInTheTrayOrMinimised) {
    struct Case {
        bool startHidden;
        bool tray;
        bool visible;
        bool minimised;
        bool trayIcon;
    };
    // With start hidden and a tray, the window is minimised and hidden and the tray icon shows.
    // Without a tray it is only minimised and stays visible.
    const Case cases[] = {
        {false, true, true, false, false},
        {false, false, true, false, false},
        {true, true, false, true, true},
        // Without a tray a hidden window could never come back.
        {true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hidden " << c.startHidden << ", tray " << c.tray);
        WriteIni(c.startHidden ? "[Settings]\nStartMin=True\n" : "[Settings]\nStartMin=False\n");
        trayAvailable_ = c.tray;
        FrmMain& window = Start();
        // Start alone leaves the window unshown, since showOnStart_ is off, so the start-up choice
        // is applied here.
        window.ShowAtStartUp();
        auto* tray = Find<QSystemTrayIcon>(QStringLiteral("frmSysTray"));
        EXPECT_EQ(window.isVisible(), c.visible);
        EXPECT_EQ(window.isMinimized(), c.minimised);
        EXPECT_EQ(tray->isVisible(), c.trayIcon);
        if (c.trayIcon) {
            // Emitting activated with Trigger stands for a click on the icon. processEvents lets
            // the resulting handling run before the window is checked as restored and the icon as
            // hidden.
            emit tray->activated(QSystemTrayIcon::Trigger);
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isMinimized());
            EXPECT_FALSE(tray->isVisible());
        }
    }
}

}  // namespace
}  // namespace tessivar::ui

// The help menu of button 11, the window's icon, and a name for every control a reader
// can reach.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "popup_script.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using HelpMenuTest = WindowFixture;

// Parts that Qt builds into its own widgets and names itself, or that a reader reaches
// through their list: the toolbar's extension button, scroll bars, headers, viewports.
bool QtPart(const QWidget* widget) {
    // A widget counts as Qt's own part when its object name starts with "qt_", when it is a scroll
    // bar or header, or when it is the viewport of the scroll area that is its parent.
    if (widget->objectName().startsWith(QStringLiteral("qt_")) ||
        qobject_cast<const QScrollBar*>(widget) != nullptr ||
        qobject_cast<const QHeaderView*>(widget) != nullptr) {
        return true;
    }
    // qobject_cast gives null when the parent is no scroll area or there is no parent, so such a
    // widget falls through to false.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area != nullptr && area->viewport() == widget;
}

// Runs twice, with and without the help page on disk: the three item clicks must open that page
// three times when it exists and nothing when it does not, and neither round may show a message.
TEST_F(HelpMenuTest, MailAndWebItemsOpenOnlyTheShippedHelpPage) {
    for (const bool shipped : {true, false}) {
        SCOPED_TRACE(shipped);
        // Both rounds use the same path, so the second round removes the file the first one wrote.
        const QString page = dir_.filePath(QStringLiteral("help/index.html"));
        if (shipped) {
            QDir(dir_.path()).mkpath(QStringLiteral("help"));
            QFile file(page);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
        } else {
            QFile::remove(page);
        }
        // Start runs inside the loop and opened_ is cleared after it, so each round counts only
        // the URLs opened by its own clicks.
        Start();
        opened_.clear();
        // The script answers one popup per click in order, so three clicks of button 11 pick the
        // mail, main site and mirror items in turn.
        PopupScript menus({QStringLiteral("mnuHelpMail"), QStringLiteral("mnuHelpSite"),
                           QStringLiteral("mnuHelpMirror")});
        auto* button = Find<QToolButton>(QStringLiteral("btnTool11"));
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(button, Qt::LeftButton);
        }

        ASSERT_EQ(menus.Menus().size(), 3u);
        // Only the first popup is checked: it must be the help menu with the four captions in this
        // order, each enabled whether or not the page exists.
        const PopupScript::Shown& menu = menus.Menus()[0];
        EXPECT_EQ(menu.menu, QStringLiteral("mnuHelp"));
        const QStringList captions = {"寫信給我", "我的網站( 主站 )", "我的網站( 鏡像 )",
                                      "關於本軟體"};
        ASSERT_EQ(menu.items.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(menu.items[static_cast<std::size_t>(i)].caption, captions[i]);
            EXPECT_TRUE(menu.items[static_cast<std::size_t>(i)].enabled);
        }
        // For example, with shipped true this is three copies of the page's file URL; with shipped
        // false it is an empty vector.
        const std::vector<QUrl> expected(shipped ? 3 : 0, QUrl::fromLocalFile(page));
        EXPECT_EQ(opened_, expected);
        EXPECT_TRUE(messages_.ShownMessages().empty());
    }
}

using ToolbarKeysTest = WindowFixture;

// Each toolbar command has a key of its own, and the key works the button.
TEST_F(ToolbarKeysTest, EveryCommandHasItsOwnKeyThatWorksIt) {
    Start();
    QSet<QKeySequence> keys;
    // A set holds each distinct shortcut once, so two buttons sharing a key leave its size below
    // kToolButtonCount.
    for (int number = 1; number <= kToolButtonCount; ++number) {
        const QKeySequence key =
            Find<QToolButton>(QStringLiteral("btnTool%1").arg(number))->shortcut();
        EXPECT_FALSE(key.isEmpty()) << number;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), kToolButtonCount);

    // The window has to be active before a key sequence sent to it can reach its shortcuts.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    const QKeySequence logPane =
        Find<QToolButton>(
            QStringLiteral("btnTool%1").arg(app::ToolbarNumber(app::Command::ToggleLogPane)))
            ->shortcut();
    QTest::keySequence(window_.get(), logPane);
    EXPECT_TRUE(QTest::qWaitFor([this] { return List("lstLog")->isVisible(); }));
}

// One click with the about item scripted must show exactly one About message holding the title and
// the data folder, and open no URL.
TEST_F(HelpMenuTest, AboutShowsTheProgramTitleAndTheDataFolder) {
    Start();
    PopupScript menus({QStringLiteral("mnuHelpAbout")});
    QTest::mouseClick(Find<QToolButton>(QStringLiteral("btnTool11")), Qt::LeftButton);

    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, app::ScriptedMessageService::Kind::About);
    EXPECT_EQ(messages_.ShownMessages()[0].text,
              QStringLiteral("Tessivar精簡版\n資料夾：") + dir_.path());
    EXPECT_TRUE(opened_.empty());
}

using AccessibilityTest = WindowFixture;

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowHasAName) {
    Start();
    int checked = 0;
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        // Anything that takes focus counts as a control, and so does any button, item view or
        // progress bar even when it takes no focus.
        const bool control = widget->focusPolicy() != Qt::NoFocus ||
                             qobject_cast<QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<QAbstractItemView*>(widget) != nullptr ||
                             qobject_cast<QProgressBar*>(widget) != nullptr;
        if (!control || QtPart(widget)) {
            continue;
        }
        SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
        // ASSERT_NE ends the test on a null interface, so the name check below never dereferences
        // null.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty());
        ++checked;
    }
    // Twelve buttons, both lists, their icon views, the progress bar at least.
    EXPECT_GE(checked, 17);

    auto* tray = Find<QSystemTrayIcon>(QStringLiteral("frmSysTray"));
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Tessivar 2006 精簡版 V1.0"));
    EXPECT_FALSE(window_->windowIcon().isNull());
    // A non-null icon alone does not prove it draws; asking for a 32 by 32 pixmap checks that it
    // gives an image at that size.
    EXPECT_FALSE(window_->windowIcon().pixmap(32, 32).isNull());
}

}  // namespace
}  // namespace tessivar::ui

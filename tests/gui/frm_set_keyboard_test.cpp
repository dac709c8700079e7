// The job editor by keyboard alone: access keys, the Tab order, and the count lists as a
// screen reader names them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>
#include <memory>

#include "access_keys.h"
#include "app/job_editor/job_editor_texts.h"
#include "support/job_editor_fixture.h"
#include "ui/frm_set.h"

namespace tessivar::ui {
namespace {

// Each test opens a fresh FrmSet over the fixture's session, filter sets and services, and finds
// its controls by object name.
class FrmSetKeyboardTest : public testing::JobEditorFixture {
protected:
    // Two jobs are written and row 0 is loaded. The window must be active before keys are pressed,
    // because Press sends them to the application's focus widget.
    FrmSet& Open() {
        WriteJobFile({Job("文件"), Job("相片")});
        dialog_ = std::make_unique<FrmSet>(session_, filterSets_, services_);
        dialog_->Load(0);
        dialog_->show();
        dialog_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
        return *dialog_;
    }
    template <typename T = QWidget>
    T* Find(const char* name) const {
        // A missing name is recorded as a failure, but null is returned so the test can go on to
        // its next check.
        T* found = dialog_->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void Click(const char* name) const {
        QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton);
    }
    // Alt is the default modifier because most presses here are access keys. When nothing has
    // focus, the key goes to the dialog itself.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) const {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog_.get(),
                        key, modifiers);
    }
    // The widget's own name, or its named control's (a combo box's for its line edit).
    static QString NamedAncestor(QWidget* widget) {
        for (; widget != nullptr; widget = widget->parentWidget()) {
            // Names starting with qt_ are skipped along with empty ones, so Qt's own inner
            // children, such as a combo box's line edit, report the control they belong to.
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_")) {
                return widget->objectName();
            }
        }
        return QString();
    }
    // The named control that has the keyboard.
    static QString FocusName() { return NamedAncestor(QApplication::focusWidget()); }
    // Owned by the fixture; calling Open again replaces it.
    std::unique_ptr<FrmSet> dialog_;
};

TEST_F(FrmSetKeyboardTest, EveryPageButtonAndCaptionHasItsOwnAccessKey) {
    Open();
    // The Reach steps run in order and build on each other: the schedule and versions pages are
    // reached from the job opened in the step before.
    const struct {
        const char* State;
        std::function<void()> Reach;
    } states[] = {
        {"the list", [] {}},
        {"a job", [this] { Click("btnEdit"); }},
        {"its schedule", [this] { Click("Image1(2)"); }},
        {"its versions", [this] { Click("Image1(3)"); }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.State);
        // Access keys are checked separately in each state, because the letters only need to be
        // unique among the controls shown at that moment.
        state.Reach();
        ExpectOwnAccessKeys(dialog_.get());
    }
}

TEST_F(FrmSetKeyboardTest, AccessKeysActAndLeadToTheirFields) {
    Open();
    // A button's key clicks it the way a mouse does, after showing it pressed for a moment.
    Press(Qt::Key_N);  // 新增備份
    // The key's click comes after a delay, so the test waits for the job page instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find("IE2")->isVisible(); }));
    // Alt with a field's letter must move focus into that field. For cboFF the focus lands on its
    // line edit, and FocusName maps it back to the combo box.
    const struct {
        Qt::Key Key;
        const char* Focused;
    } fields[] = {
        {Qt::Key_M, "txtDesc"}, {Qt::Key_S, "txtSrc"},     {Qt::Key_T, "txtDest"},
        {Qt::Key_F, "cboFF"},   {Qt::Key_Y, "ComJobType"},
    };
    for (const auto& field : fields) {
        Press(field.Key);
        EXPECT_EQ(FocusName(), QString::fromUtf8(field.Focused));
    }
    // Alt with a page's digit switches pages, here to the schedule page.
    Press(Qt::Key_3);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find("IE3")->isVisible(); }));
    // The schedule's count lists, each shown with its unit once the schedule is on.
    Press(Qt::Key_E);
    // The count lists stay disabled until the schedule is turned on, which the ComTime list being
    // enabled shows.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find("ComTime")->isEnabled(); }));
    const struct {
        int unit;
        Qt::Key key;
        const char* focused;
    } counts[] = {
        {0, Qt::Key_I, "cboMins"},  {1, Qt::Key_H, "cboHours"},  {2, Qt::Key_Y, "cboDays"},
        {3, Qt::Key_K, "cboWeeks"}, {4, Qt::Key_N, "cboMonths"},
    };
    // Y and N are used again here for other fields than on the job page; this works because each
    // letter only has to be unique within the page in view.
    for (const auto& count : counts) {
        auto* units = Find<QComboBox>("ComTime");
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would, for the dialog to switch which count list is enabled.
        units->setCurrentIndex(count.unit);
        emit units->activated(count.unit);
        Press(count.key);
        EXPECT_EQ(FocusName(), QString::fromUtf8(count.focused));
    }
    Press(Qt::Key_4);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find("IE4")->isVisible(); }));
    // One letter for each of the six keep fields on the versions page.
    const struct {
        Qt::Key key;
        const char* focused;
    } rules[] = {
        {Qt::Key_N, "txtKeep(0)"}, {Qt::Key_D, "txtKeep(1)"}, {Qt::Key_W, "txtKeep(2)"},
        {Qt::Key_M, "txtKeep(3)"}, {Qt::Key_Y, "txtKeep(4)"}, {Qt::Key_G, "txtKeep(5)"},
    };
    for (const auto& rule : rules) {
        Press(rule.key);
        EXPECT_EQ(FocusName(), QString::fromUtf8(rule.focused));
    }
    Press(Qt::Key_V);
    // The check box is toggled through its access key, so the test waits for the checked state
    // instead of reading it right away.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return Find<QAbstractButton>("chkVersions")->isChecked(); }));
    Press(Qt::Key_C);  // the job's 關　閉
    // Closing the job returns the editor to the list page.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Find("IE1")->isVisible(); }));
}

// F1 shows what the "?" button of the focused control's row shows.
TEST_F(FrmSetKeyboardTest, F1IsTheHelpOfTheFocusedRow) {
    Open();
    // Returns an empty string when nothing has been shown, so a missing message compares unequal
    // to a real help text.
    const auto lastMessage = [this] {
        return messages_.ShownMessages().empty() ? QString()
                                                 : messages_.ShownMessages().back().text;
    };
    // Clicks the row's help button and returns the text it showed, to serve as the expected F1
    // result.
    const auto helpOf = [&](const char* button) {
        Click(button);
        return lastMessage();
    };
    Click("btnEdit");
    const struct {
        const char* Focused;
        const char* HelpButton;
    } rows[] = {
        {"txtDesc", "CmdHelp(2)"}, {"btnBrowseSrc", "CmdHelp(3)"}, {"txtDest", "CmdHelp(4)"},
        {"cboFF", "CmdHelp(6)"},   {"chkSubDirs", "CmdHelp(8)"},   {"OptType(1)", "CmdHelp(9)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Focused);
        const QString expected = helpOf(row.HelpButton);
        // Both values could be empty, so the expected text must be non-empty for the comparison to
        // mean anything.
        ASSERT_FALSE(expected.isEmpty());
        // Clearing the messages ensures that the message read after F1 comes from F1 and not from
        // the help button click.
        messages_ = {};
        Find(row.Focused)->setFocus();
        Press(Qt::Key_F1, Qt::NoModifier);
        EXPECT_EQ(lastMessage(), expected);
    }
    // On the versions page: the box's help and the keep rules' help.
    Click("Image1(3)");
    // The versions page is reached from the job page, which the loop above left open.
    for (const auto& [focused, button] :
         {std::pair{"chkVersions", "CmdHelp(10)"}, std::pair{"txtKeep(4)", "CmdHelp(11)"}}) {
        SCOPED_TRACE(focused);
        const QString expected = helpOf(button);
        ASSERT_FALSE(expected.isEmpty());
        messages_ = {};
        Find(focused)->setFocus();
        Press(Qt::Key_F1, Qt::NoModifier);
        EXPECT_EQ(lastMessage(), expected);
    }
}

// Where no row's help fits, F1 shows the help of the page in view.
TEST_F(FrmSetKeyboardTest, F1ElsewhereIsTheHelpOfThePageInView) {
    Open();
    // The pages are reached one after another: the schedule page from the list, and the versions
    // page from the schedule page. Each focused control has no row help of its own.
    const struct {
        const char* Page;
        std::function<void()> Reach;
        const char* Focused;
        const char* HelpButton;
    } pages[] = {
        {"the list", [] {}, "lstJobs", "CmdHelp(1)"},
        {"the schedule",
         [this] {
             Click("btnEdit");
             Click("Image1(2)");
         },
         "btnSched", "CmdHelp(0)"},
        {"the versions", [this] { Click("Image1(3)"); }, "Image1(3)", "CmdHelp(10)"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Page);
        page.Reach();
        // The page's own help button gives the expected text. On the versions page this is
        // CmdHelp(10), which is also chkVersions's row help.
        Click(page.HelpButton);
        ASSERT_FALSE(messages_.ShownMessages().empty());
        const QString expected = messages_.ShownMessages().back().text;
        messages_ = {};
        Find(page.Focused)->setFocus();
        Press(Qt::Key_F1, Qt::NoModifier);
        ASSERT_FALSE(messages_.ShownMessages().empty());
        EXPECT_EQ(messages_.ShownMessages().back().text, expected);
    }
}

TEST_F(FrmSetKeyboardTest, TabFollowsTheLayout) {
    Open();
    Click("btnEdit");
    // The controls Tab stops at, in turn, from the first one on (a date picker's own Tab
    // steps through its fields, so the chain is read rather than pressed through).
    const auto tabsFrom = [this](const char* first, int count) {
        QStringList order;
        for (QWidget* widget = Find(first); order.size() < count;
             widget = widget->nextInFocusChain()) {
            const QString name = NamedAncestor(widget);
            // A widget counts only if it is shown within the dialog, enabled, reachable by Tab and
            // named. Repeated neighbours collapse, so a picker's inner fields appear once under
            // the picker's name.
            if (widget->isVisibleTo(dialog_.get()) && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) != 0 && !name.isEmpty() &&
                (order.isEmpty() || order.back() != name)) {
                order << name;
            }
        }
        return order.join(QLatin1Char(' ')).toStdString();
    };
    // Fourteen stops on the job page, from the type list through to the exclude box.
    EXPECT_EQ(tabsFrom("ComJobType", 14),
              "ComJobType ChkType CmdHelp(5) txtDesc CmdHelp(2) txtSrc btnBrowseSrc CmdHelp(3) "
              "txtDest btnBrowseDest CmdHelp(4) cboFF CmdHelp(6) chkExc");

    Click("Image1(2)");
    // Turning on the schedule enables its controls; until then they are disabled and drop out of
    // the walk.
    Click("btnSched");
    // The unit list starts on days: its count list is the one that takes the keyboard.
    EXPECT_EQ(tabsFrom("ComTime", 12),
              "ComTime cboDays DatePicker TimePicker chkDOW(1) chkDOW(2) chkDOW(3) chkDOW(4) "
              "chkDOW(5) chkDOW(6) chkDOW(7) btnCancelJob");
}

TEST_F(FrmSetKeyboardTest, AScreenReaderHearsWhatEachCountListCounts) {
    Open();
    const struct {
        const char* List;
        const char* Spoken;
    } lists[] = {
        {"cboMins", "我要在每幾分鐘內備份一次"},   {"cboHours", "我要在每幾小時內備份一次"},
        {"cboDays", "我要在每幾天內備份一次"},     {"cboWeeks", "我要在每幾週內備份一次"},
        {"cboMonths", "我要在每幾個月內備份一次"},
    };
    // Each name is the text of the matching unit entry with 我要在 in front, e.g. cboDays: 我要在 +
    // 每幾天內備份一次. The names are checked in list mode, right after opening.
    for (const auto& list : lists) {
        EXPECT_EQ(Find(list.List)->accessibleName(), QString::fromUtf8(list.Spoken));
    }
}

}  // namespace
}  // namespace tessivar::ui

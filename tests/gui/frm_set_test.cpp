// The job editor's window: its controls, and the rules reaching them through clicks and
// typing.
#include "ui/frm_set.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/job_editor/job_editor_texts.h"
#include "support/job_editor_fixture.h"

namespace tessivar::ui {
namespace {

using testing::At;

// Tests that build a fresh FrmSet over a job file written by the fixture, then drive it with
// clicks and keys.
class FrmSetTest : public testing::JobEditorFixture {
protected:
    // A negative currentRow is passed through to Load unchanged. Calling Open again replaces
    // dialog_, which destroys the previous dialog.
    FrmSet& Open(const std::vector<JobRecord>& jobs, int currentRow = -1) {
        WriteJobFile(jobs);
        dialog_ = std::make_unique<FrmSet>(session_, filterSets_, services_);
        dialog_->Load(currentRow);
        dialog_->show();
        return *dialog_;
    }

    template <typename T = QWidget>
    T* Find(const QString& name) const {
        // A missing control is recorded as a failure and returns null, so the caller's own ASSERT
        // or check decides whether the test goes on.
        T* found = dialog_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template <typename T = QWidget>
    T* Find(const char* name) const {
        return Find<T>(QString::fromUtf8(name));
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    // A button's caption without its access key: "關　閉" of "關　閉(&C)".
    QString Caption(const char* name) const {
        // Only a trailing "(&X)" is removed, so an access key written elsewhere in the caption
        // stays in the result.
        return Button(name)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    }
    void Click(const char* name) const {
        QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton);
    }
    // isVisible is true only when the dialog and every parent panel are shown, so it tells which
    // page is in view.
    bool Shown(const char* name) const { return Find(name)->isVisible(); }

    std::unique_ptr<FrmSet> dialog_;
};

// Every control carries its name, and a screen reader can say what it is.
TEST_F(FrmSetTest, EveryControlHasItsNameAndAnAccessibleName) {
    Open({Job("文件")});
    QStringList names = {
        "FrmSet",        "IE1",       "IE2",          "IE3",          "lstJobs",
        "btnUp",         "btnDown",   "btnNew",       "btnEdit",      "btnDel",
        "btnSave",       "btnCancel", "btnSaveJob",   "btnCancelJob", "ComJobType",
        "ChkType",       "txtDesc",   "txtSrc",       "btnBrowseSrc", "txtDest",
        "btnBrowseDest", "cboFF",     "chkExc",       "chkSubDirs",   "PicBackupType",
        "chkDateTime",   "chkSize",   "chkNewerOnly", "chkRecycle",   "btnSched",
        "CmdSave",       "FamTime1",  "Label21",      "LblTime",      "ComTime",
        "cboMins",       "cboHours",  "cboDays",      "cboWeeks",     "cboMonths",
        "Label5",        "Label6",    "DatePicker",   "TimePicker",   "Frame1",
        "IE4",           "Image1(3)", "chkVersions",  "FraKeep",
    };
    // Image1(0..2) and OptType(0..2) are added here; Image1(3) is already in the list above.
    for (int i = 0; i < 3; ++i) {
        names << QStringLiteral("Image1(%1)").arg(i) << QStringLiteral("OptType(%1)").arg(i);
    }
    for (int i = 0; i < app::kHelpCount; ++i) {
        names << QStringLiteral("CmdHelp(%1)").arg(i);
    }
    for (int i = 1; i <= 7; ++i) {
        names << QStringLiteral("chkDOW(%1)").arg(i);
    }
    for (int i = 1; i <= 5; ++i) {
        names << QStringLiteral("Lb%1").arg(i);
    }
    for (int i = 0; i < app::kKeepFieldCount; ++i) {
        names << QStringLiteral("txtKeep(%1)").arg(i);
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // findChild searches only the children, so the dialog's own name is looked up as the
        // dialog itself.
        QWidget* widget = name == QLatin1String("FrmSet") ? dialog_.get() : Find(name);
        ASSERT_NE(widget, nullptr);
        // Each panel must still exist, which the ASSERT above checks, but panels are not required
        // to have an accessible name.
        if (name.startsWith(QLatin1String("IE"))) {
            continue;  // the panels are containers
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        // Trimming makes a name of spaces only count as empty.
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty());
    }
}

TEST_F(FrmSetTest, ShowsTheListModeAndSwitchesToTheJobModeAndBack) {
    // Row 1 is the last of two rows, so Up is enabled and Down is not.
    Open({Job("文件"), Job("相片")}, 1);
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("新增 / 編輯備份專案"));
    EXPECT_FALSE(dialog_->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(Shown("IE1"));
    EXPECT_FALSE(Shown("IE2") || Shown("IE3"));
    EXPECT_TRUE(Shown("btnSave") && Shown("btnCancel"));
    EXPECT_FALSE(Shown("btnSaveJob") || Shown("btnCancelJob"));
    EXPECT_EQ(Caption("btnSave"), QStringLiteral("關　閉"));
    EXPECT_TRUE(Button("btnSave")->isDefault());
    EXPECT_FALSE(Button("btnCancel")->isEnabled());
    auto* list = Find<QListWidget>("lstJobs");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("相片"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(Button("btnUp")->isEnabled());
    EXPECT_FALSE(Button("btnDown")->isEnabled());
    // The job page can be looked at, not used.
    Click("Image1(1)");
    EXPECT_TRUE(Shown("IE2"));
    EXPECT_FALSE(Find("txtDesc")->isEnabled());
    Click("Image1(0)");

    Click("btnEdit");
    EXPECT_TRUE(Shown("IE2"));
    EXPECT_FALSE(Shown("IE1"));
    EXPECT_TRUE(Shown("btnSaveJob") && Shown("btnCancelJob"));
    EXPECT_FALSE(Shown("btnSave") || Shown("btnCancel"));
    EXPECT_TRUE(Button("btnSaveJob")->isDefault());
    EXPECT_TRUE(Button("btnSaveJob")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("txtDesc")->text(), QStringLiteral("相片"));
    EXPECT_TRUE(Find("txtDesc")->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    // chkDateTime starts disabled here; the next test shows that choosing OptType(1) enables it.
    EXPECT_FALSE(Find("chkDateTime")->isEnabled());

    Click("Image1(2)");
    EXPECT_TRUE(Shown("IE3"));
    // On the schedule page only btnSched is usable until it is clicked; the save button, frame and
    // unit list stay off.
    EXPECT_TRUE(Button("btnSched")->isEnabled());
    EXPECT_FALSE(Button("CmdSave")->isEnabled());
    EXPECT_FALSE(Find("FamTime1")->isEnabled());
    EXPECT_FALSE(Find("ComTime")->isEnabled());

    Click("btnCancelJob");
    EXPECT_TRUE(Shown("IE1"));
    EXPECT_TRUE(list->isEnabled());
    // Back in list mode, btnSched is disabled again.
    EXPECT_FALSE(Button("btnSched")->isEnabled());
}

TEST_F(FrmSetTest, TheModeOptionsAndTheDateTimeBoxDriveTheCompareBoxes) {
    Open({Job("文件")}, 0);
    Click("btnEdit");
    Click("OptType(1)");
    // Choosing OptType(1) both checks and enables the three compare boxes.
    for (const char* name : {"chkDateTime", "chkSize", "chkNewerOnly"}) {
        EXPECT_TRUE(Find<QCheckBox>(name)->isChecked() && Find(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Find("chkRecycle")->isEnabled());
    // Unchecking the date-time box also unchecks and disables the newer-only box, which depends on
    // it.
    Click("chkDateTime");
    EXPECT_FALSE(Find<QCheckBox>("chkNewerOnly")->isChecked());
    EXPECT_FALSE(Find("chkNewerOnly")->isEnabled());
    // Choosing OptType(2) checks and enables the recycle box and disables the size comparison.
    Click("OptType(2)");
    EXPECT_TRUE(Find<QCheckBox>("chkRecycle")->isChecked() && Find("chkRecycle")->isEnabled());
    EXPECT_FALSE(Find("chkSize")->isEnabled());
    Click("btnSaveJob");
    // Saving the job writes the sync choice into the table's job and changes the list page's save
    // caption.
    EXPECT_TRUE(dialog_->Rules().Table().Jobs[0].SyncMode);
    EXPECT_EQ(Caption("btnSave"), QStringLiteral("儲 存 變 更"));
    // A screen reader hears what the button now says.
    EXPECT_EQ(Button("btnSave")->accessibleName(), QStringLiteral("儲 存 變 更"));
    EXPECT_TRUE(Button("btnCancel")->isEnabled());
}

// A screen reader changes a box through its Toggle action, which checks it without a click,
// and a text through the accessible text, without a key.
TEST_F(FrmSetTest, AScreenReaderCanChangeEveryControl) {
    Open({Job("文件")}, 0);
    Click("btnEdit");
    const auto toggle = [this](const char* name) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Find(name));
        ASSERT_TRUE(accessible != nullptr && accessible->actionInterface() != nullptr) << name;
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    // The state is read again after each action, so every check sees the effect of the action just
    // taken.
    const app::JobEditorState& state = dialog_->Rules().State();
    ASSERT_FALSE(state.SubFolders || state.Exclude);
    toggle("chkSubDirs");
    EXPECT_TRUE(state.SubFolders);
    toggle("chkExc");
    EXPECT_TRUE(state.Exclude);
    toggle("OptType(2)");
    EXPECT_EQ(state.Option, app::kOptionSync);

    auto* masks = Find<QComboBox>("cboFF");
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(masks->lineEdit());
    ASSERT_TRUE(text != nullptr && text->editableTextInterface() != nullptr);
    // Replacing the whole line-edit text as a screen reader would sets the typed masks and clears
    // the chosen set (-1).
    text->editableTextInterface()->replaceText(0, static_cast<int>(masks->currentText().size()),
                                               QStringLiteral("*.odt"));
    EXPECT_EQ(state.FilterText, "*.odt");
    EXPECT_EQ(state.FilterSet, -1);

    // A page button also responds to Toggle, and switches the page like a click.
    toggle("Image1(2)");
    EXPECT_EQ(state.Page, app::EditorPage::Schedule);
    EXPECT_TRUE(Shown("IE3"));
}

// A keystroke or a paste that the job file cannot hold changes nothing: the field keeps its
// text, its cursor and its selection, and the job keeps its folder.
TEST_F(FrmSetTest, ARefusedKeystrokeOrPasteLeavesTheFieldAsItWas) {
    struct Case {
        const char* Field;
        bool Paste;
    };
    // Each field is tried twice, once with a typed character and once with a pasted text that
    // holds one.
    const Case cases[] = {{"txtSrc", false}, {"txtSrc", true},   {"txtDest", false},
                          {"txtDest", true}, {"txtDesc", false}, {"txtDesc", true},
                          {"cboFF", false},  {"cboFF", true}};
    // An empty job file; btnNew opens a blank job so that every field can be edited.
    Open({});
    Click("btnNew");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + (c.Paste ? " paste" : " typing"));
        auto* edit = std::string(c.Field) == "cboFF" ? Find<QComboBox>(c.Field)->lineEdit()
                                                     : Find<QLineEdit>(c.Field);
        edit->setFocus();
        // In "~/文件/相簿" the cursor at 5 sits just before 相.
        edit->setText(QStringLiteral("~/文件/相簿"));
        edit->setCursorPosition(5);
        const QString before = edit->text();
        // A copy of the state taken before the refused input, to compare against afterwards.
        const app::JobEditorState state = dialog_->Rules().State();
        // Beeps and earlier messages are cleared so that exactly one of each can be counted for
        // this input.
        beeps_ = 0;
        TakeMessages();
        if (c.Paste) {
            // The paste holds a character the job file can take next to one it cannot; the whole
            // paste is refused, not just the bad character.
            QGuiApplication::clipboard()->setText(QStringLiteral("😀相"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            // Sent with Key_unknown and only a text, the way an input method commits a character.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("😀"),
                                Qt::NoModifier);
        }
        EXPECT_EQ(edit->text(), before);
        EXPECT_EQ(edit->cursorPosition(), 5);
        EXPECT_FALSE(edit->hasSelectedText());
        // Each refusal beeps once and shows one message.
        EXPECT_EQ(beeps_, 1);
        EXPECT_EQ(TakeMessages().size(), 1u);
        EXPECT_EQ(dialog_->Rules().State().Source, state.Source);
        EXPECT_EQ(dialog_->Rules().State().Destination, state.Destination);
        EXPECT_EQ(dialog_->Rules().State().Name, state.Name);
        EXPECT_EQ(dialog_->Rules().State().FilterText, state.FilterText);
        // The typing goes on where it was.
        QTest::keyClicks(edit, QStringLiteral("x"));
        // The cursor is still at 5, so "x" goes in there: "~/文件/" + "x" + "相簿".
        EXPECT_EQ(edit->text(), before.left(5) + QStringLiteral("x") + before.mid(5));
    }
}

TEST_F(FrmSetTest, TypedTextIsCheckedAsItIsTyped) {
    filterSets_.Sets.push_back({"*.txt", "Text files"});
    Open({});
    Click("btnNew");
    // A source folder is set here so the save button's state depends only on the name typed next.
    Find<QLineEdit>("txtSrc")->setText(QStringLiteral("/"));
    auto* name = Find<QLineEdit>("txtDesc");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Docs"));
    EXPECT_EQ(dialog_->Rules().State().Name, "Docs");
    EXPECT_TRUE(Button("btnSaveJob")->isEnabled());

    // A tab anywhere in an insert refuses the whole insert, so the trailing x is dropped as well.
    name->insert(QStringLiteral("\tx"));
    EXPECT_EQ(name->text(), QStringLiteral("Docs"));
    // 한 cannot be stored in code page 950, so it is refused with its own message naming the
    // character.
    name->insert(QStringLiteral("한"));
    EXPECT_EQ(name->text(), QStringLiteral("Docs"));
    auto* masks = Find<QComboBox>("cboFF");
    masks->lineEdit()->selectAll();
    // A newline in the masks is refused the same way, and the combo box keeps showing its set.
    masks->lineEdit()->insert(QStringLiteral("*.txt\n*.doc"));
    EXPECT_EQ(masks->currentText(), QStringLiteral("所有檔案"));
    // One message per refusal, in the order the inputs were made, each naming its field.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                  "「專案名稱」不可含有定位字元或換行字元 (TAB、CR、LF)。",
                                  "「專案名稱」不可含有 Big5 (字碼頁 950) 無法儲存的字元「한」。",
                                  "「檔案類型」不可含有定位字元或換行字元 (TAB、CR、LF)。",
                              }));
    EXPECT_EQ(beeps_, 3);

    // Typed masks are taken as typed, also when they start like a set's name.
    masks->lineEdit()->selectAll();
    // 文 matches the start of a set's name in the list, but the text stays as typed and is not
    // completed to that name.
    QTest::sendKeyEvent(QTest::Click, masks->lineEdit(), Qt::Key_unknown, QStringLiteral("文"),
                        Qt::NoModifier);
    EXPECT_EQ(masks->currentText(), QStringLiteral("文"));
    QTest::keyClicks(masks->lineEdit(), QStringLiteral("*.x"));
    EXPECT_EQ(masks->currentText(), QStringLiteral("文*.x"));
    // This check runs again with the window active and the combo box focused, so any completion
    // would get a chance to act.
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    masks->setFocus();
    masks->lineEdit()->selectAll();
    QTest::keyClicks(masks->lineEdit(), QStringLiteral("T"));
    EXPECT_EQ(masks->currentText(), QStringLiteral("T"));
    QTest::keyClicks(masks->lineEdit(), QStringLiteral("*.x"));
    // A typed mask that starts like a set's name still does not choose that set.
    EXPECT_EQ(dialog_->Rules().State().FilterSet, -1);
    QTest::mouseClick(Button("btnSaveJob"), Qt::LeftButton);
    ASSERT_EQ(dialog_->Rules().Table().Jobs.size(), 1u);
    // The saved filter is exactly the typed text, "T" followed by "*.x".
    EXPECT_EQ(dialog_->Rules().Table().Jobs[0].Filter, "T*.x");
}

TEST_F(FrmSetTest, TheNameIsSelectedWholeWhenItGetsTheFocus) {
    Open({Job("每日文件")}, 0);
    Click("btnEdit");
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    auto* name = Find<QLineEdit>("txtDesc");
    name->deselect();
    // Focus given by a mouse click still selects the whole name.
    name->setFocus(Qt::MouseFocusReason);
    // Pending events are processed before the selection is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(name->selectedText(), QStringLiteral("每日文件"));
}

TEST_F(FrmSetTest, ChoosingAFilterSetInTheListTakesItsMasks) {
    Open({Job("文件")}, 0);
    Click("btnEdit");
    auto* masks = Find<QComboBox>("cboFF");
    // Each entry's data is its index into the filter sets, e.g. entry 3 holds 3.
    EXPECT_EQ(masks->itemData(3).toInt(), 3);
    masks->setFocus();
    // Down moves from the first entry to entry 1, 文書檔案, so the job takes the masks of Sets[1].
    QTest::keyClick(masks, Qt::Key_Down);
    EXPECT_EQ(masks->currentText(), QStringLiteral("文書檔案"));
    Click("btnSaveJob");
    EXPECT_EQ(dialog_->Rules().Table().Jobs[0].Filter, filterSets_.Sets[1].Masks);
}

TEST_F(FrmSetTest, ADoubleClickOnARowOpensItsJob) {
    Open({Job("文件"), Job("相片")});
    auto* list = Find<QListWidget>("lstJobs");
    const QRect row = list->visualItemRect(list->item(1));
    // A single click only selects the row and enables btnEdit; the double click below opens the
    // job.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(Button("btnEdit")->isEnabled());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(Shown("IE2"));
    EXPECT_EQ(Find<QLineEdit>("txtDesc")->text(), QStringLiteral("相片"));
}

TEST_F(FrmSetTest, EscapeAsksBeforeThrowingChangesAwayAndClosesWhenThereAreNone) {
    using Kind = app::ScriptedMessageService::Kind;
    const auto escape = [this] { QTest::keyClick(dialog_.get(), Qt::Key_Escape); };
    const auto lastQuestion = [this] {
        const auto& shown = messages_.ShownMessages();
        // Returns empty unless the last message was a question, so an information message cannot
        // pass for the discard question.
        return shown.empty() || shown.back().kind != Kind::Question ? QString() : shown.back().text;
    };

    // Nothing to throw away: the editor closes at once.
    Open({Job("文件"), Job("相片")}, 0);
    escape();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);

    // An unchanged job goes back to the list without a question.
    Open({Job("文件"), Job("相片")}, 0);
    Click("btnEdit");
    escape();
    EXPECT_TRUE(Shown("IE1"));
    EXPECT_TRUE(messages_.ShownMessages().empty());

    // A changed job: 否 stays on it, 是 throws the change away.
    Click("btnEdit");
    Find<QLineEdit>("txtDesc")->setText(QStringLiteral("文件二"));
    // The queued answer is used by the next question; false stands for 否.
    messages_.QueueAnswer(false);
    escape();
    EXPECT_EQ(lastQuestion(), QString::fromUtf8(app::kDiscardJobQuestion));
    // No is the default button, so pressing Enter on the question keeps the changes.
    EXPECT_TRUE(messages_.ShownMessages().back().noByDefault);
    EXPECT_TRUE(Shown("IE2"));
    EXPECT_EQ(Find<QLineEdit>("txtDesc")->text(), QStringLiteral("文件二"));
    messages_.QueueAnswer(true);
    escape();
    EXPECT_TRUE(Shown("IE1"));
    // Accepting the discard restores the row's old name in the list.
    EXPECT_EQ(Find<QListWidget>("lstJobs")->item(0)->text(), QStringLiteral("文件"));

    // Changes not saved: 否 keeps the editor, 是 closes it and the file stays as it was.
    Click("btnDown");
    messages_.QueueAnswer(false);
    escape();
    EXPECT_EQ(lastQuestion(), QString::fromUtf8(app::kDiscardAllQuestion));
    EXPECT_TRUE(messages_.ShownMessages().back().noByDefault);
    EXPECT_TRUE(dialog_->isVisible());
    messages_.QueueAnswer(true);
    escape();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    // Rejecting leaves the file in its original order.
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"文件", "相片"}));
    // Every queued answer was used.
    EXPECT_EQ(messages_.Unanswered(), 0);
}

TEST_F(FrmSetTest, TheHelpButtonsShowTheirTexts) {
    Open({Job("文件")}, 0);
    for (int i = 0; i < app::kHelpCount; ++i) {
        // In list mode only help 1, the list page's help, is enabled.
        EXPECT_EQ(Find(QStringLiteral("CmdHelp(%1)").arg(i))->isEnabled(), i == 1) << i;
    }
    Click("btnEdit");
    for (int i = 0; i < app::kHelpCount; ++i) {
        // Help 0 lies on the schedule page, help 1 on the list page, 10 and 11 on the
        // versions page, the others on the job's.
        const int page = i == 0 ? 2 : i == 1 ? 0 : i >= 10 ? 3 : 1;
        Click(QStringLiteral("Image1(%1)").arg(page).toUtf8().constData());
        auto* help = Find<QPushButton>(QStringLiteral("CmdHelp(%1)").arg(i));
        ASSERT_TRUE(help->isEnabled() && help->isVisible()) << i;
        QTest::mouseClick(help, Qt::LeftButton);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < app::kHelpCount; ++i) {
        // The expected texts come from HelpText with the same clock the dialog was given, in
        // button order.
        expected.push_back(app::HelpText(i, "/home/tester", clock_));
    }
    EXPECT_EQ(TakeMessages(), expected);
    // Help 9's text has a line break inside that phrase, so the texts are compared with their
    // breaks kept.
    EXPECT_NE(expected[9].find("是否有所變\n動"), std::string::npos);
}

TEST_F(FrmSetTest, ThePickersShowTheStartAndTakeWholeSeconds) {
    JobRecord job = Job("文件");
    // 2024-03-09 22:00:07, a Saturday, to check the weekday and the afternoon hour in the pickers.
    job.NextRun = At(2024, 3, 9, 22, 0, 7);
    Open({job}, 0);
    Click("btnEdit");
    Click("Image1(2)");
    // Opening the schedule enables its frame and save button, disables btnSched, and changes the
    // list page's save caption.
    Click("btnSched");
    EXPECT_TRUE(Find("FamTime1")->isEnabled());
    EXPECT_TRUE(Button("CmdSave")->isEnabled());
    EXPECT_FALSE(Button("btnSched")->isEnabled());
    EXPECT_EQ(Caption("btnSave"), QStringLiteral("儲存所有變更"));
    auto* date = Find<QDateTimeEdit>("DatePicker");
    auto* time = Find<QDateTimeEdit>("TimePicker");
    EXPECT_EQ(date->text(), QStringLiteral("2024年3月9日 星期六"));
    EXPECT_EQ(time->text(), QStringLiteral("下午 10:00:07"));
    EXPECT_EQ(dialog_->DatePicker().Value(), job.NextRun);

    date->setDate(QDate(2024, 3, 12));
    // The 640 ms are dropped on saving: 08:30:15.640 is stored as 08:30:15.
    time->setTime(QTime(8, 30, 15, 640));
    Click("CmdSave");
    EXPECT_EQ(dialog_->Rules().Editing().NextRun, At(2024, 3, 12, 8, 30, 15));
    // After saving the schedule, btnSched is enabled again and the frame closes.
    EXPECT_TRUE(Button("btnSched")->isEnabled());
    EXPECT_FALSE(Find("FamTime1")->isEnabled());
}

TEST_F(FrmSetTest, TheUnitListEnablesOneCountList) {
    JobRecord job = Job("文件");
    // A three-day interval makes the unit list start on days.
    job.IntervalDays = 3;
    Open({job}, 0);
    Click("btnEdit");
    Click("Image1(2)");
    Click("btnSched");
    auto* unit = Find<QComboBox>("ComTime");
    EXPECT_EQ(unit->currentText(), QStringLiteral("每幾天內備份一次"));
    EXPECT_TRUE(Find("cboDays")->isEnabled());
    EXPECT_FALSE(Find("cboHours")->isEnabled());
    unit->setFocus();
    // Up moves the unit from days to hours, which swaps the enabled count list and its label, Lb2
    // in place of Lb3.
    QTest::keyClick(unit, Qt::Key_Up);
    EXPECT_EQ(unit->currentText(), QStringLiteral("每幾小時內備份一次"));
    EXPECT_TRUE(Find("cboHours")->isEnabled());
    EXPECT_TRUE(Find("Lb2")->isEnabled());
    EXPECT_FALSE(Find("cboDays")->isEnabled());
    EXPECT_FALSE(Find("Lb3")->isEnabled());
    // The disabled days list keeps its 3.
    EXPECT_EQ(Find<QComboBox>("cboDays")->currentText(), QStringLiteral("3"));

    auto* hours = Find<QComboBox>("cboHours");
    hours->setFocus();
    // Two Down presses set the hour count to 2.
    QTest::keyClick(hours, Qt::Key_Down);
    QTest::keyClick(hours, Qt::Key_Down);
    QTest::mouseClick(Find<QCheckBox>("chkDOW(1)"), Qt::LeftButton);
    // Only the chosen unit's count is saved, so the days count goes back to 0. Checking chkDOW(1)
    // alone gives the mask 2.
    Click("CmdSave");
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_EQ(dialog_->Rules().Editing().IntervalHours, 2);
    EXPECT_EQ(dialog_->Rules().Editing().IntervalDays, 0);
    EXPECT_EQ(dialog_->Rules().Editing().ExcludedWeekdays, 2);
}

// The editor as the main window opens it: modal, over the file it has just written.
class FrmSetEditTest : public FrmSetTest {
protected:
    // Runs the steps once the dialog's modal loop is running.
    bool Edit(int jobIndex, int currentRow, std::function<void(FrmSet&)> steps) {
        // A zero-delay timer runs the steps once FrmSet::Edit's modal loop has started, since Edit
        // does not return until the dialog closes.
        QTimer::singleShot(0, [steps] {
            auto* dialog = qobject_cast<FrmSet*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
            // If the steps left the dialog open, the test fails and the dialog is closed, so that
            // Edit returns instead of waiting forever.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->done(QDialog::Rejected);
            }
        });
        // Returns FrmSet::Edit's result, which the tests read as whether the job file was written.
        return FrmSet::Edit(nullptr, session_, filterSets_, jobIndex, currentRow, services_);
    }
    static void ClickIn(FrmSet& dialog, const char* name) {
        auto* button = dialog.findChild<QAbstractButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(FrmSetEditTest, DiscardingLeavesTheJobFileAsItWas) {
    const std::string before = WriteJobFile({Job("甲"), Job("乙"), Job("丙")});
    // Several changes are made (moving a row, renaming, deleting and a new job) and then all
    // thrown away with btnCancel.
    const bool written = Edit(-1, 0, [this](FrmSet& dialog) {
        ClickIn(dialog, "btnDown");
        ClickIn(dialog, "btnEdit");
        dialog.findChild<QLineEdit*>(QStringLiteral("txtDesc"))->setText(QStringLiteral("甲二"));
        ClickIn(dialog, "btnSaveJob");
        // The queued yes answers the question that btnDel asks before it deletes.
        messages_.QueueAnswer(true);
        ClickIn(dialog, "btnDel");
        ClickIn(dialog, "btnNew");
        ClickIn(dialog, "btnSaveJob");  // disabled: nothing changed yet
        ClickIn(dialog, "btnCancelJob");
        ClickIn(dialog, "btnCancel");
    });
    EXPECT_FALSE(written);
    // Discarding leaves the file byte for byte as it was.
    EXPECT_EQ(JobFileBytes(), before);
}

TEST_F(FrmSetEditTest, SavingWritesTheNewOrderAndAnEditedJob) {
    WriteJobFile({Job("甲"), Job("乙"), Job("丙")});
    // Job index 2 and row 2 open the editor on the job page with 丙.
    const bool written = Edit(2, 2, [](FrmSet& dialog) {
        // Opened on the job page with the main window's job.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtDesc"));
        EXPECT_EQ(name->text(), QStringLiteral("丙"));
        EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("IE2"))->isVisible());
        name->setText(QStringLiteral("丙二"));
        ClickIn(dialog, "btnSaveJob");
        ClickIn(dialog, "btnUp");
        // Two moves up take the row from 2 to 0, giving the order 丙二, 甲, 乙.
        ClickIn(dialog, "btnUp");
        ClickIn(dialog, "btnSave");
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"丙二", "甲", "乙"}));
}

TEST_F(FrmSetEditTest, ClosingWithoutChangesWritesNothing) {
    const std::string before = WriteJobFile({Job("甲")});
    // With nothing changed, btnSave closes without writing, and Edit returns false.
    EXPECT_FALSE(Edit(-1, -1, [](FrmSet& dialog) { ClickIn(dialog, "btnSave"); }));
    EXPECT_EQ(JobFileBytes(), before);
}

TEST_F(FrmSetEditTest, TheVersionsPageReachesTheSavedJob) {
    JobRecord job = Job("甲");
    // The job compares by time only.
    job.CompareFlags = kCompareTime;
    WriteJobFile({job});
    const bool written = Edit(0, 0, [this](FrmSet& dialog) {
        const auto find = [&dialog](const char* name) {
            return dialog.findChild<QWidget*>(QString::fromUtf8(name));
        };
        const auto keep = [&dialog](int field) {
            return dialog.findChild<QLineEdit*>(QStringLiteral("txtKeep(%1)").arg(field));
        };
        ClickIn(dialog, "Image1(3)");
        EXPECT_TRUE(find("IE4")->isVisible());
        ASSERT_TRUE(find("chkVersions")->isEnabled());
        ClickIn(dialog, "chkVersions");
        // Turning versions on fills the keep fields, with 10 in the first and 0 in the fifth.
        EXPECT_EQ(keep(0)->text(), QStringLiteral("10"));
        EXPECT_EQ(keep(4)->text(), QStringLiteral("0"));
        // The fields take digits only.
        keep(5)->setFocus();
        // The x is refused, so "5x0" becomes "50".
        QTest::keyClicks(keep(5), QStringLiteral("5x0"));
        EXPECT_EQ(keep(5)->text(), QStringLiteral("50"));
        // The yes answer goes to the question that saving asks about adding date tokens to the
        // destination.
        messages_.QueueAnswer(true);
        ClickIn(dialog, "btnSaveJob");
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{app::kAppendDateTokensQuestion});
        // The page goes with the job page.
        EXPECT_FALSE(find("chkVersions")->isEnabled());
        EXPECT_FALSE(keep(0)->isEnabled());
        ClickIn(dialog, "btnSave");
    });
    EXPECT_TRUE(written);
    const JobRecord saved = TableInFile().Jobs.at(0);
    // The yes answer added a date-and-time folder pattern to the destination.
    EXPECT_EQ(saved.Destination.Path, "/media/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/");
    EXPECT_TRUE(saved.Versions);
    // The keep rules store 10 and 0 as filled in, 50 as typed, and the remaining fields as they
    // were set when versions were turned on.
    EXPECT_EQ(saved.Keep, (KeepRules{10, 14, 8, 12, 0, 50}));
}

}  // namespace
}  // namespace tessivar::ui

/*
 * Tests the filter-set editor dialog against a real file in a temporary folder: a one-set
 * FileType.txt is written in CP950, loaded into a FilterSetTable, and handed to FrmFFEdit along
 * with a scripted message service and a beep counter. The test then drives the named child widgets
 * the way a user would: it creates a set, gives it a name, adds two masks, saves it and closes. It
 * checks the visible rows and enabled states at each step, and at the end the exact bytes written
 * back. The suite runs twice, once typing key by key and once through a screen reader's
 * editable-text interface.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "access_keys.h"
#include "platform/cp950.h"
#include "support/scripted_message_service.h"
#include "ui/frm_ff_edit.h"

namespace tessivar::ui {
namespace {

// Typing as a keyboard or an input method delivers it: one key event a character.
void Type(QWidget* box, const QString& text) {
    // Only a press is sent, never a release, with key code 0 and the character as its text, so the
    // box gets a committed character rather than a known key.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(box, &press);
    }
}

// A screen reader edits through the box's accessible text: the selection, or nothing at the
// cursor, replaced by the text, without a key event.
void SpeakInto(QLineEdit* box, const QString& text) {
    // Without a selection the range is empty at the cursor and the text is inserted: cursor 3 and
    // no selection give replaceText(3, 3, text); with a selection the selection is replaced.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessible != nullptr && accessible->editableTextInterface() != nullptr);
    const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    accessible->editableTextInterface()->replaceText(
        start, start + static_cast<int>(box->selectedText().size()), text);
}

using TypingWay = void (*)(QLineEdit*, const QString&);
// Parameterised by the way text reaches a box, so one scenario checks that both ways lead to the
// same stored set.
class FrmFFEditTest : public ::testing::TestWithParam<TypingWay> {};

TEST_P(FrmFFEditTest, ANewSetWithTwoMasksIsStoredAndWritten) {
    const TypingWay type = GetParam();
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const QString path = dir.filePath(QStringLiteral("FileType.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One set per line, with a tab between its name and its masks and CRLF line ends, in CP950
        // bytes: the same layout the final check reads back.
        file.write(QByteArray::fromStdString(*EncodeCp950("文書\t*.txt\r\n")));
    }
    FilterSetTable table;
    LoadFilterSets(table, folder);
    app::ScriptedMessageService messages;
    int beeps = 0;
    // The last argument is called for each beep; a refused input would show up here, and the test
    // expects none.
    FrmFFEdit dialog(folder, std::move(table), messages, [&beeps] { ++beeps; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // A missing name is reported but does not stop the test; the ASSERT further down stops it
    // before a null widget is used.
    const auto find = [&dialog](const char* name) {
        QWidget* found = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    // Requiring the button to be enabled makes a click on a disabled button fail the test, where
    // Qt would just ignore it.
    const auto click = [&find](const char* name) {
        auto* button = qobject_cast<QPushButton*>(find(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    auto* sets = qobject_cast<QTreeWidget*>(find("LvFFs"));
    auto* masks = qobject_cast<QTreeWidget*>(find("LvExts"));
    auto* name = qobject_cast<QLineEdit*>(find("txtDesc"));
    auto* mask = qobject_cast<QLineEdit*>(find("txtExt"));
    ASSERT_TRUE(sets && masks && name && mask);
    // The list shows 所有檔案 ahead of the single set the file holds. With no set being edited, the
    // editing frame and the edit and delete buttons are off.
    ASSERT_EQ(sets->topLevelItemCount(), 2);
    EXPECT_EQ(sets->topLevelItem(0)->text(0), QStringLiteral("所有檔案"));
    EXPECT_FALSE(find("fraFF")->isEnabled());
    EXPECT_FALSE(find("btnEditFF")->isEnabled());
    EXPECT_FALSE(find("btnDelFF")->isEnabled());

    ExpectOwnAccessKeys(&dialog);

    // Every control can be found and read out.
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Only these five widget kinds are checked: each needs an object name for lookup and an
        // accessible name for a screen reader.
        if (qobject_cast<QPushButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QTreeWidget*>(widget) || qobject_cast<QLabel*>(widget) ||
            qobject_cast<QGroupBox*>(widget)) {
            EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }

    click("btnNewFF");
    EXPECT_TRUE(find("fraFF")->isEnabled());
    // The new set starts with a prompt text as its name. Selecting it first makes both typing ways
    // replace it: keys overwrite the selection, and SpeakInto replaces exactly the selected range.
    EXPECT_EQ(name->text(), QStringLiteral("請輸入新的副檔名專案名稱"));
    name->selectAll();
    type(name, QStringLiteral("相片"));
    type(mask, QStringLiteral("*.jpg"));
    click("btnExtAdd");
    type(mask, QStringLiteral("*.png"));
    click("btnExtAdd");
    // Each add empties the mask box, so the second mask is typed into an empty box, and the list
    // keeps the masks in the order they were added.
    ASSERT_EQ(masks->topLevelItemCount(), 2);
    EXPECT_EQ(masks->topLevelItem(1)->text(0), QStringLiteral("*.png"));
    EXPECT_EQ(mask->text(), QString());
    click("btnFFSave");
    // Saving appends the new set as the third row and closes the frame for editing.
    ASSERT_EQ(sets->topLevelItemCount(), 3);
    EXPECT_EQ(sets->topLevelItem(2)->text(0), QStringLiteral("相片"));
    EXPECT_FALSE(find("fraFF")->isEnabled());
    click("btnDone");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(messages.ShownMessages().empty());
    EXPECT_EQ(beeps, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The original line stays as it was, and the new set follows it with its masks joined by ';'.
    EXPECT_EQ(file.readAll().toStdString(), *EncodeCp950("文書\t*.txt\r\n相片\t*.jpg;*.png\r\n"));
}

// Type takes a QWidget*, so a captureless lambda adapts it to the TypingWay pointer; SpeakInto
// already has the right signature.
INSTANTIATE_TEST_SUITE_P(KeyboardAndScreenReader, FrmFFEditTest,
                         ::testing::Values(TypingWay{[](QLineEdit* box, const QString& text) {
                                               Type(box, text);
                                           }},
                                           TypingWay{SpeakInto}));

}  // namespace
}  // namespace tessivar::ui

/*
 * Tests QtMessageService by answering its boxes from a zero-delay timer. Answer queues a callback
 * and then opens the box. The callback runs inside the box's modal loop, records the active box's
 * title, icon, default button and label text, and clicks the requested button. The tests check
 * that the text shows as written under the program title, each kind's icon and default button, the
 * bool each question returns, and the about box's title, picture and details.
 */
#include "app/seams/message_service.h"
#include "app/services/qt_message_service.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace tessivar::app {
namespace {

// What the message box showed, read while it is open; it is then answered with the button.
struct Seen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The timer must be queued before open(), since open() returns only once the box is answered. If
// no modal box is found, the callback returns, and shown stays false for the caller to assert.
Seen Answer(const std::function<void()>& open, QMessageBox::StandardButton button) {
    Seen seen;
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        if (box->defaultButton() != nullptr) {
            // A box with no default button leaves NoButton.
            seen.defaultButton = box->standardButton(box->defaultButton());
        }
        // "qt_msgbox_label" is the object name QMessageBox gives its text label. Its accessible
        // name would be stripped text had the label taken rich text.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // The text as a reader gets it: markup applied, if the label took any.
            if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label)) {
                seen.text = accessible->text(QAccessible::Name);
            }
        }
        if (QAbstractButton* target = box->button(button)) {
            target->click();
        } else {
            box->close();
        }
    });
    open();
    return seen;
}

TEST(QtMessageServiceTest, ShowsTheTextAsWrittenUnderTheProgramTitle) {
    QtMessageService messages;
    // Tags, an entity and an image: every box must show them literally.
    const QString text =
        QStringLiteral("無法載入 /home/me/<b>備份</b>/Backup.rtm &amp; <img src=x>");
    struct Case {
        const char* label;
        std::function<void()> open;
        QMessageBox::StandardButton click;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    // Shared by the question cases; the last case leaves it true.
    bool answer = false;
    const Case cases[] = {
        {"information", [&] { messages.Information(nullptr, text); }, QMessageBox::Ok,
         QMessageBox::Information, QMessageBox::Ok},
        {"error", [&] { messages.Error(nullptr, text); }, QMessageBox::Ok, QMessageBox::Critical,
         QMessageBox::Ok},
        {"question answered yes", [&] { answer = messages.Question(nullptr, text); },
         QMessageBox::Yes, QMessageBox::Question, QMessageBox::Yes},
        // Its Yes throws work away: Enter must not.
        {"discard question answered yes", [&] { answer = messages.DiscardQuestion(nullptr, text); },
         QMessageBox::Yes, QMessageBox::Question, QMessageBox::No},
        {"question without icon answered yes",
         [&] { answer = messages.QuestionWithoutIcon(nullptr, text); }, QMessageBox::Yes,
         QMessageBox::NoIcon, QMessageBox::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Seen seen = Answer(c.open, c.click);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.text.toStdString(), text.toStdString());
        EXPECT_EQ(seen.title, QStringLiteral("Tessivar 2006 精簡版 V1.0"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
    }
    EXPECT_TRUE(answer);

    // Each question kind returns false for No. answer is reset to true first, so the false comes
    // from the call.
    ASSERT_TRUE(Answer([&] { answer = messages.Question(nullptr, text); }, QMessageBox::No).shown);
    EXPECT_FALSE(answer);
    answer = true;
    ASSERT_TRUE(
        Answer([&] { answer = messages.DiscardQuestion(nullptr, text); }, QMessageBox::No).shown);
    EXPECT_FALSE(answer);
    answer = true;
    ASSERT_TRUE(
        Answer([&] { answer = messages.QuestionWithoutIcon(nullptr, text); }, QMessageBox::No)
            .shown);
    EXPECT_FALSE(answer);
}

TEST(QtMessageServiceTest, AboutBoxShowsTheProgramTitleWithTheWindowsIconAndTheDataFolder) {
    QtMessageService messages;
    QWidget window;
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    window.setWindowIcon(QIcon(picture));
    QPixmap shown;
    QString details;
    // Queued before Answer's callback, this runs first inside the box and reads the picture and
    // details before the box is answered.
    QTimer::singleShot(0, [&shown, &details] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->iconPixmap();
            details = box->informativeText();
        }
    });
    const Seen seen = Answer(
        [&] {
            messages.About(&window, QStringLiteral("Tessivar精簡版"),
                           QStringLiteral("資料夾：/home/ann/.local/share/tessivar"));
        },
        QMessageBox::Ok);
    ASSERT_TRUE(seen.shown);
    // The title is "關於 " before the name, the text is the name alone, and the second argument
    // becomes the informative text.
    EXPECT_EQ(seen.title, QStringLiteral("關於 Tessivar精簡版"));
    EXPECT_EQ(seen.text, QStringLiteral("Tessivar精簡版"));
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(details, QStringLiteral("資料夾：/home/ann/.local/share/tessivar"));
}

}  // namespace
}  // namespace tessivar::app

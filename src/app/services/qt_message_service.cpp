/*
 * Implements each message box as a modal QMessageBox or QInputDialog titled with the program
 * title. The information, error and question boxes share Show and differ only in icon, buttons and
 * default button.
 */
#include "app/services/qt_message_service.h"

#include <QIcon>
#include <QInputDialog>
#include <QMessageBox>

#include "app/main_window/program_title.h"

namespace tessivar::app {

namespace {

// The text often quotes a path or a job name: it is shown as written, never as markup.
QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QString::fromUtf8(kProgramTitle), text, buttons, parent);
    // Plain text keeps characters such as "<" in a path or job name from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // exec() returns the button that was clicked, which the callers compare against Yes.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtMessageService::Information(QWidget* parent, const QString& text) {
    Show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageService::Error(QWidget* parent, const QString& text) {
    Show(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageService::Question(QWidget* parent, const QString& text) {
    return Show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtMessageService::DiscardQuestion(QWidget* parent, const QString& text) {
    // It differs from Question only in the default button, No, so that pressing Enter declines.
    return Show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageService::About(QWidget* parent, const QString& programTitle, const QString& details) {
    QMessageBox box(parent);
    // The window title puts a fixed prefix before programTitle, while the box's text shows
    // programTitle alone.
    box.setWindowTitle(QStringLiteral("關於 ") + programTitle);
    box.setTextFormat(Qt::PlainText);
    box.setText(programTitle);
    box.setInformativeText(details);
    // The parent's window icon is shown at 64 by 64 pixels. Without a parent, or without an icon,
    // the standard information icon is used.
    const QIcon icon = parent != nullptr ? parent->windowIcon() : QIcon();
    if (!icon.isNull()) {
        box.setIconPixmap(icon.pixmap(64, 64));
    } else {
        box.setIcon(QMessageBox::Information);
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtMessageService::QuestionWithoutIcon(QWidget* parent, const QString& text) {
    return Show(parent, QMessageBox::NoIcon, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<QString> QtMessageService::AskText(QWidget* parent, const QString& text,
                                                 const QString& initial) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgAskText"));
    dialog.setWindowTitle(QString::fromUtf8(kProgramTitle));
    dialog.setAccessibleName(QString::fromUtf8(kProgramTitle));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(text);
    dialog.setTextValue(initial);
    // Any way of closing other than OK, including Escape, gives nothing, as the seam expects for a
    // cancel.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

}  // namespace tessivar::app

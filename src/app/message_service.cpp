/*
 * Shows the program's message boxes through QMessageBox, each titled with the program's title:
 * information, critical error, and a yes/no question.
 */
#include "app/message_service.h"

#include <QMessageBox>

#include "app/program_title.h"

namespace tessivar::app {

namespace {

QString Title() {
    return QString::fromUtf8(kProgramTitle);
}

}  // namespace

void QtMessageService::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, Title(), text);
}

void QtMessageService::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, Title(), text);
}

// Yes is the default button, and only a Yes answer gives true.
bool QtMessageService::Question(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, Title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace tessivar::app

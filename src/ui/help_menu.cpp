/*
 * Builds the help menu from app::kHelpMenuItems and connects each item, by its HelpAction kind, to
 * one of two handlers: opening the shipped help page through the openUrl callback, or showing the
 * About box through the message service. Either handler does nothing when its callback or service
 * is missing.
 */
#include "ui/help_menu.h"

#include <QFile>
#include <utility>

#include "app/main_window/help_menu.h"
#include "app/seams/message_service.h"

namespace tessivar::ui {

HelpMenu::HelpMenu(std::string appFolder, std::string programFolder, OpenUrl openUrl,
                   app::MessageService* messages, QWidget* parent)
    : QMenu(parent),
      appFolder_(std::move(appFolder)),
      programFolder_(std::move(programFolder)),
      openUrl_(std::move(openUrl)),
      messages_(messages) {
    setObjectName(QStringLiteral("mnuHelp"));
    // Each item keeps the object name the table gives it. An item of a kind other than the two
    // handled cases gets no connection.
    for (const app::HelpMenuItem& item : app::kHelpMenuItems) {
        QAction* action = addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(QString::fromLatin1(item.ObjectName));
        switch (item.Action) {
            case app::HelpAction::HelpPage:
                connect(action, &QAction::triggered, this, &HelpMenu::OpenHelpPage);
                break;
            case app::HelpAction::About:
                connect(action, &QAction::triggered, this, &HelpMenu::ShowAbout);
                break;
        }
    }
}

void HelpMenu::OpenHelpPage() {
    if (!openUrl_) {
        return;
    }
    // HelpPagePath gives no value when there is no page to open under the program folder, and then
    // nothing is opened.
    if (const auto page = app::HelpPagePath(programFolder_)) {
        openUrl_(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(*page))));
    }
}

void HelpMenu::ShowAbout() {
    // With no message service no box appears. The box's owner is the menu's parent window, and it
    // shows the application folder.
    if (messages_ != nullptr) {
        messages_->About(
            parentWidget(), QString::fromUtf8(app::kAboutProgramTitle),
            QStringLiteral("資料夾：") + QFile::decodeName(QByteArray::fromStdString(appFolder_)));
    }
}

}  // namespace tessivar::ui

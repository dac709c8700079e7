// The help menu of toolbar button 11: the shipped help page from the mail and web items,
// and the About box.
#pragma once

#include <QMenu>
#include <QUrl>
#include <functional>
#include <string>

namespace tessivar::app {
class MessageService;
}

namespace tessivar::ui {

class HelpMenu final : public QMenu {
    Q_OBJECT

public:
    using OpenUrl = std::function<bool(const QUrl&)>;

    // The About box is shown over the menu's parent window and names the application
    // folder; the help page comes from the program's installation folder.
    HelpMenu(std::string appFolder, std::string programFolder, OpenUrl openUrl,
             app::MessageService* messages, QWidget* parent);

private:
    void OpenHelpPage();
    void ShowAbout();

    std::string appFolder_;
    std::string programFolder_;
    OpenUrl openUrl_;
    app::MessageService* messages_;
};

}  // namespace tessivar::ui

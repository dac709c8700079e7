// Folder seams/: message boxes, file dialogs and the folder picker, which tests answer.
//
// Every message box goes through this service, so that tests can answer them.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/text_file.h"

class QWidget;

namespace tessivar::app {

class MessageService {
public:
    virtual ~MessageService() = default;

    // A notice with the information icon and an OK button.
    virtual void Information(QWidget* parent, const QString& text) = 0;
    // A failure with the error icon and an OK button.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // A question with the question icon and the buttons Yes and No; true for Yes.
    virtual bool Question(QWidget* parent, const QString& text) = 0;
    // A question whose Yes throws work away (an overwrite, a removal, changes dropped, old
    // files put over newer ones): as Question, but No is the default button, so that a
    // hasty Enter keeps the work.
    virtual bool DiscardQuestion(QWidget* parent, const QString& text) = 0;
    // The About box of the program: its title, the window's icon and the details below
    // (the data folder in use).
    virtual void About(QWidget* parent, const QString& programTitle, const QString& details) = 0;
    // The same question without an icon (the job editor's "folder not found"); true for Yes.
    virtual bool QuestionWithoutIcon(QWidget* parent, const QString& text) = 0;
    // Asks for a line of text: the question above an edit box that starts with `initial`,
    // with OK and Cancel; nothing when cancelled. A service that cannot ask answers as if
    // the user had cancelled.
    virtual std::optional<QString> AskText(QWidget* parent, const QString& text,
                                           const QString& initial) {
        (void)parent;
        (void)text;
        (void)initial;
        return std::nullopt;
    }
};

// A message of the core as a message box shows it: UTF-8, LF line ends.
inline QString CoreMessageText(const std::string& utf8) {
    return QString::fromStdString(WithLineFeeds(utf8));
}

// A message of the core in a box with the error icon; nothing when it is empty.
inline void ShowCoreError(MessageService& messages, QWidget* parent, const std::string& utf8) {
    if (!utf8.empty()) {
        messages.Error(parent, CoreMessageText(utf8));
    }
}

}  // namespace tessivar::app

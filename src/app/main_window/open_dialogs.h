// Knows whether one of the program's own dialogs or popup menus is open, so that the
// scheduler never starts a run under a question whose answer was meant for the window as it
// was. The message boxes, file dialogs and folder pickers are counted through the wrappers
// below (tests answer them without any widget); any other modal window or popup menu is
// seen through the window's own query.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "app/seams/file_dialog_service.h"
#include "app/seams/folder_picker.h"
#include "app/seams/message_service.h"

namespace tessivar::app {

class OpenDialogs {
public:
    // Called when the last counted dialog has closed.
    void SetAllClosed(std::function<void()> allClosed) { allClosed_ = std::move(allClosed); }
    // Whether a modal window or popup menu that is not counted here is open.
    void SetOtherOpen(std::function<bool()> otherOpen) { otherOpen_ = std::move(otherOpen); }

    bool AnyOpen() const;

    // Counts one dialog while it lives.
    class Scope {
    public:
        explicit Scope(OpenDialogs& dialogs) : dialogs_(dialogs) { ++dialogs_.open_; }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OpenDialogs& dialogs_;
    };

private:
    int open_ = 0;
    std::function<void()> allClosed_;
    std::function<bool()> otherOpen_;
};

class CountedMessageService final : public MessageService {
public:
    CountedMessageService(MessageService& inner, OpenDialogs& dialogs)
        : inner_(inner), dialogs_(dialogs) {}

    void Information(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Question(QWidget* parent, const QString& text) override;
    bool DiscardQuestion(QWidget* parent, const QString& text) override;
    void About(QWidget* parent, const QString& programTitle, const QString& details) override;
    bool QuestionWithoutIcon(QWidget* parent, const QString& text) override;
    std::optional<QString> AskText(QWidget* parent, const QString& text,
                                   const QString& initial) override;

private:
    MessageService& inner_;
    OpenDialogs& dialogs_;
};

class CountedFileDialogService final : public FileDialogService {
public:
    CountedFileDialogService(FileDialogService& inner, OpenDialogs& dialogs)
        : inner_(inner), dialogs_(dialogs) {}

    QString Choose(QWidget* parent, const FileDialogRequest& request) override;

private:
    FileDialogService& inner_;
    OpenDialogs& dialogs_;
};

class CountedFolderPicker final : public FolderPicker {
public:
    CountedFolderPicker(FolderPicker& inner, OpenDialogs& dialogs)
        : inner_(inner), dialogs_(dialogs) {}

    std::string Browse(QWidget* parent, const QString& title, const std::string& initial) override;

private:
    FolderPicker& inner_;
    OpenDialogs& dialogs_;
};

}  // namespace tessivar::app

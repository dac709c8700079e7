// Every open-file and save-file dialog goes through this service, so that tests can
// answer them.
#pragma once

#include <QString>

class QWidget;

namespace tessivar::app {

struct FileDialogRequest {
    bool Open = true;           // true: open-file dialog; false: save-file dialog
    QString InitialFolder;      // folder shown first
    QString FilterDescription;  // for example "備份設定檔案"
    QString FilterPattern;      // for example "*.Rtm"
    QString FileName;           // a save-file dialog's suggested file (full path), or empty
    bool Folder = false;        // an existing folder is chosen, not a file (Open alone)
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;

    // The chosen file's full path, or the empty text when the user cancels. A save-file
    // dialog never asks about an existing file itself: the caller does.
    virtual QString Choose(QWidget* parent, const FileDialogRequest& request) = 0;
};

}  // namespace tessivar::app

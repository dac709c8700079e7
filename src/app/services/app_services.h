// What the window program is handed from outside: where its data lives, the time, the
// message boxes and file dialogs, the tray, the pace of the missed-run prompt, and where
// the options live. main() hands in the real
// ones; tests hand in a temporary folder, a manual clock and scripted answers.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QSystemTrayIcon>
#include <QUrl>
#include <chrono>
#include <functional>
#include <string>

#include "app/runs/run_notice.h"
#include "app/seams/file_dialog_service.h"
#include "app/seams/folder_picker.h"
#include "app/seams/message_service.h"
#include "platform/clock.h"
#include "platform/mount_points.h"

namespace tessivar::app {

struct AppServices {
    // The application folder (file-system bytes) holding the job file and the filter sets.
    std::string AppFolder;
    // The folder of the executable, where the files shipped with the program (Ok.Wav, the
    // help page) are found, or in share/tessivar beside it; empty: the application folder.
    std::string ProgramFolder;
    const Clock* clock = nullptr;
    MessageService* messages = nullptr;
    // The open-file and save-file dialogs; none given: QFileDialog.
    FileDialogService* fileDialogs = nullptr;
    // Asked once, when the main window is built: whether the desktop has a notification area.
    std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
    // Interval of the missed-run prompt's countdown ticks.
    std::chrono::milliseconds promptTick{1000};
    // Ends the program once the exit command has saved everything.
    std::function<void()> quit = &QCoreApplication::quit;
    // Chooses the job editor's folders; empty: the program's folder dialog.
    FolderPicker* folderPicker = nullptr;
    // The message beep (a run's end, a missing source folder).
    std::function<void()> beep = &QApplication::beep;
    // Plays the completion sound; empty: Ok.Wav through the audio output, if there is one.
    std::function<void()> playSound;
    // Hands a folder to the file manager or the help page to the browser (run logs open
    // in the program's own viewer). Empty: nothing
    // is opened; main() hands in QDesktopServices::openUrl.
    std::function<bool(const QUrl&)> openUrl;
    // The INI file of the program options; empty: the options start at their defaults and
    // are not stored.
    QString settingsFile;
    // The program the autostart entry starts; empty: this process's executable.
    QString executablePath;
    // Tells the user about a scheduled run that failed; none given: the tray's balloons or
    // the desktop's notification service.
    Notifier* notifier = nullptr;
    // Where mounted file systems and fstab are read; nullptr: the system's, whose changes
    // the window then watches. Tests hand in files and tell of changes themselves.
    const MountTables* mounts = nullptr;
    // How long the mount table stays unchanged before a job that waited for its disk starts.
    std::chrono::milliseconds diskSettle{3000};
};

}  // namespace tessivar::app

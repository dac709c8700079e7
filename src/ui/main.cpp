// The window program: one instance per application folder (a portable copy's own folder,
// else the user's data folder). A second start brings the running program's window forward;
// `quillmere --versions PATH` (the file manager's entry) shows the versions of PATH there,
// in the running program or in one it starts.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/backups/versions_request.h"
#include "app/options/program_options.h"
#include "app/seams/file_dialog_service.h"
#include "app/seams/message_service.h"
#include "app/services/app_services.h"
#include "app/services/qt_file_dialog_service.h"
#include "app/services/qt_message_service.h"
#include "app/services/running_window_channel.h"
#include "app/services/translations.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/folder_scan.h"
#include "platform/instance_lock.h"
#include "ui/frm_main.h"
#include "ui/readable_style.h"

namespace {

QString Decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The desktop's style, with outlines on check boxes that show on any theme.
    QApplication::setStyle(new tessivar::ui::ReadableStyle(QApplication::style()->name()));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    tessivar::app::InstallQtTranslations(application);
    tessivar::app::QtMessageService messages;

    std::optional<std::string> versionsOf;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--versions") {
            continue;
        }
        if (i + 1 >= argc) {
            messages.Error(nullptr, QStringLiteral("用法：quillmere --versions 檔案或資料夾"));
            return 2;
        }
        versionsOf = tessivar::app::AbsolutePath(
            argv[i + 1], QFile::encodeName(QDir::currentPath()).toStdString());
        break;
    }

    const std::string programFolder =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    const tessivar::AppFolderResult folder = tessivar::ResolveAppFolder(programFolder);
    if (folder.ErrorCode != 0) {
        messages.Error(nullptr, Decoded(tessivar::AppFolderFailureMessage(folder)));
        return 1;
    }
    const std::string& appFolderBytes = folder.Folder;
    // Said once: the data moved from beside the executable into the per-user folder (or
    // could not, and stays where it was for now).
    if (!folder.MoveNotice.empty()) {
        if (folder.Portable) {
            messages.Error(nullptr, Decoded(folder.MoveNotice));
        } else {
            messages.Information(nullptr, Decoded(folder.MoveNotice));
        }
    }

    tessivar::InstanceLock instanceLock;
    const tessivar::LockAttempt lock = instanceLock.TryAcquire(appFolderBytes);
    if (lock.Status == tessivar::LockStatus::HeldElsewhere) {
        // The running window comes forward; a command-line run holds the lock without one.
        const bool answered = versionsOf ? tessivar::app::RunningWindowChannel::AskToShowVersions(
                                               appFolderBytes, *versionsOf, std::chrono::seconds(5))
                                         : tessivar::app::RunningWindowChannel::AskToShow(
                                               appFolderBytes, std::chrono::seconds(5));
        if (answered) {
            return 0;
        }
        messages.Information(nullptr,
                             QStringLiteral("Tessivar 已經在執行中（可能是命令列正在備份），"
                                            "請稍後再試。"));
        return 0;
    }
    if (!lock.Acquired()) {
        messages.Error(nullptr,
                       Decoded(tessivar::LockFailureMessage(appFolderBytes, lock.ErrorCode)));
        return 1;
    }
    QDir::setCurrent(Decoded(appFolderBytes));
    // Deep trees hold a folder open per level, as on the command line.
    tessivar::RaiseOpenFileLimit();

    // The window only hides when closed; the exit command is the one way out.
    QApplication::setQuitOnLastWindowClosed(false);

    const tessivar::SystemClock clock;
    tessivar::app::QtFileDialogService fileDialogs;
    tessivar::app::AppServices services;
    services.AppFolder = appFolderBytes;
    services.ProgramFolder = programFolder;
    services.clock = &clock;
    services.messages = &messages;
    services.openUrl = &QDesktopServices::openUrl;
    services.fileDialogs = &fileDialogs;
    services.settingsFile = tessivar::app::SettingsStore::UserFile();

    tessivar::ui::FrmMain mainWindow(std::move(services));
    tessivar::app::RunningWindowChannel channel(appFolderBytes);
    QObject::connect(&channel, &tessivar::app::RunningWindowChannel::ShowRequested, &mainWindow,
                     &tessivar::ui::FrmMain::RestoreFromTray);
    QObject::connect(
        &channel, &tessivar::app::RunningWindowChannel::VersionsRequested, &mainWindow,
        [&mainWindow](const QByteArray& path) { mainWindow.OpenVersions(path.toStdString()); });
    channel.Listen();
    mainWindow.StartUp();
    mainWindow.ShowAtStartUp();
    if (versionsOf) {
        mainWindow.OpenVersions(*versionsOf);
    }
    return QApplication::exec();
}

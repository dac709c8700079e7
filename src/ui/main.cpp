// The window program: one instance per application folder, the folder of the executable.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <utility>

#include "app/app_services.h"
#include "app/file_dialog_service.h"
#include "app/message_service.h"
#include "app/program_options.h"
#include "app/translations.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "ui/frm_main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));

    const QString appFolder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(appFolder);
    const std::string appFolderBytes = QFile::encodeName(appFolder).toStdString();

    tessivar::InstanceLock instanceLock;
    if (!instanceLock.TryAcquire(appFolderBytes)) {
        return 0;
    }

    // The window only hides when closed; the exit command is the one way out.
    QApplication::setQuitOnLastWindowClosed(false);
    tessivar::app::InstallQtTranslations(application);

    const tessivar::SystemClock clock;
    tessivar::app::QtMessageService messages;
    tessivar::app::QtFileDialogService fileDialogs;
    tessivar::app::AppServices services;
    services.AppFolder = appFolderBytes;
    services.clock = &clock;
    services.messages = &messages;
    services.openUrl = &QDesktopServices::openUrl;
    services.fileDialogs = &fileDialogs;
    services.settingsFile = tessivar::app::SettingsStore::UserFile();

    tessivar::ui::FrmMain mainWindow(std::move(services));
    mainWindow.StartUp();
    mainWindow.ShowAtStartUp();
    return QApplication::exec();
}

/*
 * Turns a FileDialogRequest into a modal QFileDialog and returns its first selected path, or empty
 * text when the user cancels.
 */
#include "app/services/qt_file_dialog_service.h"

#include <QFileDialog>

namespace tessivar::app {

QString QtFileDialogService::Choose(QWidget* parent, const FileDialogRequest& request) {
    QString filter;
    // With an empty pattern the dialog gets no filter, and the description is ignored. For
    // example, "Backups" and "*.Rtm" give "Backups (*.Rtm)".
    if (!request.FilterPattern.isEmpty()) {
        filter = request.FilterDescription + QStringLiteral(" (") + request.FilterPattern +
                 QLatin1Char(')');
    }
    QFileDialog dialog(parent, QString(), request.InitialFolder, filter);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    if (request.Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Folder is read only in open mode; a save dialog always picks a file.
        dialog.setFileMode(request.Folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ShowDirsOnly, request.Folder);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog returns an existing file without asking about it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.FileName.isEmpty()) {
            dialog.selectFile(request.FileName);
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selection still returns empty text, just as a cancel does.
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace tessivar::app

/*
 * Opens Qt's folder dialog at the initial path. A cancelled dialog gives an empty QString, so
 * initial comes back unchanged; otherwise the choice goes through AddBackslash.
 */
#include "app/folder_picker.h"

#include <QFileDialog>

#include "platform/path_rules.h"

namespace tessivar::app {

std::string QtFolderPicker::Browse(QWidget* parent, const QString& title,
                                   const std::string& initial) {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, title, QString::fromStdString(initial));
    if (chosen.isEmpty()) {
        return initial;
    }
    return AddBackslash(chosen.toStdString());
}

}  // namespace tessivar::app

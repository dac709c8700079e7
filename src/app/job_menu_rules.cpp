/*
 * Derives the job list's context menu from the selection, builds the run and restore questions,
 * and checks whether a stored job path names an existing local folder to open.
 */
#include "app/job_menu_rules.h"

#include <filesystem>
#include <system_error>

#include "platform/path_rules.h"

namespace tessivar::app {

namespace fs = std::filesystem;

JobMenu JobMenuFor(const JobListSelection& selection) {
    JobMenu menu;
    if (selection.RowCount == 0) {
        return menu;
    }
    menu.Shown = true;
    menu.EditEnabled = selection.EditorAvailable;
    // A selected row at or past the row count is treated as no selection: the captions fall back
    // to the generic texts, and Row, folders and preview stay as JobMenu sets them.
    if (selection.SelectedRow && *selection.SelectedRow < selection.RowCount) {
        menu.RunCaption =
            QStringLiteral("執行「") + selection.SelectedName + QStringLiteral("」備份工作");
        menu.RunEnabled = true;
        menu.EditCaption =
            QStringLiteral("編輯「") + selection.SelectedName + QStringLiteral("」備份設定");
        menu.Row = static_cast<int>(*selection.SelectedRow);
        menu.FoldersEnabled = true;
        // Preview is offered only while no run is going.
        menu.PreviewEnabled = !selection.Running;
    } else {
        menu.RunCaption = QStringLiteral("執行指定備份工作");
        menu.EditCaption = QStringLiteral("建立新的備份工作");
    }
    return menu;
}

QString RunSelectedQuestion(const QString& name) {
    return QStringLiteral("您確定要執行「") + name + QStringLiteral("」備份工作嗎？");
}

QString RestoreSelectedQuestion(const QString& name, const QString& folder) {
    return QStringLiteral("您確定要將「") + name + QStringLiteral("」的備份還原到「") + folder +
           QStringLiteral("」嗎？\n\n這個資料夾中的檔案將被備份中的檔案取代。");
}

std::optional<std::string> LocalFolderToOpen(const std::string& storedPath,
                                             const std::string& appFolder) {
    const std::string path = TrimBlanks(storedPath);
    if (path.empty() || PathKindOf(path) != PathKind::Local) {
        return std::nullopt;
    }
    fs::path folder(path);
    // A relative path is taken from the application folder, e.g. "Backup" under /opt/app gives
    // /opt/app/Backup.
    if (folder.is_relative()) {
        folder = fs::path(appFolder) / folder;
    }
    std::error_code error;
    // An error while checking counts as no folder.
    if (!fs::is_directory(folder, error) || error) {
        return std::nullopt;
    }
    return folder.lexically_normal().string();
}

}  // namespace tessivar::app

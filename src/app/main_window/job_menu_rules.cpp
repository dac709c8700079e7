/*
 * Builds the job list's popup menu and its question texts from a snapshot of the selection, and
 * works out which stored folder may be opened. JobMenuFor fills a plain JobMenu value without
 * touching widgets, and the window applies it. LocalFolderToOpen resolves a stored local path
 * against the application folder and keeps it only when it names an existing folder.
 * DestinationFolderToOpen first resolves a local destination with date tokens through the engine's
 * dated-folder lookup, then passes the result through the same check.
 */
#include "app/main_window/job_menu_rules.h"

#include <filesystem>
#include <system_error>

#include "engine/backup_location.h"
#include "engine/summary.h"
#include "platform/dated_folders.h"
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
    // A selected row past the end counts as no selection: the generic captions are used and Row
    // stays -1.
    if (selection.SelectedRow && *selection.SelectedRow < selection.RowCount) {
        menu.RunCaption =
            QStringLiteral("執行「") + selection.SelectedName + QStringLiteral("」備份工作");
        menu.RunEnabled = true;
        menu.EditCaption =
            QStringLiteral("編輯「") + selection.SelectedName + QStringLiteral("」備份設定");
        menu.Row = static_cast<int>(*selection.SelectedRow);
        menu.FoldersEnabled = true;
        // Preview alone is held back while a run goes on; the folder and browse items stay
        // enabled.
        menu.PreviewEnabled = !selection.Running;
        menu.BrowseEnabled = true;
    } else {
        menu.RunCaption = QStringLiteral("執行指定備份工作");
        menu.EditCaption = QStringLiteral("建立新的備份工作");
    }
    return menu;
}

QString RunSelectedQuestion(const QString& name) {
    return QStringLiteral("您確定要執行「") + name + QStringLiteral("」備份工作嗎？");
}

QString RestoreSelectedQuestion(const QString& name, const QString& folder,
                                std::int64_t newerFiles) {
    QString question = QStringLiteral("您確定要將「") + name + QStringLiteral("」的備份還原到「") +
                       folder +
                       QStringLiteral(
                           "」嗎？\n\n這個資料夾中的檔案將被備份中的檔案取代"
                           "（被取代的檔案會先移到資源回收筒）。");
    if (newerFiles > 0) {
        question += QStringLiteral("\n\n注意：這個資料夾中有 %1 個檔案比備份中的還新。")
                        .arg(QString::fromStdString(GroupedNumber(newerFiles)));
    }
    return question;
}

std::optional<std::string> LocalFolderToOpen(const std::string& storedPath,
                                             const std::string& appFolder) {
    const std::string path = TrimBlanks(storedPath);
    // Blanks are trimmed first; anything PathKindOf does not call Local is refused.
    if (path.empty() || PathKindOf(path) != PathKind::Local) {
        return std::nullopt;
    }
    fs::path folder(path);
    if (folder.is_relative()) {
        folder = fs::path(appFolder) / folder;
    }
    std::error_code error;
    // An error from is_directory also refuses the folder. Example: appFolder "/opt/app" and stored
    // "logs/../data" give "/opt/app/data", normalised lexically without resolving links.
    if (!fs::is_directory(folder, error) || error) {
        return std::nullopt;
    }
    return folder.lexically_normal().string();
}

std::optional<std::string> DestinationFolderToOpen(const std::string& storedSource,
                                                   const std::string& storedDestination,
                                                   const std::string& appFolder) {
    const std::string destination = TrimBlanks(storedDestination);
    // A destination without date fields, or not local, takes the plain path; the untrimmed stored
    // text is passed, and LocalFolderToOpen trims it itself.
    if (!HasDateFields(destination) || PathKindOf(destination) != PathKind::Local) {
        return LocalFolderToOpen(storedDestination, appFolder);
    }
    // Relative paths lie in the application folder, as in a run.
    const auto inAppFolder = [&appFolder](const std::string& path) {
        // Here a relative path is any that does not start with '/'; it is joined after
        // AddBackslash(appFolder), and an empty path stays empty.
        return !path.empty() && path.front() != '/' ? AddBackslash(appFolder) + path : path;
    };
    // Only the two paths of the record are filled. The engine picks the dated folder from them and
    // the system clock, and its answer must still be an existing local folder.
    JobRecord job;
    job.Source.Path = inAppFolder(TrimBlanks(storedSource));
    job.Destination.Path = inAppFolder(destination);
    const SystemClock clock;
    return LocalFolderToOpen(tessivar::DestinationFolderToOpen(job, clock), appFolder);
}

}  // namespace tessivar::app

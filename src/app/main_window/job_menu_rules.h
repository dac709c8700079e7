// What the job list's popup menu offers and what its double click asks, from the list's
// rows and selection; which stored folder path may be opened in the file manager.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessivar::app {

inline constexpr const char* kOpenSourceFolderCaption = "開啟來源資料夾";
inline constexpr const char* kOpenDestinationFolderCaption = "開啟目標資料夾";

struct JobMenu {
    bool Shown = false;  // an empty list shows no menu
    QString RunCaption;
    bool RunEnabled = false;
    QString EditCaption;
    bool EditEnabled = false;
    int Row = -1;  // carried by the run, edit and preview items: the selected row, or -1
    bool FoldersEnabled = false;
    // The preview of the selected job: never while a run goes on.
    bool PreviewEnabled = false;
    // The backups of the selected job, to browse and restore from (also while a run goes
    // on: only the restore waits for it).
    bool BrowseEnabled = false;
};

struct JobListSelection {
    std::size_t RowCount = 0;
    std::optional<std::size_t> SelectedRow;
    QString SelectedName;
    // The job editor exists, so the edit item can open it.
    bool EditorAvailable = false;
    // A run or restore goes on.
    bool Running = false;
};

JobMenu JobMenuFor(const JobListSelection& selection);

// The question of a double click on the selected job.
QString RunSelectedQuestion(const QString& name);
// The question before the selected job's backup is copied back: the job's name, the
// folder whose files the backup will replace, and how many of them are newer than their
// backup (a restore would put older versions over them, moving these to the trash).
QString RestoreSelectedQuestion(const QString& name, const QString& folder,
                                std::int64_t newerFiles);

// The folder to show for a job's stored source or destination path: a local path (a
// relative one lies in the application folder) naming an existing folder. Never an ftp
// address; nothing for a path with unexpanded date tokens that names no folder yet.
std::optional<std::string> LocalFolderToOpen(const std::string& storedPath,
                                             const std::string& appFolder);

// The folder to show for a job's destination: for a destination with date tokens the
// dated folder of its newest backup (the folder before the first token while there is
// none), else as LocalFolderToOpen.
std::optional<std::string> DestinationFolderToOpen(const std::string& storedSource,
                                                   const std::string& storedDestination,
                                                   const std::string& appFolder);

}  // namespace tessivar::app

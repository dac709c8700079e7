// The rows of the run-log list and its commands, kept in step with the index file
// Log/SPFlog.log: load at start-up, a row per run, delete the chosen rows with their log
// files, clear everything, and which log file a row may open.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "log/log_index.h"

namespace tessivar::app {

// The window title while the log list is shown: the program title and the row count.
QString LogPaneTitle(std::size_t rows);

// The log file a row may open: an existing file directly in the application folder's Log
// folder once links are resolved (a row's path comes from the index file, which anyone
// may edit).
std::optional<std::string> OpenableLogFile(const std::string& named, const std::string& appFolder);

class LogListModel {
public:
    // rows: a list kept by the model's owner (the session's), or none for one of its own.
    explicit LogListModel(std::string appFolder, LogList* rows = nullptr);
    LogListModel(const LogListModel&) = delete;
    LogListModel& operator=(const LogListModel&) = delete;

    // Replaces the rows with the index; creates the Log folder and an empty index when the
    // index cannot be read.
    void Load();
    // Rewrites the index from the rows; failures are ignored by the callers.
    bool Save() const;
    // A row at the end; the index is written by the next Save.
    void Add(const LogRow& row);

    const std::string& AppFolder() const { return appFolder_; }
    std::size_t RowCount() const { return list_->Rows.size(); }
    const LogRow& Row(std::size_t row) const { return list_->Rows[row]; }
    const std::vector<LogRow>& Rows() const { return list_->Rows; }

    // Removes the given rows with their log files and saves the index. False, with nothing
    // done, when the list is empty.
    bool DeleteRows(const std::vector<std::size_t>& rows);
    // Removes every row and every ".txt" file of the Log folder and saves the (empty)
    // index. False, with nothing done, when the list is empty.
    bool ClearAll();

    // The log file of a row, resolved, when it may be handed to the desktop: the index is a
    // text file anyone can edit, so only an existing file lying directly in this
    // application's Log folder is opened (after following symbolic links).
    std::optional<std::string> OpenableLogFile(std::size_t row) const;

private:
    std::string appFolder_;
    LogList ownRows_;
    LogList* list_;
};

}  // namespace tessivar::app

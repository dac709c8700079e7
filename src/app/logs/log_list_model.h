// Folder logs/: the run-log list and the log viewer.
//
// The rows of the run-log list and its commands over the session's log rows, which keep
// the index file Log/SPFlog.log in step: load at start-up, delete the chosen rows with
// their log files, clear everything, and which log file a row may open.
#pragma once

#include <QString>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/job_session.h"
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
    explicit LogListModel(JobSession& session) : session_(session) {}
    LogListModel(const LogListModel&) = delete;
    LogListModel& operator=(const LogListModel&) = delete;

    std::size_t RowCount() const { return Rows().size(); }
    const LogRow& Row(std::size_t row) const { return Rows()[row]; }
    const std::vector<LogRow>& Rows() const { return session_.Logs().Rows; }

    // Removes the given rows with their log files and saves the index. False, with nothing
    // done, when the list is empty.
    bool DeleteRows(const std::vector<std::size_t>& rows);
    // Removes every row and every ".txt" file of the Log folder and saves the (empty)
    // index. False, with nothing done, when the list is empty.
    bool ClearAll();
    // The rows whose log was last written before `before`, with their files, and the old
    // log files that no row names; returns the rows removed.
    std::vector<std::size_t> RemoveLogsBefore(std::filesystem::file_time_type before);

    // The log file of a row, resolved, when it may be handed to the desktop: the index is a
    // text file anyone can edit, so only an existing file lying directly in this
    // application's Log folder is opened (after following symbolic links).
    std::optional<std::string> OpenableLogFile(std::size_t row) const;

private:
    JobSession& session_;
};

}  // namespace tessivar::app

/*
 * Runs the log list's commands over the session's log rows: the model holds none itself and reads
 * them through session_ on each call. It hands deletion, clearing and old-log removal to the
 * session, and refuses delete and clear when there are no rows.
 */
#include "app/logs/log_list_model.h"

#include "app/main_window/program_title.h"
#include "log/run_log_reader.h"

namespace tessivar::app {

QString LogPaneTitle(std::size_t rows) {
    return QString::fromUtf8(kProgramTitle) + QStringLiteral(" [ 備份紀錄總計：") +
           QString::number(rows) + QStringLiteral(" 筆 ]");
}

bool LogListModel::DeleteRows(const std::vector<std::size_t>& rows) {
    if (Rows().empty()) {
        return false;
    }
    session_.DeleteLogRows(rows);
    return true;
}

bool LogListModel::ClearAll() {
    if (Rows().empty()) {
        return false;
    }
    session_.ClearLogs();
    return true;
}

std::vector<std::size_t> LogListModel::RemoveLogsBefore(std::filesystem::file_time_type before) {
    return session_.RemoveLogsBefore(before);
}

// A row past the end gives no file; the path is checked against the session's application folder.
std::optional<std::string> LogListModel::OpenableLogFile(std::size_t row) const {
    if (row >= Rows().size()) {
        return std::nullopt;
    }
    return app::OpenableLogFile(Rows()[row].LogFile, session_.AppFolder());
}

std::optional<std::string> OpenableLogFile(const std::string& named, const std::string& appFolder) {
    return LogFolderFile(named, appFolder);
}

}  // namespace tessivar::app

/*
 * Runs the log list's commands over a LogList through the log-index functions and the application
 * folder; list_ points at the caller's list or, when none is given, at ownRows_.
 */
#include "app/log_list_model.h"

#include <utility>

#include "app/program_title.h"
#include "log/run_log_reader.h"

namespace tessivar::app {

QString LogPaneTitle(std::size_t rows) {
    return QString::fromUtf8(kProgramTitle) + QStringLiteral(" [ 備份紀錄總計：") +
           QString::number(rows) + QStringLiteral(" 筆 ]");
}

// list_ may point at the model's own ownRows_, which is why copying the model is disabled.
LogListModel::LogListModel(std::string appFolder, LogList* rows)
    : appFolder_(std::move(appFolder)), list_(rows != nullptr ? rows : &ownRows_) {}

void LogListModel::Load() {
    LoadLog(*list_, appFolder_);
}

bool LogListModel::Save() const {
    return SaveLog(*list_, appFolder_);
}

void LogListModel::Add(const LogRow& row) {
    list_->Rows.push_back(row);
}

// An empty list returns false before the index is touched.
bool LogListModel::DeleteRows(const std::vector<std::size_t>& rows) {
    if (list_->Rows.empty()) {
        return false;
    }
    DeleteLogRows(*list_, rows, appFolder_);
    return true;
}

bool LogListModel::ClearAll() {
    if (list_->Rows.empty()) {
        return false;
    }
    ClearAllLogs(*list_, appFolder_);
    return true;
}

// A row past the end gives no file instead of indexing outside Rows.
std::optional<std::string> LogListModel::OpenableLogFile(std::size_t row) const {
    if (row >= list_->Rows.size()) {
        return std::nullopt;
    }
    return app::OpenableLogFile(list_->Rows[row].LogFile, appFolder_);
}

std::optional<std::string> OpenableLogFile(const std::string& named, const std::string& appFolder) {
    return LogFolderFile(named, appFolder);
}

}  // namespace tessivar::app

#include "log/run_log_reader.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "log/log_index.h"
#include "platform/cp950.h"
#include "platform/text_file.h"

namespace tessivar {

RunLogText ReadRunLogText(const std::string& path) {
    RunLogText result;
    std::string bytes;
    result.ErrorCode = ReadFileBytes(path, bytes);
    if (result.ErrorCode != 0) {
        return result;
    }
    for (const std::string& line : SplitTextLines(DecodeCp950(bytes))) {
        result.Text += line;
        result.Text += '\n';
    }
    return result;
}

std::vector<LogRow> RunsNewestFirst(const std::string& appFolder, std::string_view jobName) {
    std::string bytes;
    if (ReadFileBytes(LogIndexPath(appFolder), bytes) != 0) {
        return {};
    }
    std::vector<LogRow> runs;
    const std::vector<LogRow> rows = ParseLogIndex(DecodeCp950(bytes));
    // Rows are appended as runs end, so the newest run is the last matching row.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (jobName.empty() || row->JobName == jobName) {
            runs.push_back(*row);
        }
    }
    return runs;
}

std::optional<std::string> LatestRunLogFile(const std::string& appFolder,
                                            std::string_view jobName) {
    for (const LogRow& row : RunsNewestFirst(appFolder, jobName)) {
        if (!row.LogFile.empty()) {
            return row.LogFile;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LogFolderFile(const std::string& named, const std::string& appFolder) {
    namespace fs = std::filesystem;
    const fs::path path(named);
    // A relative name would depend on the current folder.
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path file = fs::canonical(path, error);
    if (error || !fs::is_regular_file(file, error) || error) {
        return std::nullopt;
    }
    const fs::path folder = fs::canonical(fs::path(LogFolderPath(appFolder)), error);
    if (error || file.parent_path() != folder) {
        return std::nullopt;
    }
    return file.string();
}

}  // namespace tessivar

/*
 * Finds aged run logs for the start-up cleanup, removes the ones no row names, and measures the
 * Log folder. Both age checks go through WrittenBefore. It counts only a regular file, not a
 * symbolic link, whose write time can be read. Any file-system error makes a file count as not
 * old, so the cleanup keeps it.
 */
#include "log/log_cleanup.h"

#include <set>
#include <system_error>

namespace tessivar {

namespace fs = std::filesystem;

namespace {

bool WrittenBefore(const fs::path& file, fs::file_time_type before) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || error) {
        return false;
    }
    const fs::file_time_type written = fs::last_write_time(file, error);
    return !error && written < before;
}

}  // namespace

std::vector<std::size_t> RowsWithLogsBefore(const std::vector<LogRow>& rows,
                                            const std::string& appFolder,
                                            fs::file_time_type before) {
    const fs::path folder = LogFolderPath(appFolder);
    std::vector<std::size_t> old;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const fs::path file = rows[i].LogFile;
        // The row's path must sit directly in the Log folder. A path in a sub-folder or in any
        // other folder is never reported, whatever its age.
        if (file.parent_path() == folder && WrittenBefore(file, before)) {
            old.push_back(i);
        }
    }
    return old;
}

void RemoveUnlistedLogsBefore(const std::vector<LogRow>& rows, const std::string& appFolder,
                              fs::file_time_type before) {
    std::set<std::string> listed;
    for (const LogRow& row : rows) {
        listed.insert(row.LogFile);
    }
    std::error_code error;
    // A folder that cannot be listed leaves the iterator at its end, so nothing is removed. A row
    // protects a file only when its text equals the path the listing gives, which is the folder
    // path, a slash and the name.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(LogFolderPath(appFolder), error)) {
        const fs::path& file = entry.path();
        if (EndsWithTxt(file.filename().string()) && !listed.contains(file.string()) &&
            WrittenBefore(file, before)) {
            fs::remove(file, error);
        }
    }
}

std::uintmax_t LogFolderBytes(const std::string& appFolder) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(LogFolderPath(appFolder), error)) {
        std::error_code sizeError;
        if (entry.is_regular_file(sizeError)) {
            const std::uintmax_t size = entry.file_size(sizeError);
            if (!sizeError) {
                total += size;
            }
        }
    }
    return total;
}

}  // namespace tessivar

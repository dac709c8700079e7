// Old run logs removed at start-up, when the user has asked for it: the list's rows whose
// log file has not been written for a number of days, and old log files no row names.
// The size of the Log folder tells when to suggest it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "log/log_index.h"

namespace tessivar {

// The rows whose log file (a file of the Log folder) was last written before `before`. A
// row whose file is gone is not counted: nothing says how old it is.
std::vector<std::size_t> RowsWithLogsBefore(const std::vector<LogRow>& rows,
                                            const std::string& appFolder,
                                            std::filesystem::file_time_type before);

// Removes the ".txt" files of the Log folder (any letter case, as "clear all" takes them)
// last written before `before` that no row of the list names; failures are ignored.
void RemoveUnlistedLogsBefore(const std::vector<LogRow>& rows, const std::string& appFolder,
                              std::filesystem::file_time_type before);

// The bytes of the files directly in the Log folder; 0 when it cannot be listed.
std::uintmax_t LogFolderBytes(const std::string& appFolder);

}  // namespace tessivar

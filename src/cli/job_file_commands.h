// quillmere-cli export FILE and import FILE: the job file written to a file of its own
// format, and such a file made the job file, with the window's checks and messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivar::cli {

// Writes every job to the file (asking first, on a terminal, before it replaces one; --yes
// replaces it without asking). Only reads the application folder.
int ExportJobs(const std::string& appFolder, const std::vector<std::string_view>& args,
               const std::string& workingFolder);
// Replaces the job file with the file's jobs; the previous job file is kept as
// Backup.rtm.bak. A file without a job is refused and nothing changes.
int ImportJobs(const std::string& appFolder, const std::vector<std::string_view>& args,
               const std::string& workingFolder);

}  // namespace tessivar::cli

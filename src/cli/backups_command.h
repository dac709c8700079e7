// quillmere-cli backups NAME [--json]: the versions of a job whose destination has date
// tokens, newest first, with what each holds and what removing it alone would free. Only
// reads, so it runs beside the window program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivar::cli {

// The arguments after "backups". Exit status 0, or 2 for bad usage or an unknown job, 1
// when the job file cannot be read.
int ListBackups(const std::string& appFolder, const std::vector<std::string_view>& args);

}  // namespace tessivar::cli

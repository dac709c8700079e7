// quillmere-cli log [NAME|FILE]: prints a run log as UTF-8. It only reads, so it needs no
// instance lock and runs beside the window program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivar::cli {

// Prints the log of the job's newest run (of the newest run of any job without an
// argument), or the given log file; returns the exit status: 0 printed, 1 the file could
// not be read, 2 bad usage or no run of that name.
int PrintRunLog(const std::string& appFolder, const std::vector<std::string_view>& args);

}  // namespace tessivar::cli

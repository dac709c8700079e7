// Which commands change the application folder's data and so need the instance lock. The
// others only read (a verification writes a log file of its own) and run alongside the
// window program.
#pragma once

#include <string_view>
#include <vector>

namespace tessivar::cli {

// The arguments after any leading option such as --quiet-if-window-runs.
bool CommandWrites(const std::vector<std::string_view>& args);

}  // namespace tessivar::cli

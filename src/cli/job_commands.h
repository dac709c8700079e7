// The commands that make, change, remove and show jobs: add, set, remove and show. A job is
// made and changed by the job editor's own rules and checks, and the job file written by
// the same saver, so the file is the one the window would write for the same input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar::cli {

// True for the commands of this file.
bool IsJobCommand(std::string_view command);

// Runs one of them (args[0] is the command); returns the exit status: 0 done, 1 the job
// file could not be read or written, 2 bad usage, no such job or a check refused the job
// (its message on stderr; nothing is written then). Relative folders are taken against
// the current folder, where the command was given.
int RunJobCommand(const std::string& appFolder, const std::vector<std::string_view>& args);

}  // namespace tessivar::cli

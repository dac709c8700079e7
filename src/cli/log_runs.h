// quillmere-cli log NAME --runs and --run N: a job's past runs from the list of runs, newest
// first, and the log of one of them, so that the log of a backup can still be read after a
// restore or a later run. Only reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivar::cli {

// The log file a command chose; a row's file outside the Log folder is never opened.
struct LogFileChoice {
    std::optional<std::string> File;
    std::string Refused;  // that row's file, to say why nothing was opened
};

// The file a row of the list names, when it lies in the Log folder.
LogFileChoice ChosenLogFile(const std::string& appFolder, const std::string& named);

// The number of --run: 1 or more.
std::optional<int> RunNumber(std::string_view text);

// Prints the job's runs, numbered from 1 for the newest: start, kind, status and counts.
// Returns the exit status: 0, or 2 when the job has no run in the list.
int PrintJobRuns(const std::string& appFolder, std::string_view jobName);

// The log file of the job's run number `run` (1 the newest); nothing chosen when it has no
// such run.
LogFileChoice JobRunLogFile(const std::string& appFolder, std::string_view jobName, int run);

}  // namespace tessivar::cli

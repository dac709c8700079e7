// Reading run logs back for people: the files stay code page 950 with CR LF line ends; what
// is shown or printed is UTF-8 with LF line ends.
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_index.h"

namespace tessivar {

struct RunLogText {
    int ErrorCode = 0;  // errno of the failed open or read; 0 on success
    std::string Text;   // UTF-8, each line ending in LF
};

// A log file read a piece at a time, so that a long log can be shown while it is read:
// each piece holds whole lines only (a line is never cut, nor a character of two bytes).
class RunLogChunks {
public:
    static constexpr std::size_t kChunkBytes = 256 * 1024;

    // Opens the file; 0 or the errno of the failed open.
    int Open(const std::string& path);
    // The next piece, UTF-8, each line ending in LF; false (and nothing) at the end of the
    // file. ErrorCode() then tells whether a read failed.
    bool Next(std::string& text);
    int ErrorCode() const { return error_; }

private:
    std::ifstream file_;
    std::string carry_;  // the start of a line whose end has not been read yet
    int error_ = 0;
    bool ended_ = false;
};

// The whole log file decoded from code page 950; a byte sequence that is not code page 950
// shows as U+FFFD, so a damaged file still reads.
RunLogText ReadRunLogText(const std::string& path);

// The job's rows of the application folder's list of runs (every row when jobName is
// empty), newest first; empty when the list cannot be read. Only reads.
std::vector<LogRow> RunsNewestFirst(const std::string& appFolder, std::string_view jobName);

// The log file of the job's newest run in the application folder's list of runs (of the
// newest run of any job when jobName is empty); empty when the list holds no such run or
// cannot be read. Only reads: a missing list is not made.
std::optional<std::string> LatestRunLogFile(const std::string& appFolder, std::string_view jobName);

// The file a row of the list of runs names, resolved, when it is a file of the application
// folder's Log folder itself; nothing otherwise (a relative name, a file elsewhere, a link
// out of the folder): a list that was edited by hand must not open any file of the system.
std::optional<std::string> LogFolderFile(const std::string& named, const std::string& appFolder);

}  // namespace tessivar

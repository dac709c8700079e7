// The list of past runs and its index file Log/SPFlog.log: one line per run with eight
// quoted texts separated by commas, code page 950, CR LF, rewritten whole.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

inline constexpr const char* kLogFolderName = "Log";
inline constexpr const char* kLogIndexFileName = "SPFlog.log";

// One run of the list, as the index file and the log list hold it.
struct LogRow {
    std::string JobName;
    std::string Status;  // "備份完成", "備份中斷", "還原完成" ...
    // Grouped whole numbers ("1,234").
    std::string FilesCopied;
    std::string FilesUnchanged;
    std::string FilesFailed;
    // General date texts.
    std::string RunStart;
    std::string NextRun;
    std::string LogFile;  // full path of the run's log file

    bool operator==(const LogRow&) const = default;
};

// The fields in the order of the index file's line and of the log list's columns.
inline constexpr std::array<std::string LogRow::*, 8> kLogRowFields = {
    &LogRow::JobName,     &LogRow::Status,   &LogRow::FilesCopied, &LogRow::FilesUnchanged,
    &LogRow::FilesFailed, &LogRow::RunStart, &LogRow::NextRun,     &LogRow::LogFile,
};

struct LogList {
    std::vector<LogRow> Rows;
};

// appFolder + "/Log", and the index file inside it.
std::string LogFolderPath(const std::string& appFolder);
std::string LogIndexPath(const std::string& appFolder);

// Replaces the list with the rows of the index; creates the Log folder and an empty index
// when the index cannot be read (the list then stays empty).
void LoadLog(LogList& list, const std::string& appFolder);
// Rewrites the index from the list (atomically). False on failure.
bool SaveLog(const LogList& list, const std::string& appFolder);
// The same, the Log folder made first when it is missing, with the message to show when
// the index could not be written (empty when it was): the index's path and the system's
// reason.
std::string SaveLogReportingFailure(const LogList& list, const std::string& appFolder);
// Creates each level of the folder path in turn, ignoring every failure.
void MakeFolderPath(const std::string& path);
// Removes the rows whose indexes are given (indexes out of range are ignored), deleting
// their log files (failures ignored; a file that a kept row still names stays), then saves
// the index. Nothing happens to an empty list.
void DeleteLogRows(LogList& list, const std::vector<std::size_t>& rows,
                   const std::string& appFolder);
// Removes every row and every file of the Log folder whose name ends in ".txt" in any
// letter case (the index and sub-folders stay), then saves the (empty) index. Nothing
// happens to an empty list.
void ClearAllLogs(LogList& list, const std::string& appFolder);

// A name ending in ".txt" in any letter case: the files "clear all" takes.
bool EndsWithTxt(std::string_view name);

// One line of the index (UTF-8, without the line end): the eight texts in double quotes,
// separated by commas. Text code page 950 cannot hold is escaped as in the run log.
std::string FormatLogIndexLine(const LogRow& row);

// The rows of an index text (UTF-8): fields separated by commas and line ends, eight to a
// row; a quoted field is taken without its quotes and may hold commas. Blank lines between
// rows are skipped; a last row with fewer than eight fields is dropped.
std::vector<LogRow> ParseLogIndex(std::string_view text);

}  // namespace tessivar

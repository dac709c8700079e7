// Run summaries, byte-count texts and the free-space caption.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_stats.h"
#include "jobs/job_record.h"
#include "log/log_index.h"
#include "platform/clock.h"

namespace tessivar {

class RunLog;

// A whole number grouped by thousands: 1,234,567.
std::string GroupedNumber(std::int64_t value);

enum class SizeTextMode { Plain = 0, Scaled = 1, Both = 2 };
// "1,536 bytes", "1.50 KB", "1,536 bytes (1.50 KB)".
std::string SizeText(std::int64_t value, SizeTextMode mode);

// One line of a summary block: its label and its value.
struct SummaryLine {
    std::string_view Label;
    std::string Value;
};

// The sixteen-line block of a backup (and after them the lines of a job's version, when it
// keeps versions) and the nine-line block of a restore, lines joined by CR LF, "&" doubled.
std::string RunSummaryBlock(const JobRecord& job, const RunStats& stats,
                            const std::vector<SummaryLine>& versionLines = {});
std::string RestoreSummaryBlock(const JobRecord& job, const RunStats& stats);
// The lines joined by CR LF, "&" doubled.
std::string JoinSummaryLines(const std::vector<SummaryLine>& lines);
// Writes a summary block into the log: empty line, separator, the source folder line, the
// second folder line (its label and folder), the block, separator, empty line.
void WriteSummaryFrame(RunLog& log, std::string_view sourcePath, std::string_view folderLabel,
                       std::string_view folder, const std::string& block);
// "1 分 05 秒": the time from start to end, none when the clock went back.
std::string ElapsedText(DateTime start, DateTime end);

// Writes the summary into the log (empty line, separator, the two folder lines with the
// destination expanded anew, the block, separator, empty line) and returns the log-list row.
LogRow WriteRunSummary(const JobRecord& job, const RunStats& stats, RunLog& log, const Clock& clock,
                       const std::vector<SummaryLine>& versionLines = {});
LogRow WriteRestoreSummary(const JobRecord& job, const RunStats& stats, RunLog& log,
                           const Clock& clock);

// "目標容量剩餘：1,073,741,824 bytes 總計：4,294,967,296 bytes ( 25.00% ) 可用".
std::string FreeSpaceCaption(std::int64_t freeBytes, std::int64_t totalBytes);

// The folder a job's backup goes to at this moment: the destination with its date tokens
// expanded, followed by the last component of the source folder.
std::string BackupFolder(const JobRecord& job, const Clock& clock);

// The backup folder's name for a source that has no last component of its own ("/").
inline constexpr std::string_view kRootBackupName = "root";

// The name a run appends to the destination: the last component of the path once "."
// and ".." are resolved; without a "/" the first character of the text. "/home/u/Docs/"
// gives "Docs", "/home/u/.." gives "home", "data" gives "d", and "/" gives "root".
std::string LastPathComponent(std::string_view path);

}  // namespace tessivar

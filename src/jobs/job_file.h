// The job file Backup.rtm: one job a line, TAB after every field, code page 950, CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "jobs/job_record.h"
#include "jobs/missed_run_prompt.h"
#include "platform/clock.h"

namespace tessivar {

inline constexpr const char* kJobFileName = "Backup.rtm";

std::string JobFilePath(const std::string& appFolder);

struct JobFileLoadResult {
    bool Loaded = false;       // at least one job was accepted
    int ErrorCode = 0;         // errno when the file exists but could not be read
    std::string ErrorMessage;  // the message box text for that failure; empty otherwise
    bool Saved = false;        // a schedule was moved by a "later" answer and the file rewritten
};

// Empties the table, reads the file and asks about every missed run.
JobFileLoadResult LoadJobFile(JobTable& table, const std::string& appFolder, const Clock& clock,
                              MissedRunPrompt& prompt);

// The same over the bytes of a job file (for imports and the fuzzer). Does not save.
// movedSchedule is set when a "later" answer moved a NextRun.
bool LoadJobsFromBytes(JobTable& table, std::string_view bytes, const Clock& clock,
                       MissedRunPrompt& prompt, bool* movedSchedule = nullptr);

// One line of the file, without its line end; empty for a comment or a short line.
std::optional<JobRecord> ParseJobLine(std::string_view line);
// The 17 fields, each followed by a TAB.
std::string FormatJobLine(const JobRecord& job);

// Writes every job that is not Deleted, trimming the name and both paths in the record
// first. False when the file could not be written, or when a text has no place in code
// page 950; the old file is then unchanged.
bool SaveJobFile(JobTable& table, const std::string& appFolder);

}  // namespace tessivar

// The job file Backup.rtm: one job a line, TAB after every field, code page 950, CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"
#include "jobs/missed_run_prompt.h"
#include "platform/clock.h"

namespace tessivar {

inline constexpr const char* kJobFileName = "Backup.rtm";

std::string JobFilePath(const std::string& appFolder);

// A run missed while the program was not running, found by the loader: the job and the
// question to ask about it.
struct MissedRun {
    std::size_t JobIndex = 0;
    MissedRunQuestion Question;
    // Where "later" moves NextRun: the schedule caught up to the moment of the load. Empty
    // when the schedule has no next run; NextRun then stays.
    std::optional<DateTime> CaughtUp;
};

struct JobFileLoadResult {
    bool Loaded = false;                // at least one job was accepted
    int ErrorCode = 0;                  // errno when the file exists but could not be read
    std::string ErrorMessage;           // the message box text for that failure; empty otherwise
    std::vector<MissedRun> MissedRuns;  // in file order; nobody has been asked yet
    // Lines (counted from 1) that were not loaded because a field holds a CR, and a message
    // naming them; empty when there are none. The other jobs load as usual; a refused
    // line is gone from the file once it is next saved.
    std::vector<std::size_t> RefusedLines;
    std::string RefusedMessage;
};

// Empties the table and reads the file. Asks nobody: the missed runs come back in the
// result, for AskMissedRuns or ApplyMissedRunAnswer.
JobFileLoadResult LoadJobFile(JobTable& table, const std::string& appFolder, const Clock& clock);

// The same over the bytes of a job file (for imports and the fuzzer).
JobFileLoadResult LoadJobsFromBytes(JobTable& table, std::string_view bytes, const Clock& clock);

// "Later" moves the job's NextRun to the caught-up time; "now" leaves it past, so the
// scheduler runs the job at its next tick. True when NextRun moved.
bool ApplyMissedRunAnswer(JobTable& table, const MissedRun& missed, const MissedRunAnswer& answer);

// Asks about each missed run in turn and applies the answers. Once a prompt has timed out
// nobody is asked again: the remaining runs take that prompt's answer. True when a NextRun
// moved; the caller then saves the job file.
bool AskMissedRuns(JobTable& table, const std::vector<MissedRun>& missedRuns,
                   MissedRunPrompt& prompt);

// One line of the file, without its line end; empty for a comment, a short line and a
// line whose fields hold a CR.
std::optional<JobRecord> ParseJobLine(std::string_view line);
// The 17 fields, each followed by a TAB; then, for a job that uses versions or keep rules,
// the fields that hold them.
std::string FormatJobLine(const JobRecord& job);

enum class JobFileSaveStatus { Saved, TextRefused, WriteFailed };

struct JobFileSaveResult {
    JobFileSaveStatus Status = JobFileSaveStatus::Saved;
    int ErrorCode = 0;    // errno when the file could not be written
    std::string Message;  // why nothing was saved, for a message box; empty when saved
    bool Ok() const { return Status == JobFileSaveStatus::Saved; }
};

// Writes every job that is not Deleted, trimming the name and both paths in the record
// first. Bytes that did not decode when the file was loaded are written back as they
// were. Nothing is written when a text holds a TAB, CR or LF (it would shift the fields
// of its line) or a character that code page 950 cannot hold, or when the file cannot be
// written: the old file is then unchanged and the result says why.
JobFileSaveResult SaveJobFile(JobTable& table, const std::string& appFolder);
// The same into another file of this format (an export).
JobFileSaveResult SaveJobsToFile(JobTable& table, const std::string& path);

}  // namespace tessivar

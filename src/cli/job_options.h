// The options of `add` and `set`, one for every field of a job. What is not given stays as
// it is (for `add`: as the job editor fills in a new job).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"
#include "platform/date_time.h"
#include "schedule/schedule_checks.h"

namespace tessivar::cli {

struct JobOptions {
    std::optional<std::string> Name;  // set --name NEW
    std::optional<std::string> Source;
    std::optional<std::string> Destination;
    std::optional<std::string> Filter;     // masks as typed
    std::optional<std::string> FilterSet;  // the name of a filter set
    std::optional<bool> Exclude;
    std::optional<bool> SubFolders;
    std::optional<bool> Trash;
    std::optional<BackupMode> Mode;
    std::optional<int> Compare;  // kCompareTime, kCompareSize, kCompareNewOnly bits
    std::optional<StepCounts> Every;
    std::optional<int> Skip;  // bits as ExcludedWeekdays
    // --next as given; a text that is no date is refused with the schedule page's message.
    std::optional<std::string> Next;
    std::optional<bool> Versions;  // --versions on|off
    // --keep-last, --keep-days, --keep-weeks, --keep-months, --keep-years, --keep-free-gb in
    // the order of KeepRules::All(): a count, or empty ("none") to clear the rule.
    using KeepOption = std::optional<std::optional<int>>;
    std::array<KeepOption, KeepRules::kCount> Keep;
    bool Yes = false;  // the answer to the question about a missing source folder

    bool ChangesSchedule() const { return Every || Skip || Next; }
};

struct ParsedJobOptions {
    JobOptions Options;
    std::string Error;  // a usage error; empty when the options were understood
};

// Reads the options after the job's name. `--name` is taken only when renaming is allowed
// (set). Relative folders are made absolute against the working folder, so that they mean
// what they meant where the command was typed.
ParsedJobOptions ParseJobOptions(const std::vector<std::string_view>& args, bool allowRename,
                                 const std::string& workingFolder);

// --next: ISO 8601 ("2026-12-14T09:30", seconds optional, "T" or a blank) or the
// program's own date form ("2026/12/14 上午 09:30:00").
std::optional<DateTime> ParseNextRunText(std::string_view text);

}  // namespace tessivar::cli

// quillmere-cli verify NAME [--content] [--json]: compares a job's backup with its source,
// prints the summary (or one JSON object) and writes a verification log into Log/. It adds
// no row to the list of runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"
#include "platform/clock.h"

namespace tessivar::cli {

struct VerifyArguments {
    std::string_view Name;
    bool Content = false;
    bool Json = false;
};

// The arguments after "verify"; empty when they are not one name and the options.
std::optional<VerifyArguments> ParseVerifyArguments(const std::vector<std::string_view>& args);

// Verifies the job's backup; true when it matches its source.
bool VerifyJobBackup(const std::string& appFolder, const JobRecord& job,
                     const VerifyArguments& arguments, const Clock& clock);

}  // namespace tessivar::cli

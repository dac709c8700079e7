// The command line's objects for scripts (--json): a job, a run's summary and a
// verification's summary, each one JSON object on one line (JSON Lines). README.md lists
// their fields.
#pragma once

#include <string>
#include <string_view>

#include "engine/backup_verify.h"
#include "engine/run_driver.h"
#include "jobs/job_record.h"

namespace tessivar::cli {

// waitingFor: the folder of the disk the job waits for, when it is due while that disk is
// away; nullptr otherwise.
std::string JobJson(const JobRecord& job, const std::string* waitingFor = nullptr);
std::string RunJson(const RunResult& result);
std::string VerifyJson(std::string_view jobName, const VerifyResult& result,
                       std::string_view logPath);

// "ok", "failed" (some item failed) or "cancelled".
std::string_view RunStatusWord(const RunResult& result);

}  // namespace tessivar::cli

// The job file as the commands that change jobs read it: nobody is asked about missed runs
// and nothing is written while it loads, so a refused change leaves the file as it was and
// a saved one changes no other job (a missed run stays due, for run --due). The core's
// messages go to stderr with a terminal's line ends.
#pragma once

#include <string>
#include <string_view>

#include "engine/job_session.h"

namespace tessivar::cli {

// Exit statuses of these commands.
enum JobCommandStatus { kJobDone = 0, kJobFileFailed = 1, kJobRefused = 2 };

// A message of the core on stderr, with the line ends of a terminal.
void PrintCoreMessage(const std::string& message);
// False (after saying why) when the job file could not be read.
bool LoadJobFile(JobSession& session);
void ReportNoSuchJob(std::string_view name);
// Writes the table through the session's saver; false after saying why it could not.
bool SaveJobs(JobSession& session);

}  // namespace tessivar::cli

// The job file as the commands that change jobs read it: loaded as the window program
// would (missed runs stay due: nobody answers the question), the core's messages on
// stderr with a terminal's line ends.
#pragma once

#include <string>
#include <string_view>

#include "engine/job_session.h"

namespace tessivar::cli {

// Exit statuses of these commands.
enum JobCommandStatus { kJobDone = 0, kJobFileFailed = 1, kJobRefused = 2 };

void PrintCoreMessage(std::string message);
// False (after saying why) when the job file could not be read or an answer not saved.
bool LoadJobFile(JobSession& session, bool mayWrite);
void ReportNoSuchJob(std::string_view name);
// Writes the table through the session's saver; false after saying why it could not.
bool SaveJobs(JobSession& session);

}  // namespace tessivar::cli

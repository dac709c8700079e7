/*
 * Holds small helpers shared by the job commands. They load the job file read-only or save it
 * through the JobSession, and print each core message on stderr after WithLineFeeds.
 */
#include "cli/job_file_session.h"

#include <cstdio>

#include "platform/text_file.h"

namespace tessivar::cli {

void PrintCoreMessage(const std::string& message) {
    std::fprintf(stderr, "%s\n", WithLineFeeds(message).c_str());
}

bool LoadJobFile(JobSession& session) {
    const SessionLoad load = session.LoadReadOnly();
    for (const std::string& message : load.Messages) {
        PrintCoreMessage(message);
    }
    // Messages are printed even when the load succeeds; only a zero error code counts as success.
    return load.ErrorCode == 0;
}

void ReportNoSuchJob(std::string_view name) {
    std::fprintf(stderr, "找不到備份專案「%.*s」\n", static_cast<int>(name.size()), name.data());
}

bool SaveJobs(JobSession& session) {
    const JobFileSaveResult saved = session.SaveJobs();
    if (!saved.Ok()) {
        PrintCoreMessage(saved.Message);
    }
    return saved.Ok();
}

}  // namespace tessivar::cli

#include "cli/job_file_session.h"

#include <cstdio>

namespace tessivar::cli {

void PrintCoreMessage(std::string message) {
    for (std::size_t pos = 0; (pos = message.find("\r\n", pos)) != std::string::npos;) {
        message.erase(pos, 1);
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

bool LoadJobFile(JobSession& session) {
    const SessionLoad load = session.LoadReadOnly();
    for (const std::string& message : load.Messages) {
        PrintCoreMessage(message);
    }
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

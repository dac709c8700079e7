/*
 * Implements the verify command. ParseVerifyArguments accepts the two flags anywhere plus exactly
 * one name. VerifyJobBackup opens a verification log, runs VerifyBackup with that log as its item
 * sink, writes the summary into the log and closes it, then prints either one JSON object or the
 * summary block with the backup folder and log path, and returns whether the backup matched.
 */
#include "cli/verify_command.h"

#include <cstdio>

#include "cli/json_output.h"
#include "engine/verify_report.h"
#include "log/log_index.h"
#include "log/run_log.h"
#include "platform/text_file.h"

namespace tessivar::cli {

std::optional<VerifyArguments> ParseVerifyArguments(const std::vector<std::string_view>& args) {
    VerifyArguments parsed;
    for (const std::string_view arg : args) {
        if (arg == "--content") {
            parsed.Content = true;
        } else if (arg == "--json") {
            parsed.Json = true;
        } else if (parsed.Name.empty() && !arg.empty() && arg.rfind("--", 0) != 0) {
            parsed.Name = arg;
        } else {
            return std::nullopt;
        }
    }
    if (parsed.Name.empty()) {
        return std::nullopt;
    }
    return parsed;
}

bool VerifyJobBackup(const std::string& appFolder, const JobRecord& job,
                     const VerifyArguments& arguments, const Clock& clock) {
    if (!arguments.Json) {
        // With --json this line is left out, so standard output holds only the JSON object.
        std::printf("開始驗證「%s」...\n", job.Name.c_str());
        std::fflush(stdout);
    }
    // The Log folder only: the list of runs is not touched.
    MakeFolderPath(LogFolderPath(appFolder));
    RunLog log(appFolder, clock, std::string(kVerifyLogPrefix));
    log.Open();
    VerifyLog lines(log);
    // Ctrl-C simply ends the process: a verification has nothing to finish.
    const StopFlag stop{false};
    const VerifyResult result =
        VerifyBackup(job, VerifyOptions{arguments.Content}, clock, stop, &lines);
    WriteVerifySummary(job.Name, result, log);
    log.Close();

    if (arguments.Json) {
        std::printf("%s\n", VerifyJson(job.Name, result, log.Path()).c_str());
    } else {
        for (const std::string& line : SplitTextLines(VerifySummaryBlock(job.Name, result))) {
            std::printf("%s\n", line.c_str());
        }
        // Which backup was compared: for a dated job, the newest of its dated folders.
        std::printf("%s%s\n", std::string(kVerifyBackupFolderLabel).c_str(),
                    result.BackupFolder.c_str());
        std::printf("驗證記錄檔　　　　：%s\n\n", log.Path().c_str());
    }
    std::fflush(stdout);
    return result.Matches();
}

}  // namespace tessivar::cli

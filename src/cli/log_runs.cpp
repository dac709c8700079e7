/*
 * Reads one job's list of runs through RunsNewestFirst, prints it numbered from 1 for the newest,
 * and maps a --run number back to that row's log file. Every file a row names passes through
 * ChosenLogFile, so only a file that LogFolderFile accepts is opened.
 */
#include "cli/log_runs.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "log/run_log_reader.h"

namespace tessivar::cli {

namespace {

// The kind of run is the first word of its status: 備份, 還原 ...
std::string KindOf(const std::string& status) {
    // Every kind is two characters of three bytes each in UTF-8.
    constexpr std::size_t kKindBytes = 6;
    // A status of six bytes or fewer is returned whole.
    return status.size() > kKindBytes ? status.substr(0, kKindBytes) : status;
}

}  // namespace

LogFileChoice ChosenLogFile(const std::string& appFolder, const std::string& named) {
    if (std::optional<std::string> file = LogFolderFile(named, appFolder)) {
        return {std::move(file), {}};
    }
    // Refused carries the name so that the caller can say which file was turned down.
    return {std::nullopt, named};
}

std::optional<int> RunNumber(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Rejects empty text, overflow, trailing characters such as "3x" and numbers below 1; "0" and
    // "-2" give nullopt, and "12" gives 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 1) {
        return std::nullopt;
    }
    return number;
}

int PrintJobRuns(const std::string& appFolder, std::string_view jobName) {
    const std::vector<LogRow> runs = RunsNewestFirst(appFolder, jobName);
    if (jobName.empty() || runs.empty()) {
        std::fprintf(stderr, "找不到備份專案「%.*s」的備份紀錄\n", static_cast<int>(jobName.size()),
                     jobName.data());
        return 2;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const LogRow& row = runs[i];
        std::printf("%zu. %s　%s　%s　已完成 %s　未變更 %s　失敗 %s\n", i + 1, row.RunStart.c_str(),
                    KindOf(row.Status).c_str(), row.Status.c_str(), row.FilesCopied.c_str(),
                    row.FilesUnchanged.c_str(), row.FilesFailed.c_str());
    }
    return 0;
}

LogFileChoice JobRunLogFile(const std::string& appFolder, std::string_view jobName, int run) {
    const std::vector<LogRow> runs = RunsNewestFirst(appFolder, jobName);
    // Run 1 is runs[0]. With three runs, a run number of 4 chooses nothing, and so does a row
    // whose log file is empty.
    if (jobName.empty() || run < 1 || static_cast<std::size_t>(run) > runs.size() ||
        runs[static_cast<std::size_t>(run) - 1].LogFile.empty()) {
        return {};
    }
    return ChosenLogFile(appFolder, runs[static_cast<std::size_t>(run) - 1].LogFile);
}

}  // namespace tessivar::cli

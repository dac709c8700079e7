#include "cli/log_runs.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "log/run_log_reader.h"
#include "platform/date_text.h"

namespace tessivar::cli {

namespace {

// The kind of run is the first word of its status: 備份, 還原 ...
std::string KindOf(const std::string& status) {
    // Every kind is two characters of three bytes each in UTF-8.
    constexpr std::size_t kKindBytes = 6;
    return status.size() > kKindBytes ? status.substr(0, kKindBytes) : status;
}

// When the run started. A restore's row carries the start of the job's last backup in this
// process, which a command line run never has ("上午 12:00:00", a time of day 0); its log
// file is named after the minute the restore began ("2026年12月14日12時01分.Txt").
std::string StartOf(const LogRow& row) {
    const std::optional<DateTime> start = ParseGeneralDate(row.RunStart);
    if (start && start->Seconds() >= DateTime::kSecondsPerDay) {
        return row.RunStart;
    }
    const std::size_t slash = row.LogFile.rfind('/');
    const std::string name = row.LogFile.substr(slash == std::string::npos ? 0 : slash + 1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(name.c_str(), "%4d年%2d月%2d日%2d時%2d分", &year, &month, &day, &hour,
                    &minute) == 5) {
        if (const std::optional<DateTime> named =
                DateTime::FromCivil(year, month, day, hour, minute)) {
            return GeneralDateText(*named);
        }
    }
    return row.RunStart;
}

}  // namespace

LogFileChoice ChosenLogFile(const std::string& appFolder, const std::string& named) {
    if (std::optional<std::string> file = LogFolderFile(named, appFolder)) {
        return {std::move(file), {}};
    }
    return {std::nullopt, named};
}

std::optional<int> RunNumber(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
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
        std::printf("%zu. %s　%s　%s　已完成 %s　未變更 %s　失敗 %s\n", i + 1, StartOf(row).c_str(),
                    KindOf(row.Status).c_str(), row.Status.c_str(), row.FilesCopied.c_str(),
                    row.FilesUnchanged.c_str(), row.FilesFailed.c_str());
    }
    return 0;
}

LogFileChoice JobRunLogFile(const std::string& appFolder, std::string_view jobName, int run) {
    const std::vector<LogRow> runs = RunsNewestFirst(appFolder, jobName);
    if (jobName.empty() || run < 1 || static_cast<std::size_t>(run) > runs.size() ||
        runs[static_cast<std::size_t>(run) - 1].LogFile.empty()) {
        return {};
    }
    return ChosenLogFile(appFolder, runs[static_cast<std::size_t>(run) - 1].LogFile);
}

}  // namespace tessivar::cli

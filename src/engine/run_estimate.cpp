/*
 * Measures how far a run has got and formats it as one status line. PreviousRunFiles takes the
 * file total of the newest complete run from the job's log rows. EstimateRun counts the files this
 * run has handled so far. It raises the expected total to at least what the walk has already seen
 * or done, takes the share done, and projects the time left from the pace so far. RunEstimateText
 * turns the result into the status line, or shows the bytes copied when there is no expected
 * total.
 */
#include "engine/run_estimate.h"

#include <algorithm>
#include <charconv>

#include "engine/summary.h"

namespace tessivar {

namespace {

// The pace of the first moments says little: no time left before this much of the run.
constexpr std::int64_t kFirstSeconds = 2;

// The status a complete run's row carries; rows with any other status are passed over.
constexpr std::string_view kComplete = "備份完成";

// "1,234" as a number; 0 for anything else.
std::int64_t GroupedValue(std::string_view text) {
    // Commas are dropped so "1,234" parses as 1234; a space or any other character stops
    // from_chars early, and the end check below then returns 0.
    std::string digits;
    for (const char c : text) {
        if (c != ',') {
            digits += c;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Empty text, partial parses, zero and negative values all give 0.
    return error == std::errc() && end == digits.data() + digits.size() && value > 0 ? value : 0;
}

std::string DurationText(std::int64_t seconds) {
    if (seconds < 60) {
        // Under a minute shows at least 1 second, so a value of 0 reads as 1.
        return std::to_string(std::max<std::int64_t>(seconds, 1)) + " 秒";
    }
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) {
        // For example, 200 s gives 3 minutes and 20 seconds.
        return std::to_string(minutes) + " 分 " + std::to_string(seconds % 60) + " 秒";
    }
    // Seconds are dropped past an hour: 3725 s is 62 minutes, which shows as 1 hour 2 minutes.
    return std::to_string(minutes / 60) + " 小時 " + std::to_string(minutes % 60) + " 分";
}

}  // namespace

std::int64_t PreviousRunFiles(const std::vector<LogRow>& jobRowsNewestFirst) {
    // Rows are newest first, so the first complete row is the newest complete run.
    for (const LogRow& row : jobRowsNewestFirst) {
        if (row.Status == kComplete) {
            return GroupedValue(row.FilesCopied) + GroupedValue(row.FilesUnchanged) +
                   GroupedValue(row.FilesFailed);
        }
    }
    return 0;
}

RunEstimate EstimateRun(const ProgressState& progress, DateTime now) {
    const RunStats& stats = progress.Stats;
    RunEstimate estimate;
    // The cast makes the three counters add in 64 bits.
    estimate.FilesDone =
        static_cast<std::int64_t>(stats.FilesCopied) + stats.FilesUnchanged + stats.FilesFailed;
    // With no previous complete run, Percent and SecondsLeft stay at -1.
    if (progress.ExpectedFiles <= 0) {
        return estimate;
    }
    // More files than last time: the run is at least as far from its end as one more file.
    estimate.FilesExpected =
        std::max({progress.ExpectedFiles, static_cast<std::int64_t>(stats.SourceFiles),
                  estimate.FilesDone + (progress.Running ? 1 : 0)});
    // Integer division: 1234 of 5000 gives 24. While running, the total is at least FilesDone + 1,
    // so Percent stays below 100.
    estimate.Percent = static_cast<int>(estimate.FilesDone * 100 / estimate.FilesExpected);
    const std::int64_t elapsed = now.Seconds() - progress.Started.Seconds();
    if (estimate.FilesDone > 0 && elapsed >= kFirstSeconds) {
        // Remaining files at the average pace: 60 s for 1234 of 5000 gives 60 × 3766 / 1234 = 183
        // s.
        estimate.SecondsLeft =
            elapsed * (estimate.FilesExpected - estimate.FilesDone) / estimate.FilesDone;
    }
    return estimate;
}

std::string RunEstimateText(const RunEstimate& estimate, std::int64_t bytesCopied) {
    std::string text = "已處理 " + GroupedNumber(estimate.FilesDone);
    if (estimate.FilesExpected <= 0) {
        return text + " 個檔案，" + SizeText(bytesCopied, SizeTextMode::Scaled);
    }
    text += " / " + GroupedNumber(estimate.FilesExpected) + " 個檔案 (" +
            std::to_string(estimate.Percent) + "%)";
    // This stays -1 until a file is done and two seconds have passed.
    if (estimate.SecondsLeft >= 0) {
        text += "，剩餘約 " + DurationText(estimate.SecondsLeft);
    }
    return text;
}

}  // namespace tessivar

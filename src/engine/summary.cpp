/*
 * Builds the text of backup and restore summaries, byte counts and the free-space caption, and
 * writes summary frames into a run log. Numbers are formatted with to_chars and GroupDigits, so
 * neither the grouping nor the decimal sign follows the process locale. A summary is built as
 * labelled lines and joined into one CR LF block with "&" doubled. WriteSummary then frames that
 * block in the log between separators and returns the log-list row, whose counters come from the
 * job record, not from the stats. BackupFolder and LastPathComponent derive the folder named on
 * the frame's second line.
 */
#include "engine/summary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "log/run_log.h"
#include "platform/date_text.h"
#include "platform/path_template.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

namespace tessivar {
namespace {

constexpr std::string_view kSourceFolderLabel = "來源備份資料夾　　：";
constexpr std::string_view kTargetFolderLabel = "目標存放資料夾　　：";
constexpr std::string_view kRestoreFolderLabel = "還原存放資料夾　　：";

// A scaled unit: its text, and the power of two it stands for, computed in SizeText as 2 to the
// power Shift (Shift 10 gives 1024).
struct SizeUnit {
    std::string_view Text;
    int Shift;
};

// Ordered largest first, so SizeText stops at the largest unit the value exceeds.
constexpr std::array<SizeUnit, 8> kSizeUnits = {{
    {" YB", 80},
    {" ZB", 70},
    {" EB", 60},
    {" PB", 50},
    {" TB", 40},
    {" GB", 30},
    {" MB", 20},
    {" KB", 10},
}};

// Inserts "," between groups of three digits of the whole-number part of a text such as
// "-1234567.89".
std::string GroupDigits(std::string_view number) {
    std::string out;
    std::size_t pos = 0;
    if (!number.empty() && number[0] == '-') {
        out += '-';
        pos = 1;
    }
    std::size_t digitsEnd = number.find('.', pos);
    if (digitsEnd == std::string_view::npos) {
        digitsEnd = number.size();
    }
    // For "-1234567.89" pos is 1 and digitsEnd is 8; a comma goes before i = 2 and i = 5, where 6
    // and 3 digits remain, giving "-1,234,567.89".
    for (std::size_t i = pos; i < digitsEnd; ++i) {
        if (i > pos && (digitsEnd - i) % 3 == 0) {
            out += ',';
        }
        out += number[i];
    }
    // The decimal part, with its ".", is appended unchanged; it is empty when there is no ".".
    out += number.substr(digitsEnd);
    return out;
}

// A number with exactly two decimals, grouped, "." as decimal sign, whatever the locale
// of the process.
std::string TwoDecimals(double value) {
    // Wide enough for the fixed form of any finite double with two decimals, which needs a little
    // over 300 characters at most.
    char text[512];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        return "0.00";
    }
    std::string_view digits(text, static_cast<std::size_t>(result.ptr - text));
    // A small negative value such as -0.001 rounds to "-0.00"; the sign is dropped so it reads as
    // zero.
    if (digits == "-0.00") {
        digits.remove_prefix(1);
    }
    return GroupDigits(digits);
}

std::string_view BackupStatus(const JobRecord& job) {
    return job.RunCancelled ? "備份中斷" : "備份完成";
}

// A restore that could not reach its folders did nothing: it never reads as complete.
std::string_view RestoreStatus(const JobRecord& job, const RunStats& stats) {
    // Cancellation is checked first, so a cancelled run whose folders were also unreachable reads
    // as interrupted.
    if (job.RunCancelled) {
        return "還原中斷";
    }
    return stats.FoldersUnreachable ? "還原失敗" : "還原完成";
}

// The status, label and folder fill the frame; the returned row takes its counters from the job
// record and formats its dates with GeneralDateText.
LogRow WriteSummary(const JobRecord& job, std::string_view status, std::string_view folderLabel,
                    std::string_view folder, const std::string& block, RunLog& log) {
    WriteSummaryFrame(log, job.Source.Path, folderLabel, folder, block);
    return LogRow{.JobName = job.Name,
                  .Status = std::string(status),
                  .FilesCopied = GroupedNumber(job.FilesCopied),
                  .FilesUnchanged = GroupedNumber(job.FilesUnchanged),
                  .FilesFailed = GroupedNumber(job.FilesFailed),
                  .RunStart = GeneralDateText(job.RunStart),
                  .NextRun = GeneralDateText(job.NextRun),
                  .LogFile = log.Path()};
}

}  // namespace

std::string ElapsedText(DateTime start, DateTime end) {
    // A clock set back during the run would give a negative span; it shows as none.
    const std::int64_t seconds = std::max<std::int64_t>(0, end.Seconds() - start.Seconds());
    // Minutes are not carried into hours: 3725 seconds gives "62 分 05 秒".
    char text[64];
    std::snprintf(text, sizeof text, "%lld 分 %02d 秒", static_cast<long long>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

std::string JoinSummaryLines(const std::vector<SummaryLine>& lines) {
    std::string block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            block += "\r\n";
        }
        block += lines[i].Label;
        block += lines[i].Value;
    }
    // Doubling runs after joining, so labels and values alike are covered: "A&B" becomes "A&&B".
    std::string doubled;
    doubled.reserve(block.size());
    for (const char c : block) {
        doubled += c;
        if (c == '&') {
            doubled += '&';
        }
    }
    return doubled;
}

void WriteSummaryFrame(RunLog& log, std::string_view sourcePath, std::string_view folderLabel,
                       std::string_view folder, const std::string& block) {
    // 49 pairs of "-=" make a 98-character line, written both before and after the block.
    const std::string separator = [] {
        std::string text;
        for (int i = 0; i < 49; ++i) {
            text += "-=";
        }
        return text;
    }();
    log.Add("");
    log.Add(separator);
    log.Add(std::string(kSourceFolderLabel).append(sourcePath));
    log.Add(std::string(folderLabel).append(folder));
    // The CR LF block is split back into lines so each becomes its own log entry; the doubled "&"
    // stays in the log.
    for (const std::string& line : SplitTextLines(block)) {
        log.Add(line);
    }
    log.Add(separator);
    log.Add("");
}

std::string GroupedNumber(std::int64_t value) {
    char text[32];
    // 32 characters hold any int64, at most 20 with the sign, so the result's error code is not
    // checked.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return GroupDigits(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

std::string SizeText(std::int64_t value, SizeTextMode mode) {
    // Built in every mode, because Both shows it in front of the scaled form.
    const std::string plain = GroupedNumber(value) + " bytes";
    if (mode == SizeTextMode::Plain) {
        return plain;
    }
    std::string scaled = plain;
    const double amount = static_cast<double>(value);
    // 1,536 bytes exceeds only 1024, the KB size, giving "1.50 KB". Comparison is strict, so 1,024
    // bytes or less exceeds no unit and scaled keeps the plain text.
    for (const SizeUnit& unit : kSizeUnits) {
        const double size = std::ldexp(1.0, unit.Shift);
        if (amount > size) {
            scaled = TwoDecimals(amount / size);
            scaled += unit.Text;
            break;
        }
    }
    if (mode == SizeTextMode::Scaled) {
        return scaled;
    }
    return plain + " (" + scaled + ")";
}

std::string RunSummaryBlock(const JobRecord& job, const RunStats& stats,
                            const std::vector<SummaryLine>& versionLines) {
    // Labels are string literals held as string_view and live for the whole program. Most counters
    // come from the job record; the source file count and the trash counts come from stats.
    std::vector<SummaryLine> lines = {
        {"備份專案名稱　　　：", job.Name},
        {"本次執行備份時間　：", LongDateTimeText(job.RunStart)},
        {"下次執行備份時間　：", LongDateTimeText(job.NextRun)},
        {"備份執行狀態　　　：", std::string(BackupStatus(job))},
        {"來源檔案總計　　　：", GroupedNumber(stats.SourceFiles)},
        {"來源資料夾總計　　：", GroupedNumber(job.FoldersTotal)},
        {"已完成檔案總計　　：", GroupedNumber(job.FilesCopied)},
        {"已完成資料夾總計　：", GroupedNumber(job.FoldersTotal)},
        {"備份失敗檔案總計　：", GroupedNumber(job.FilesFailed)},
        {"備份已存在檔案總計：", GroupedNumber(job.FilesUnchanged)},
        {"同步刪除檔案總計　：", GroupedNumber(job.SyncFilesDeleted)},
        {"同步刪除資料夾總計：", GroupedNumber(job.SyncFoldersDeleted)},
        {"資源回收筒檔案總計：", GroupedNumber(stats.FilesRecycled)},
        {"資源回收筒目錄總計：", GroupedNumber(stats.FoldersRecycled)},
        {"完成備份容量總計　：", SizeText(job.BytesCopied, SizeTextMode::Both)},
        {"執行備份所花費時間：", ElapsedText(job.RunStart, job.LastRun)},
    };
    // The version lines follow the sixteen fixed lines in the order given; an empty vector adds
    // nothing.
    lines.insert(lines.end(), versionLines.begin(), versionLines.end());
    return JoinSummaryLines(lines);
}

std::string RestoreSummaryBlock(const JobRecord& job, const RunStats& stats) {
    return JoinSummaryLines({
        {"還原專案名稱　　　：", job.Name},
        {"還原執行狀態　　　：", std::string(RestoreStatus(job, stats))},
        {"來源檔案總計　　　：", GroupedNumber(stats.SourceFiles)},
        {"來源資料夾總計　　：", GroupedNumber(job.FoldersTotal)},
        {"已完成還原檔案總計：", GroupedNumber(job.FilesCopied)},
        {"已完成還原目錄總計：", GroupedNumber(job.FoldersTotal)},
        {"已還原失敗檔案總計：", GroupedNumber(job.FilesFailed)},
        {"還原已存在檔案總計：", GroupedNumber(job.FilesUnchanged)},
        {"完成還原容量總計　：", SizeText(job.BytesCopied, SizeTextMode::Both)},
    });
}

LogRow WriteRunSummary(const JobRecord& job, const RunStats& stats, RunLog& log, const Clock& clock,
                       const std::vector<SummaryLine>& versionLines) {
    // The destination template is expanded with the clock at this moment, so a dated destination
    // shows the name it has now.
    return WriteSummary(job, BackupStatus(job), kTargetFolderLabel, BackupFolder(job, clock),
                        RunSummaryBlock(job, stats, versionLines), log);
}

LogRow WriteRestoreSummary(const JobRecord& job, const RunStats& stats, RunLog& log,
                           const Clock& clock) {
    // The folder restored from: for a dated job its newest backup, which the template
    // expanded now does not name.
    return WriteSummary(
        job, RestoreStatus(job, stats), kRestoreFolderLabel,
        job.Source.WorkPath.empty() ? BackupFolder(job, clock) : job.Source.WorkPath,
        RestoreSummaryBlock(job, stats), log);
}

std::string FreeSpaceCaption(std::int64_t freeBytes, std::int64_t totalBytes) {
    std::string caption = "目標容量剩餘：";
    caption += SizeText(freeBytes, SizeTextMode::Plain);
    caption += " 總計：";
    caption += SizeText(totalBytes, SizeTextMode::Plain);
    caption += " ( ";
    // A total of 0 shows "--" and avoids dividing by zero. 1,073,741,824 free of 4,294,967,296
    // gives 25.00.
    if (totalBytes > 0) {
        caption +=
            TwoDecimals(static_cast<double>(freeBytes) / static_cast<double>(totalBytes) * 100.0);
    } else {
        caption += "--";
    }
    caption += "% ) 可用";
    return caption;
}

std::string BackupFolder(const JobRecord& job, const Clock& clock) {
    // The two parts are joined as they are, with no separator added between them.
    return ExpandPathTemplate(job.Destination.Path, clock) + LastPathComponent(job.Source.Path);
}

std::string LastPathComponent(std::string_view path) {
    // "." and ".." are resolved first: "/home/u/.." names "home", never the destination's
    // parent, and "/home/u/." names "u", never the destination itself.
    std::vector<std::string_view> parts;
    // In an absolute path a ".." above the root is dropped, so "/.." gives the root name. In a
    // relative path it is kept, so "../.." also ends in ".." and gives the root name.
    const bool absolute = !path.empty() && path.front() == '/';
    // The "<=" lets the text after the last "/" be handled too; an empty path yields one empty
    // part and so the root name.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            // A ".." cancels the last real name. After another kept ".." it is stacked, so
            // "a/../../b" leaves ".." and "b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    if (parts.empty() || parts.back() == "..") {
        // The root, or a folder above the current one: a name of its own, never an empty
        // one that would make the destination itself the backup folder.
        return std::string(kRootBackupName);
    }
    // Only one trailing "/" is removed: "data/" becomes "data".
    std::string_view trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.remove_suffix(1);
    }
    // Only text that holds no "/" once trimmed takes this branch: "data/" gives "d", while
    // "./data" gives "data" whole.
    if (trimmed.find('/') == std::string_view::npos && trimmed == parts.back()) {
        // A bare name without a separator: its first character, as always.
        return std::string(trimmed.substr(0, DecodeUtf8At(trimmed, 0).Length));
    }
    return std::string(parts.back());
}

}  // namespace tessivar

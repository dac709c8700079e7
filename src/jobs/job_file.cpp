/*
 * Reads and writes the job file, one TAB-separated line per job. A line holds at least 14 fields,
 * 17 that every reader knows, then a stable id, the versions flag and six keep rules when the job
 * uses them. Loading decodes code page 950, classifies each line and numbers job records in load
 * order. Each job whose next run has passed gets a missed-run question and a caught-up time, which
 * AskMissedRuns applies. Saving trims and checks each job's texts, encodes each line and writes
 * the whole file, stopping at the first job that cannot be stored.
 */
#include "jobs/job_file.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/cp950.h"
#include "platform/date_text.h"
#include "platform/path_rules.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "schedule/next_run.h"

namespace tessivar {
namespace {

// RecordOf reads fields 0 to 13 without checking, so ClassifyJobLine skips any line with fewer.
constexpr std::size_t kRequiredFields = 14;  // indexes 0 to 13
constexpr std::size_t kStoredFields = 17;    // indexes 0 to 16: what every reader knows
// After them, only for a job that uses versions or keep rules: its stable id, versions
// "1" or "0", and the six keep rules (last, days, weeks, months, years, free GB), each a
// whole number or empty when not set. Readers that know only the 17 fields ignore these.
constexpr std::size_t kVersionFieldsStart = 17;

// Every TAB starts a new field, so the trailing TAB that FormatJobLine writes yields an empty last
// field: "a\tb\t" splits into "a", "b" and "".
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

bool ToBool(std::string_view field) {
    return field == "1";
}

// A decimal 32-bit integer (blanks around it allowed); anything else gives 0.
std::int32_t ToInt32(std::string_view field) {
    // from_chars takes a leading '-' but not '+', so the plus is removed first: " +42 " gives 42,
    // while "4x" and the out-of-range "99999999999" give 0.
    const std::string trimmed = TrimBlanks(field);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return 0;
    }
    return value;
}

// A keep rule's field: a whole number 0 to 9999, or empty (anything else) for not set.
std::optional<int> ToKeepCount(std::string_view field) {
    // No plus sign is accepted here: "+3" is not set, "0" gives 0, and "-1" or "10000" fall
    // outside 0 to 9999 and are not set.
    const std::string trimmed = TrimBlanks(field);
    int value = 0;
    const auto [end, error] =
        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size() ||
        value < 0 || value > kKeepCountMax) {
        return std::nullopt;
    }
    return value;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again: "%Job%" replaced by "a %Job%" gives "a %Job%".
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

constexpr std::string_view kSaveFailed = "無法儲存設定，錯誤的原因如下：\r\n\r\n";

// The stored texts of a job, with the captions the job editor gives them.
struct TextField {
    const char* Caption;
    const std::string& (*Of)(const JobRecord&);
};

// Listed in the order the editor shows them; UnencodableFieldText and SaveJobsToFile report the
// first of these that fails.
constexpr TextField kTextFields[] = {
    {"專案名稱", [](const JobRecord& job) -> const std::string& { return job.Name; }},
    {"來源資料夾", [](const JobRecord& job) -> const std::string& { return job.Source.Path; }},
    {"目標資料夾", [](const JobRecord& job) -> const std::string& { return job.Destination.Path; }},
    {"檔案類型", [](const JobRecord& job) -> const std::string& { return job.Filter; }},
};

// The text as a message can show it: control characters, bytes that are not UTF-8 and
// raw bytes of the job file become "\x{XX}".
std::string Visible(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Character c = DecodeUtf8At(text, pos);
        std::optional<unsigned char> escaped;
        // An invalid UTF-8 sequence or a control character is shown as the byte at pos, so a TAB
        // gives "\x{09}". Otherwise RawByteOf says whether the code point stands for a raw byte of
        // the job file, which is shown as that byte.
        if (!c.Valid || c.CodePoint < 0x20 || c.CodePoint == 0x7F) {
            escaped = static_cast<unsigned char>(text[pos]);
        } else {
            escaped = RawByteOf(c.CodePoint);
        }
        if (escaped) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x{%02X}", *escaped);
            out += hex;
        } else {
            out.append(text.substr(pos, c.Length));
        }
        pos += c.Length;
    }
    return out;
}

std::string FieldText(const JobRecord& job, const TextField& field) {
    return std::string("備份專案【") + Visible(job.Name) + "】的「" + field.Caption + "」";
}

// Names the field of the job that holds a character code page 950 cannot hold.
std::string UnencodableFieldText(const JobRecord& job) {
    // Returns at the first field that EncodeCp950Lossless rejects, naming that field and the text
    // it reported.
    for (const TextField& field : kTextFields) {
        std::string bad;
        if (!EncodeCp950Lossless(field.Of(job), &bad)) {
            return FieldText(job, field) + "含有 Big5 (字碼頁 950) 無法儲存的字元「" +
                   Visible(bad) + "」。";
        }
    }
    // The other fields are digits and dates, which always fit.
    return std::string("備份專案【") + Visible(job.Name) +
           "】含有 Big5 (字碼頁 950) 無法儲存的字元。";
}

std::string MissedRunMessage(const JobRecord& job) {
    std::string message = ReplaceAll(kMissedRunMessageTemplate, "%Job%", job.Name);
    return ReplaceAll(std::move(message), "%JobStart%", GeneralDateText(job.NextRun));
}

enum class LineKind { Job, Skipped, Refused };

// A comment, an empty line and a line with too few fields are skipped. A line whose fields
// hold a CR is refused: a text with a line break was split there, and what follows would
// not be the record that was saved.
LineKind ClassifyJobLine(std::string_view line, std::vector<std::string_view>& fields) {
    if (line.empty() || line.front() == '#' || line.front() == ';') {
        return LineKind::Skipped;
    }
    fields = SplitFields(line);
    if (fields.size() < kRequiredFields) {
        return LineKind::Skipped;
    }
    // Only the first 17 fields are checked for CR; a CR in a later version field does not refuse
    // the line.
    for (std::size_t i = 0; i < fields.size() && i < kStoredFields; ++i) {
        if (fields[i].find('\r') != std::string_view::npos) {
            return LineKind::Refused;
        }
    }
    return LineKind::Job;
}

std::string RefusedLineText(std::size_t lineNumber, std::string_view name) {
    return "備份設定檔第 " + std::to_string(lineNumber) + " 行 (備份專案【" + Visible(name) +
           "】) 的欄位含有換行字元 (CR)，這一行沒有載入，下次儲存設定時將不再保留。";
}

JobRecord RecordOf(const std::vector<std::string_view>& f) {
    JobRecord job;
    job.SyncMode = ToBool(f[0]);
    job.Name = ReplaceAll(std::string(f[1]), "\"", "'");
    job.SubFolders = ToBool(f[2]);
    job.RecycleDeleted = ToBool(f[3]);
    job.Source.Path = f[4];
    job.Destination.Path = f[5];
    job.CompareFlags = ToInt32(f[6]);
    job.Filter = f[7].empty() ? std::string("*.*") : std::string(f[7]);
    job.NextRun = ParseStoredDate(f[8]);
    job.IntervalMinutes = ToInt32(f[9]);
    job.IntervalHours = ToInt32(f[10]);
    job.IntervalDays = ToInt32(f[11]);
    job.IntervalWeeks = ToInt32(f[12]);
    job.IntervalMonths = ToInt32(f[13]);
    if (f.size() > 14) {
        job.ExcludeFilter = ToBool(f[14]);
    }
    if (f.size() > 15) {
        job.ExcludedWeekdays = ToInt32(f[15]);
    }
    if (f.size() > 16) {
        job.LastRun = ParseStoredDate(f[16]);
    }
    // Fields from 17 on are read only when present, so a 17-field line leaves StableId, Versions
    // and the keep rules as JobRecord starts them.
    if (f.size() > kVersionFieldsStart) {
        job.StableId = f[kVersionFieldsStart];
    }
    if (f.size() > kVersionFieldsStart + 1) {
        job.Versions = ToBool(f[kVersionFieldsStart + 1]);
    }
    const auto keep = job.Keep.All();
    // Keep rules are filled in the order of Keep.All(), one per field present. A missing field
    // leaves that rule as it was, and a malformed one makes it not set.
    for (std::size_t i = 0; i < keep.size() && kVersionFieldsStart + 2 + i < f.size(); ++i) {
        *keep[i] = ToKeepCount(f[kVersionFieldsStart + 2 + i]);
    }
    return job;
}

}  // namespace

std::string JobFilePath(const std::string& appFolder) {
    return AddBackslash(appFolder) + kJobFileName;
}

std::optional<JobRecord> ParseJobLine(std::string_view line) {
    std::vector<std::string_view> fields;
    if (ClassifyJobLine(line, fields) != LineKind::Job) {
        return std::nullopt;
    }
    return RecordOf(fields);
}

std::string FormatJobLine(const JobRecord& job) {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // The 17 stored fields, in the order RecordOf reads them; each is followed by a TAB, the last
    // included.
    const std::string fields[] = {
        flag(job.SyncMode),
        job.Name,
        flag(job.SubFolders),
        flag(job.RecycleDeleted),
        job.Source.Path,
        job.Destination.Path,
        std::to_string(job.CompareFlags),
        job.Filter,
        GeneralDateText(job.NextRun),
        std::to_string(job.IntervalMinutes),
        std::to_string(job.IntervalHours),
        std::to_string(job.IntervalDays),
        std::to_string(job.IntervalWeeks),
        std::to_string(job.IntervalMonths),
        flag(job.ExcludeFilter),
        std::to_string(job.ExcludedWeekdays),
        GeneralDateText(job.LastRun),
    };
    std::string line;
    for (const std::string& field : fields) {
        line += field;
        line += '\t';
    }
    if (!job.UsesVersionFields()) {
        return line;
    }
    line += job.StableId + '\t' + flag(job.Versions) + '\t';
    // Keep.All() gives the rules in the order RecordOf reads them back, and an unset rule writes
    // an empty field: only "last" set to 3 gives "3\t\t\t\t\t\t".
    for (const std::optional<int>* rule : job.Keep.All()) {
        line += (*rule ? std::to_string(**rule) : std::string()) + '\t';
    }
    return line;
}

JobFileLoadResult LoadJobsFromBytes(JobTable& table, std::string_view bytes, const Clock& clock) {
    JobFileLoadResult result;
    // The table is cleared first, so skipped and refused lines leave no job, and lineNumber counts
    // every line, comments included.
    table.Jobs.clear();
    std::size_t lineNumber = 0;
    std::vector<std::string_view> fields;
    for (const std::string& line : SplitTextLines(DecodeCp950Lossless(bytes))) {
        ++lineNumber;
        const LineKind kind = ClassifyJobLine(line, fields);
        if (kind == LineKind::Refused) {
            result.RefusedLines.push_back(lineNumber);
            if (!result.RefusedMessage.empty()) {
                result.RefusedMessage += "\r\n";
            }
            // A refused line has at least 14 fields, so fields[1] holds the name for the message.
            result.RefusedMessage += RefusedLineText(lineNumber, fields[1]);
        }
        if (kind != LineKind::Job) {
            continue;
        }
        JobRecord& job = table.Jobs.emplace_back(RecordOf(fields));
        // TableIndex counts from 0 and ListPos from 1, both in load order, so skipped lines leave
        // no gaps.
        job.TableIndex = static_cast<std::int32_t>(table.Jobs.size() - 1);
        job.ListPos = job.TableIndex + 1;

        const DateTime now = clock.Now();
        // Only a NextRun strictly earlier than now is missed; one equal to now is not.
        if (job.NextRun >= now) {
            continue;
        }
        // JobIndex is the job's position in table.Jobs. The caught-up time comes from the job's
        // schedule and now, and ApplyMissedRunAnswer uses it only on a "later" answer when there
        // is one.
        result.MissedRuns.push_back(MissedRun{
            table.Jobs.size() - 1,
            MissedRunQuestion{MissedRunMessage(job), "立刻備份", false},
            CatchUpNextRun(ScheduleOf(job), now),
        });
    }
    result.Loaded = !table.Jobs.empty();
    return result;
}

JobFileLoadResult LoadJobFile(JobTable& table, const std::string& appFolder, const Clock& clock) {
    table.Jobs.clear();
    std::string bytes;
    const int error = ReadFileBytes(JobFilePath(appFolder), bytes);
    // A missing file, or a path that cannot lead to it, returns the default result with no error
    // message.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) {
        return {};
    }
    if (error != 0) {
        JobFileLoadResult result;
        result.ErrorCode = error;
        result.ErrorMessage = "無法載入設定，錯誤的原因如下：\r\n\r\n" + std::to_string(error) +
                              " ( " + ErrorText(error) + " )";
        return result;
    }
    return LoadJobsFromBytes(table, bytes, clock);
}

bool ApplyMissedRunAnswer(JobTable& table, const MissedRun& missed, const MissedRunAnswer& answer) {
    // A schedule without a next run keeps its NextRun; the scheduler never finds it due.
    if (!answer.Later || !missed.CaughtUp || missed.JobIndex >= table.Jobs.size()) {
        return false;
    }
    table.Jobs[missed.JobIndex].NextRun = *missed.CaughtUp;
    return true;
}

bool AskMissedRuns(JobTable& table, const std::vector<MissedRun>& missedRuns,
                   MissedRunPrompt& prompt) {
    bool moved = false;
    MissedRunAnswer answer;
    for (const MissedRun& missed : missedRuns) {
        // Once an answer says TimeOut, that answer is reused for every remaining missed run
        // without asking again.
        if (!answer.TimeOut) {
            answer = prompt.Ask(missed.Question);
        }
        moved = ApplyMissedRunAnswer(table, missed, answer) || moved;
    }
    return moved;
}

JobFileSaveResult SaveJobFile(JobTable& table, const std::string& appFolder) {
    return SaveJobsToFile(table, JobFilePath(appFolder));
}

JobFileSaveResult SaveJobsToFile(JobTable& table, const std::string& path) {
    JobFileSaveResult result;
    std::string bytes;
    for (JobRecord& job : table.Jobs) {
        if (job.Deleted) {
            continue;
        }
        // Trimming writes back into the table, so the caller's jobs change even when the save then
        // fails.
        job.Name = TrimBlanks(job.Name);
        job.Source.Path = TrimBlanks(job.Source.Path);
        job.Destination.Path = TrimBlanks(job.Destination.Path);
        // A TAB, CR or LF would split the line on load. The first such field ends the whole save
        // before anything is written.
        for (const TextField& field : kTextFields) {
            if (field.Of(job).find_first_of("\t\r\n") != std::string::npos) {
                result.Status = JobFileSaveStatus::TextRefused;
                result.Message = std::string(kSaveFailed) + FieldText(job, field) +
                                 "含有定位字元或換行字元 (TAB、CR、LF)。";
                return result;
            }
        }
        // The CR LF is encoded with the line; a job whose text has no code page 950 bytes stops
        // the save, and the message names the field.
        const std::optional<std::string> line = EncodeCp950Lossless(FormatJobLine(job) + "\r\n");
        if (!line) {
            result.Status = JobFileSaveStatus::TextRefused;
            result.Message = std::string(kSaveFailed) + UnencodableFieldText(job);
            return result;
        }
        bytes += *line;
    }
    // The file is written only after every remaining job has encoded, so a refused job never
    // leaves part of a file; with no jobs the file is written empty.
    result.ErrorCode = WriteFileAtomically(path, bytes);
    if (result.ErrorCode != 0) {
        result.Status = JobFileSaveStatus::WriteFailed;
        result.Message = std::string(kSaveFailed) + std::to_string(result.ErrorCode) + " ( " +
                         ErrorText(result.ErrorCode) + " )";
    }
    return result;
}

}  // namespace tessivar

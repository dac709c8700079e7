/*
 * Picks one run's part out of a log file that several runs share. SectionKeyOf builds the key from
 * a row of the list of runs: the job name, whether the run was a restore, a backup's summary start
 * line, and the count of earlier rows of the same file, job and kind. RunSectionFinder is then fed
 * the file's lines in order. A header opens a part, summary lines mark whether the name and start
 * match, and the next header or footer closes the part through Close. Finish is called after the
 * last line.
 */
#include "log/run_log_sections.h"

#include "platform/date_text.h"

namespace tessivar {

namespace {

constexpr std::string_view kHeaderStart = "################### - 開始時間：";
constexpr std::string_view kFooterStart = "################### - 完成時間：";
constexpr std::string_view kBackupNameLabel = "備份專案名稱　　　：";
constexpr std::string_view kRestoreNameLabel = "還原專案名稱　　　：";
constexpr std::string_view kBackupStartLabel = "本次執行備份時間　：";

bool IsRestore(const LogRow& row) {
    // Any status that does not begin with "還原" counts as a backup.
    return row.Status.starts_with("還原");
}

// A name as the summary block writes it: each "&" doubled.
std::string SummaryName(std::string_view name) {
    std::string doubled;
    for (const char c : name) {
        doubled += c;
        if (c == '&') {
            doubled += '&';
        }
    }
    return doubled;
}

}  // namespace

RunSectionKey SectionKeyOf(const std::vector<LogRow>& rows, std::size_t row) {
    RunSectionKey key;
    if (row >= rows.size()) {
        return key;
    }
    const LogRow& own = rows[row];
    key.JobName = own.JobName;
    key.Restore = IsRestore(own);
    if (!key.Restore) {
        if (const std::optional<DateTime> start = ParseGeneralDate(own.RunStart)) {
            // StartLine stays empty when RunStart does not parse, and the finder then goes by
            // Ordinal alone.
            key.StartLine = std::string(kBackupStartLabel) + LongDateTimeText(*start);
        }
    }
    // Example: when rows 0 and 2 share the file, job and kind, row 2 gets Ordinal 1.
    for (std::size_t i = 0; i < row; ++i) {
        const LogRow& other = rows[i];
        if (other.LogFile == own.LogFile && other.JobName == own.JobName &&
            IsRestore(other) == key.Restore) {
            ++key.Ordinal;
        }
    }
    return key;
}

std::optional<int> RunSectionFinder::Feed(std::string_view line) {
    // Lines are numbered from 0 and counted even after the answer is told.
    const int number = line_++;
    if (told_) {
        return std::nullopt;
    }
    const bool header = line.starts_with(kHeaderStart);
    // A header also closes an open part, which covers a part cut off without its footer. After a
    // footer open_ is empty, so the next header only opens a new part.
    if ((header || line.starts_with(kFooterStart)) && open_ && Close()) {
        told_ = true;
        return candidates_.back();
    }
    if (header) {
        open_ = Section{.FirstLine = number};
        return std::nullopt;
    }
    if (!open_) {
        return std::nullopt;
    }
    // The name is compared in the summary's form: job "A&B" matches the summary text "A&&B".
    const std::string name = SummaryName(key_.JobName);
    for (const auto& [label, restore] :
         {std::pair{kBackupNameLabel, false}, std::pair{kRestoreNameLabel, true}}) {
        // The label must be followed by exactly the name, and which label matched sets the part's
        // kind.
        if (line.starts_with(label) && line.substr(label.size()) == name) {
            open_->NameMatches = true;
            open_->Restore = restore;
        }
    }
    if (!key_.StartLine.empty() && line == key_.StartLine) {
        open_->StartMatches = true;
    }
    return std::nullopt;
}

bool RunSectionFinder::Close() {
    const Section section = *open_;
    open_.reset();
    // A part of another job or kind is not counted as a candidate.
    if (!section.NameMatches || section.Restore != key_.Restore) {
        return false;
    }
    candidates_.push_back(section.FirstLine);
    if (!key_.StartLine.empty()) {
        // A backup's own start is certain; the count of parts is only a guess for it.
        return section.StartMatches;
    }
    // Without a start line, the part is certain when it is candidate number Ordinal + 1; Ordinal 1
    // settles on the second matching part.
    return static_cast<int>(candidates_.size()) == key_.Ordinal + 1;
}

std::optional<int> RunSectionFinder::Finish() {
    if (told_) {
        return std::nullopt;
    }
    // Finish answers once; later calls and any further Feed return nothing.
    told_ = true;
    // A part without its footer: a run that was cut off.
    if (open_ && Close()) {
        return candidates_.back();
    }
    if (candidates_.empty()) {
        return std::nullopt;
    }
    const auto ordinal = static_cast<std::size_t>(key_.Ordinal);
    // When the file holds fewer matching parts than the ordinal implies, the last one is the
    // guess.
    return ordinal < candidates_.size() ? candidates_[ordinal] : candidates_.back();
}

}  // namespace tessivar

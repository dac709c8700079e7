// Finding one run's part of a log file: runs that start within the same minute write their
// parts (header, action lines, summary, footer) one after another into one file, so a row of
// the list of runs names a file that may hold other runs too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_index.h"

namespace tessivar {

// What tells a row's part of its log file from the other runs' parts.
struct RunSectionKey {
    std::string JobName;
    bool Restore = false;
    // The summary's start line of a backup ("本次執行備份時間　：" and the long date text);
    // empty for a restore, whose row carries no start of its own, or an unreadable start.
    std::string StartLine;
    // Which of the file's parts of this job and kind, counted from 0 in the order of the
    // list: the list's rows and a file's parts are both in the order the runs ended.
    int Ordinal = 0;
};

// The key of rows[row].
RunSectionKey SectionKeyOf(const std::vector<LogRow>& rows, std::size_t row);

// Fed a log's lines in order, it tells the line on which the key's part begins: as soon as
// that is certain, or at the end, the best guess. Lines are counted from 0.
class RunSectionFinder {
public:
    explicit RunSectionFinder(RunSectionKey key) : key_(std::move(key)) {}

    // The next line (UTF-8, without its line end). The part's first line once it is certain
    // (once only); nothing otherwise.
    std::optional<int> Feed(std::string_view line);
    // After the last line: the part's first line when Feed has not told it yet and the file
    // holds a part of this job and kind (the key's ordinal, or the last such part); nothing
    // otherwise.
    std::optional<int> Finish();

private:
    struct Section {
        int FirstLine = 0;
        bool Restore = false;
        bool NameMatches = false;
        bool StartMatches = false;
    };
    // The part that just ended; true when it is the one.
    bool Close();

    RunSectionKey key_;
    std::optional<Section> open_;
    std::vector<int> candidates_;  // first lines of the closed parts of this job and kind
    int line_ = 0;
    bool told_ = false;
};

}  // namespace tessivar

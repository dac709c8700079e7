/*
 * Finds the existing folders that a dated path pattern has produced, walking the pattern one
 * "/"-separated level at a time. A level without a field is appended as it stands. A level with
 * fields is decoded by ParsePart, and MatchFrom matches it against each folder listed there,
 * backtracking over digit counts and name abbreviations and recording each field's value. The
 * values travel with every Candidate, so a field an outer level gave must recur unchanged in the
 * inner levels. The survivors are ranked by DateKey, then by modification time.
 */
#include "platform/dated_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/date_text.h"
#include "platform/path_template.h"

namespace tessivar {
namespace {

// One piece of a name's shape: fixed text, or a field zero-filled to Width digits.
struct Piece {
    std::string Text;
    bool IsField = false;
    TemplateField Field = TemplateField::Year;
    // Zero-fill width. 0 means a plain number, which may not have a leading zero.
    std::size_t Width = 0;
};

using Pieces = std::vector<Piece>;

// One slot for each field code from 0 up to MonthName. Take indexes it by the field's value.
constexpr std::size_t kFieldCount = static_cast<std::size_t>(TemplateField::MonthName) + 1;
// The value of each field a name gave; -1 where it gave none.
using Values = std::array<int, kFieldCount>;

// A field is the mark followed by two bytes, the field code and the width, each taken from its low
// seven bits. A mark with fewer than two bytes after it stays text. Runs of text characters merge
// into one piece.
Pieces ParsePart(std::string_view part) {
    Pieces pieces;
    for (std::size_t i = 0; i < part.size();) {
        if (part[i] == kTemplateFieldMark && i + 2 < part.size()) {
            Piece piece;
            piece.IsField = true;
            piece.Field =
                static_cast<TemplateField>(static_cast<unsigned char>(part[i + 1]) & 0x7F);
            piece.Width = static_cast<unsigned char>(part[i + 2]) & 0x7F;
            pieces.push_back(piece);
            i += 3;
            continue;
        }
        if (pieces.empty() || pieces.back().IsField) {
            pieces.emplace_back();
        }
        pieces.back().Text += part[i];
        ++i;
    }
    return pieces;
}

struct Range {
    int Low;
    int High;
    std::size_t MostDigits;
};

// Low and High bound the accepted values, and MostDigits is the longest number tried. WeekdayMark
// and MonthMark get the empty range 0..-1, so no number matches them.
Range RangeOf(TemplateField field) {
    switch (field) {
        case TemplateField::Year:
            return {0, 9999, 4};
        case TemplateField::TwoDigitYear:
            return {0, 99, 2};
        case TemplateField::Quarter:
            return {1, 4, 1};
        case TemplateField::Month:
        case TemplateField::MonthName:
            return {1, 12, 2};
        case TemplateField::Day:
            return {1, 31, 2};
        case TemplateField::Hour:
            return {0, 23, 2};
        case TemplateField::Minute:
        case TemplateField::Second:
            return {0, 59, 2};
        case TemplateField::Weekday:
        case TemplateField::WeekdayName:
            return {1, 7, 1};
        case TemplateField::WeekOfMonth:
            return {1, 5, 1};
        case TemplateField::WeekOfYear:
            return {1, 53, 2};
        case TemplateField::DayOfYear:
            return {1, 366, 3};
        case TemplateField::WeekdayMark:
        case TemplateField::MonthMark:
            break;
    }
    return {0, -1, 0};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A field that the same name (or an outer folder's name) gave before must give the same
// value again.
bool Take(Values& values, TemplateField field, int value) {
    int& slot = values[static_cast<std::size_t>(field)];
    // -1 marks an unset slot, so the first value is stored and any later one must equal it.
    if (slot >= 0 && slot != value) {
        return false;
    }
    slot = value;
    return true;
}

// Succeeds only when the pieces use up the whole name. Each trial writes into a copy of values,
// which is copied back only on success, so a failed branch leaves values untouched.
bool MatchFrom(const Pieces& pieces, std::size_t index, std::string_view name, Values& values) {
    if (index == pieces.size()) {
        return name.empty();
    }
    const Piece& piece = pieces[index];
    if (!piece.IsField) {
        return name.substr(0, piece.Text.size()) == piece.Text &&
               MatchFrom(pieces, index + 1, name.substr(piece.Text.size()), values);
    }
    const Range range = RangeOf(piece.Field);
    // Tries each abbreviation from 1 upward and takes the first one after which the rest of the
    // name also matches.
    if (piece.Field == TemplateField::WeekdayName || piece.Field == TemplateField::MonthName) {
        for (int value = range.Low; value <= range.High; ++value) {
            const std::string text = piece.Field == TemplateField::WeekdayName
                                         ? WeekdayAbbreviation(value)
                                         : MonthAbbreviation(value);
            Values tried = values;
            if (!text.empty() && name.substr(0, text.size()) == text &&
                Take(tried, piece.Field, value) &&
                MatchFrom(pieces, index + 1, name.substr(text.size()), tried)) {
                values = tried;
                return true;
            }
        }
        return false;
    }
    // Plain numbers have no leading zero; zero-filled ones have at least their width.
    const std::size_t fewest = piece.Width > 0 ? piece.Width : 1;
    const std::size_t most = std::max(piece.Width, range.MostDigits);
    // Longer numbers are tried first. With a plain month then a plain day on "112", month 11 and
    // day 2 are tried first; if the rest of the name fails, month 1 and day 12 follow. fewest is
    // at least 1, so the unsigned count never wraps.
    for (std::size_t digits = std::min(most, name.size()); digits >= fewest; --digits) {
        const std::string_view number = name.substr(0, digits);
        bool allDigits = true;
        int value = 0;
        for (const char c : number) {
            allDigits = allDigits && IsDigit(c);
            value = value * 10 + (c - '0');
        }
        // A zero-filled field takes extra digits only without a leading zero. A Year of width 2
        // accepts "24" and "2024" but not "0024"; a plain field refuses "07".
        if (!allDigits || (piece.Width == 0 && digits > 1 && number[0] == '0') ||
            (piece.Width > 0 && digits > piece.Width && number[0] == '0') || value < range.Low ||
            value > range.High) {
            continue;
        }
        Values tried = values;
        if (Take(tried, piece.Field, value) &&
            MatchFrom(pieces, index + 1, name.substr(digits), tried)) {
            values = tried;
            return true;
        }
    }
    return false;
}

struct Candidate {
    std::string Path;  // with a trailing "/"
    Values Fields{};
};

// The order of the date a name gives, coarse to fine; a field the template lacks is -1 in
// every candidate and so never decides.
std::array<int, 11> DateKey(const Values& values) {
    const auto get = [&values](TemplateField field) {
        return values[static_cast<std::size_t>(field)];
    };
    int year = get(TemplateField::Year);
    // Year wins when both year fields were given; otherwise a two-digit year ranks as 2000 plus
    // it, so "24" ranks as 2024.
    if (year < 0 && get(TemplateField::TwoDigitYear) >= 0) {
        year = 2000 + get(TemplateField::TwoDigitYear);
    }
    const int month =
        get(TemplateField::Month) >= 0 ? get(TemplateField::Month) : get(TemplateField::MonthName);
    const int weekday = get(TemplateField::Weekday) >= 0 ? get(TemplateField::Weekday)
                                                         : get(TemplateField::WeekdayName);
    // The arrays compare element by element, so the year decides first and the seconds last.
    return {year,
            get(TemplateField::Quarter),
            month,
            get(TemplateField::WeekOfYear),
            get(TemplateField::DayOfYear),
            get(TemplateField::WeekOfMonth),
            get(TemplateField::Day),
            weekday,
            get(TemplateField::Hour),
            get(TemplateField::Minute),
            get(TemplateField::Second)};
}

// Gives -1 when stat fails, which ranks that folder after every other folder of the same date.
std::int64_t ModifiedNanoseconds(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The folders of a candidate's level whose names fit the part; their values merged with
// the candidate's.
void ExpandCandidate(const Candidate& candidate, const Pieces& pieces,
                     std::vector<Candidate>& out) {
    // An empty path stands for the current folder. Every other path already ends in "/", so the
    // name is appended directly.
    const std::string folder = candidate.Path.empty() ? std::string(".") : candidate.Path;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    // A folder that cannot be opened adds nothing. Names are matched before fstatat, so only
    // entries that fit cost a lookup.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        Values values = candidate.Fields;
        if (!MatchFrom(pieces, 0, name, values)) {
            continue;
        }
        struct stat st {};
        // A link to a folder serves, as the run itself would have followed it.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
            continue;
        }
        out.push_back(Candidate{candidate.Path + std::string(name) + "/", values});
    }
    ::closedir(dir);
}

}  // namespace

bool HasDateFields(std::string_view pathTemplate) {
    return PathTemplatePattern(pathTemplate).find(kTemplateFieldMark) != std::string::npos;
}

// Works on the pattern form. The result runs up to and including the last "/" before the first
// field, so "/a/b" followed by a field gives "/a/". It is "" when the field sits in the first
// component.
std::string FolderBeforeFirstField(std::string_view pathTemplate) {
    const std::string pattern = PathTemplatePattern(pathTemplate);
    const std::size_t field = pattern.find(kTemplateFieldMark);
    if (field == std::string::npos) {
        return pattern;  // the same at every moment
    }
    const std::size_t slash = pattern.rfind('/', field);
    return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

// Starts from one candidate with an empty path and every value -1. Each level either extends every
// path or replaces the candidates with their matching subfolders, and the walk stops once none are
// left. A leading "/" makes an empty first part, so such paths start at "/".
std::vector<std::string> DatedFoldersNewestFirst(std::string_view pattern) {
    std::vector<Candidate> candidates(1);
    Values none{};
    none.fill(-1);
    candidates[0].Fields = none;
    // Set when any level holds Year or TwoDigitYear. Without it, dates play no part in the
    // ranking.
    bool hasYear = false;
    for (std::size_t start = 0; start < pattern.size() && !candidates.empty();) {
        std::size_t slash = pattern.find('/', start);
        if (slash == std::string::npos) {
            slash = pattern.size();
        }
        const std::string_view part = pattern.substr(start, slash - start);
        start = slash + 1;
        if (part.find(kTemplateFieldMark) == std::string_view::npos) {
            // Fixed text: the level is taken as it is ("" for the root and for "//").
            for (Candidate& candidate : candidates) {
                candidate.Path.append(part).append("/");
            }
            continue;
        }
        const Pieces pieces = ParsePart(part);
        for (const Piece& piece : pieces) {
            hasYear = hasYear || (piece.IsField && (piece.Field == TemplateField::Year ||
                                                    piece.Field == TemplateField::TwoDigitYear));
        }
        std::vector<Candidate> next;
        for (const Candidate& candidate : candidates) {
            ExpandCandidate(candidate, pieces, next);
        }
        candidates = std::move(next);
    }
    // Newest first: by the date the path gives when the pattern holds a year, then by the
    // folder's modification time; folders that tie keep the order they were found in.
    struct Ranked {
        std::array<int, 11> Date;
        std::int64_t Time;
        std::string Path;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(candidates.size());
    for (Candidate& candidate : candidates) {
        // Only an empty pattern leaves a path without its trailing "/" here, since every level
        // appends one.
        if (candidate.Path.empty() || candidate.Path.back() != '/') {
            candidate.Path += '/';
        }
        // Fixed text after the last field names a folder that may not be there.
        struct stat st {};
        if (::stat(candidate.Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            continue;
        }
        std::array<int, 11> date{};
        // Without a year every key stays all zeros, so the modification time alone orders the
        // folders.
        if (hasYear) {
            date = DateKey(candidate.Fields);
        }
        const std::int64_t time = ModifiedNanoseconds(candidate.Path);
        ranked.push_back(Ranked{date, time, std::move(candidate.Path)});
    }
    // Descending on the date key, then on the time. stable_sort leaves ties in directory-listing
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.Date != b.Date ? a.Date > b.Date : a.Time > b.Time;
    });
    std::vector<std::string> folders;
    folders.reserve(ranked.size());
    for (Ranked& folder : ranked) {
        folders.push_back(std::move(folder.Path));
    }
    return folders;
}

// Calls accept in newest-first order and stops at the first folder it takes. The whole list is
// built and ranked before the first call.
std::optional<std::string> NewestDatedFolder(
    std::string_view pattern, const std::function<bool(const std::string&)>& accept) {
    for (std::string& folder : DatedFoldersNewestFirst(pattern)) {
        if (accept(folder)) {
            return std::move(folder);
        }
    }
    return std::nullopt;
}

}  // namespace tessivar

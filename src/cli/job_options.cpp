/*
 * Turns the arguments of add and set into JobOptions, setting a field only when its option
 * appears. Switches without a value and --yes are matched first; every other option takes the next
 * argument as its value. Parsing stops at the first bad option or value, and the message goes into
 * Error. The helpers turn words, comma lists and numbers into job field values. Once every
 * argument is read, the parser checks that --filter and --filter-set are not both given and that
 * each --every unit is within its limit.
 */
#include "cli/job_options.h"

#include <array>
#include <charconv>

#include "platform/date_text.h"
#include "platform/path_rules.h"
#include "platform/text_case.h"

namespace tessivar::cli {

namespace {

constexpr std::array<const char*, 7> kWeekdayWords = {"sun", "mon", "tue", "wed",
                                                      "thu", "fri", "sat"};
// The units of --every in the order of StepCounts; "M" months, "m" minutes.
constexpr std::string_view kUnitLetters = "mhdwM";

// Always yields at least one item and keeps empty pieces: "a,,b" gives "a", "", "b", and "" gives
// a single empty item.
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return items;
        }
        start = comma + 1;
    }
}

// The whole text must be a decimal int: "12x", "", " 3" and "+3" are refused, as is a value out of
// int range, while "-5" is accepted.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<BackupMode> ModeWord(std::string_view word) {
    if (word == "full") {
        return BackupMode::Full;
    }
    if (word == "incremental") {
        return BackupMode::Incremental;
    }
    if (word == "sync") {
        return BackupMode::Sync;
    }
    return std::nullopt;
}

// "none" leaves an incremental job without a comparison, which its check refuses.
std::optional<int> CompareWords(std::string_view text) {
    // "time,size" gives kCompareTime | kCompareSize; a repeated word is harmless, but any unknown
    // or empty item refuses the whole value.
    int flags = 0;
    if (text == "none") {
        return flags;
    }
    for (const std::string_view word : SplitList(text)) {
        const int flag = word == "time"   ? kCompareTime
                         : word == "size" ? kCompareSize
                         : word == "new"  ? kCompareNewOnly
                                          : 0;
        if (flag == 0) {
            return std::nullopt;
        }
        flags |= flag;
    }
    return flags;
}

// Adds "N" followed by a unit letter to the counts; false when it is not that or the unit
// was given before.
bool AddStep(std::string_view text, StepCounts& counts, std::array<bool, 5>& given) {
    // For example, "90m" is unit index 0 with count 90, and "2M" is index 4 with count 2. `given`
    // lives for the whole parse, so the same unit in a second --every is refused.
    if (text.size() < 2) {
        return false;
    }
    // The unit letter is matched case-sensitively, which is what tells minutes from months.
    const std::size_t unit = kUnitLetters.find(text.back());
    const std::optional<int> count = Number(text.substr(0, text.size() - 1));
    if (unit == std::string_view::npos || !count || given[unit]) {
        return false;
    }
    given[unit] = true;
    counts[unit] = *count;
    return true;
}

// "" or "none" gives 0, so no weekday is skipped. Each item is a number 1..7 or sun..sat in any
// case, and 0 or 8 is refused. Weekday n sets bit n, so bit 0 is never used: "sat,1" gives
// (1<<7)|(1<<1) = 130.
std::optional<int> Weekdays(std::string_view text) {
    if (text.empty() || text == "none") {
        return 0;
    }
    int bits = 0;
    for (const std::string_view item : SplitList(text)) {
        int weekday = 0;
        if (const std::optional<int> number = Number(item)) {
            weekday = *number;
        } else {
            const std::string word = LowerCaseText(item);
            for (std::size_t i = 0; i < kWeekdayWords.size(); ++i) {
                if (word == kWeekdayWords[i]) {
                    weekday = static_cast<int>(i) + 1;
                }
            }
        }
        if (weekday < 1 || weekday > 7) {
            return std::nullopt;
        }
        bits |= 1 << weekday;
    }
    return bits;
}

// The keep options in the order of KeepRules::All().
constexpr std::array<std::string_view, KeepRules::kCount> kKeepOptions = {
    "--keep-last", "--keep-days", "--keep-weeks", "--keep-months", "--keep-years", "--keep-free-gb",
};

// Returns a pointer into o.Keep at the index of the matching name; nullptr lets the final branch
// report an unknown option.
JobOptions::KeepOption* KeepOptionNamed(JobOptions& o, std::string_view option) {
    for (std::size_t i = 0; i < kKeepOptions.size(); ++i) {
        if (option == kKeepOptions[i]) {
            return &o.Keep[i];
        }
    }
    return nullptr;
}

// The blank-trimmed text is joined to the working folder. Otherwise the text comes back untouched,
// untrimmed. For example, " docs " with "/home/u" gives AddBackslash("/home/u") + "docs".
std::string Absolute(std::string_view path, const std::string& workingFolder) {
    const std::string trimmed = TrimBlanks(path);
    // An empty text is refused by the editor's checks; an ftp address is no local path.
    if (trimmed.empty() || trimmed.front() == '/' || PathKindOf(trimmed) == PathKind::Ftp ||
        workingFolder.empty()) {
        return std::string(path);
    }
    return AddBackslash(workingFolder) + trimmed;
}

}  // namespace

// Only the first 'T' is replaced, so "2026-12-14T09:30" reaches ParseGeneralDate as "2026-12-14
// 09:30".
std::optional<DateTime> ParseNextRunText(std::string_view text) {
    std::string date(text);
    // ISO 8601's "T" between the date and the time.
    if (const std::size_t t = date.find('T'); t != std::string::npos) {
        date[t] = ' ';
    }
    return ParseGeneralDate(date);
}

ParsedJobOptions ParseJobOptions(const std::vector<std::string_view>& args, bool allowRename,
                                 const std::string& workingFolder) {
    ParsedJobOptions parsed;
    JobOptions& o = parsed.Options;
    // Counts from every --every option build up here; units never given stay 0.
    StepCounts steps{};
    std::array<bool, 5> stepsGiven{};
    // Stores the message and returns a copy of parsed, so callers must check Error before using
    // the options.
    const auto fail = [&parsed](std::string message) {
        parsed.Error = std::move(message);
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        // The switches without a value.
        const std::array<std::pair<std::string_view, std::optional<bool>*>, 6> switches = {{
            {"--exclude", &o.Exclude},
            {"--no-exclude", &o.Exclude},
            {"--sub-folders", &o.SubFolders},
            {"--no-sub-folders", &o.SubFolders},
            {"--trash", &o.Trash},
            {"--no-trash", &o.Trash},
        }};
        bool isSwitch = false;
        for (const auto& [word, field] : switches) {
            if (option == word) {
                *field = word.rfind("--no-", 0) != 0;
                isSwitch = true;
            }
        }
        if (isSwitch) {
            continue;
        }
        if (option == "--yes") {
            o.Yes = true;
            continue;
        }
        // Every remaining option needs a value, so even a known option given last is reported as
        // unrecognised.
        if (i + 1 >= args.size()) {
            return fail("無法辨識的選項：" + std::string(option));
        }
        // The value is consumed without being checked, so "--mode --yes" takes "--yes" as the mode
        // word.
        const std::string_view value = args[++i];
        const auto bad = [&] {
            return fail("選項 " + std::string(option) + " 的值無法辨識：" + std::string(value));
        };
        // Without allowRename, --name falls through to the final branch as an unrecognised option.
        if (option == "--name" && allowRename) {
            o.Name = std::string(value);
        } else if (option == "--source") {
            o.Source = Absolute(value, workingFolder);
        } else if (option == "--destination") {
            o.Destination = Absolute(value, workingFolder);
        } else if (option == "--filter") {
            o.Filter = std::string(value);
        } else if (option == "--filter-set") {
            o.FilterSet = std::string(value);
        } else if (option == "--mode") {
            // The assignment inside the test leaves the field empty when the word is unknown, and
            // an empty optional refuses it.
            if (!(o.Mode = ModeWord(value))) {
                return bad();
            }
        } else if (option == "--compare") {
            if (!(o.Compare = CompareWords(value))) {
                return bad();
            }
        } else if (option == "--every") {
            for (const std::string_view step : SplitList(value)) {
                if (!AddStep(step, steps, stepsGiven)) {
                    return bad();
                }
            }
            // Each --every again stores the counts gathered so far, so two --every options
            // combine.
            o.Every = steps;
        } else if (option == "--skip") {
            if (!(o.Skip = Weekdays(value))) {
                return bad();
            }
        } else if (option == "--next") {
            o.Next = std::string(value);
        } else if (option == "--versions") {
            if (value != "on" && value != "off") {
                return bad();
            }
            o.Versions = value == "on";
        } else if (JobOptions::KeepOption* keep = KeepOptionNamed(o, option)) {
            // The count's range is the job's rules' to check, with their message.
            if (value == "none") {
                *keep = std::optional<int>();
            } else if (const std::optional<int> count = Number(value)) {
                *keep = count;
            } else {
                return bad();
            }
        } else {
            return fail("無法辨識的選項：" + std::string(option));
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (o.Filter && o.FilterSet) {
        return fail("--filter 與 --filter-set 只能擇一使用");
    }
    // The limit is checked per unit once all --every values are in, so the message can name the
    // unit letter and its maximum.
    if (o.Every) {
        for (std::size_t unit = 0; unit < steps.size(); ++unit) {
            if (steps[unit] > kStepCountMax[unit]) {
                return fail("--every 的 " + std::string(1, kUnitLetters[unit]) + " 最多為 " +
                            std::to_string(kStepCountMax[unit]));
            }
        }
    }
    return parsed;
}

}  // namespace tessivar::cli

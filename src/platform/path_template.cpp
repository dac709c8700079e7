#include "platform/path_template.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/date_text.h"

namespace tessivar {
namespace {

// Stand-ins for the day and month names while the single-letter tokens are replaced: the
// names are inserted last, and "day"/"month" must not be read as "d", "m" and so on.
constexpr std::string_view kWeekdayNameMark = "\x01";
constexpr std::string_view kMonthNameMark = "\x02";

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// pattern is lower case and fits in text from pos. Bytes of UTF-8 multi-byte characters
// are never ASCII, so a byte-wise comparison cannot match inside them.
bool MatchesAt(const std::string& text, std::size_t pos, std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiLower(text[pos + i]) != pattern[i]) {
            return false;
        }
    }
    return true;
}

std::size_t FindNoCase(const std::string& text, std::string_view pattern, std::size_t from) {
    for (std::size_t pos = from; pos + pattern.size() <= text.size(); ++pos) {
        if (MatchesAt(text, pos, pattern)) {
            return pos;
        }
    }
    return std::string::npos;
}

// Replaces every match from the first one, already found at match, on.
void ReplaceAllFrom(std::string& text, std::size_t match, std::string_view pattern,
                    std::string_view replacement) {
    std::string result;
    result.reserve(text.size() + replacement.size());
    std::size_t copied = 0;
    while (match != std::string::npos) {
        result.append(text, copied, match - copied);
        result.append(replacement);
        copied = match + pattern.size();
        match = FindNoCase(text, pattern, copied);
    }
    result.append(text, copied);
    text = std::move(result);
}

using Field = TemplateField;

struct Step {
    std::string_view pattern;  // lower case
    Field field;
    std::size_t width;  // zero-filled to at least this many digits
};

// The order matters: every step works on the result of the steps before it, so a longer
// token has to go before the shorter ones it contains.
constexpr Step kSteps[] = {
    {"day", Field::WeekdayMark, 0},
    {"month", Field::MonthMark, 0},
    {"wom", Field::WeekOfMonth, 0},
    {"wwoy", Field::WeekOfYear, 2},
    {"woy", Field::WeekOfYear, 0},
    {"dow", Field::Weekday, 0},
    {"ddoy", Field::DayOfYear, 3},
    {"doy", Field::DayOfYear, 0},
    {"jjj", Field::DayOfYear, 3},
    {"julian", Field::DayOfYear, 0},
    {"year", Field::Year, 0},
    {"quarter", Field::Quarter, 0},
    {"qtr", Field::Quarter, 0},
    {"yyyy", Field::Year, 4},
    {"yy", Field::TwoDigitYear, 2},
    {"y", Field::Year, 0},
    {"mm", Field::Month, 2},
    {"m", Field::Month, 0},
    {"dd", Field::Day, 2},
    {"d", Field::Day, 0},
    {"hh", Field::Hour, 2},
    {"h", Field::Hour, 0},
    {"nn", Field::Minute, 2},
    {"n", Field::Minute, 0},
    {"ss", Field::Second, 2},
    {"s", Field::Second, 0},
    {"w", Field::Weekday, 0},
    {"x", Field::Weekday, 0},
    {"q", Field::Quarter, 0},
    {kWeekdayNameMark, Field::WeekdayName, 0},
    {kMonthNameMark, Field::MonthName, 0},
};

class Fields {
public:
    explicit Fields(DateTime now)
        : civil_(now.ToCivil()), weekday_(now.Weekday()), dayOfYear_(now.DayOfYear()) {}

    std::string Text(Field field, std::size_t width) const {
        switch (field) {
            case Field::WeekdayMark:
                return std::string(kWeekdayNameMark);
            case Field::MonthMark:
                return std::string(kMonthNameMark);
            case Field::WeekdayName:
                return WeekdayAbbreviation(weekday_);
            case Field::MonthName:
                return MonthAbbreviation(civil_.month);
            default:
                return ZeroFilled(Number(field), width);
        }
    }

private:
    int Number(Field field) const {
        switch (field) {
            case Field::Year:
                return civil_.year;
            case Field::TwoDigitYear:
                return civil_.year % 100;
            case Field::Quarter:
                return (civil_.month - 1) / 3 + 1;
            case Field::Month:
                return civil_.month;
            case Field::Day:
                return civil_.day;
            case Field::Hour:
                return civil_.hour;
            case Field::Minute:
                return civil_.minute;
            case Field::Second:
                return civil_.second;
            case Field::Weekday:
                return weekday_;
            case Field::WeekOfMonth:
                return (civil_.day - 1) / 7 + 1;
            case Field::WeekOfYear:
                return (dayOfYear_ - 1) / 7 + 1;
            case Field::DayOfYear:
                return dayOfYear_;
            default:
                return 0;
        }
    }

    static std::string ZeroFilled(int value, std::size_t width) {
        std::string digits = std::to_string(value);
        if (digits.size() < width) {
            digits.insert(0, width - digits.size(), '0');
        }
        return digits;
    }

    CivilDateTime civil_;
    int weekday_;
    int dayOfYear_;
};

// Replaces the tokens of one group; render(field, width) gives a field's text.
template <typename Render>
std::string ReplaceTokens(std::string tokens, const Render& render) {
    // Which (lower-cased) characters the text holds: a step whose token starts with an
    // absent character cannot match. Replacements only add digits, the two name marks and
    // the names themselves (last), so a character once absent stays absent, and long texts
    // without tokens cost one pass instead of one per step.
    bool present[256] = {};
    for (const char c : tokens) {
        present[static_cast<unsigned char>(AsciiLower(c))] = true;
    }
    for (const Step& step : kSteps) {
        if (!present[static_cast<unsigned char>(step.pattern[0])]) {
            continue;
        }
        const std::size_t match = FindNoCase(tokens, step.pattern, 0);
        if (match != std::string::npos) {
            ReplaceAllFrom(tokens, match, step.pattern, render(step.field, step.width));
            if (step.field == Field::WeekdayMark || step.field == Field::MonthMark) {
                present[static_cast<unsigned char>(
                    step.pattern[0] == 'd' ? kWeekdayNameMark[0] : kMonthNameMark[0])] = true;
            }
        }
    }
    return tokens;
}

// Expands the groups of the text from left to right; expandGroup(tokens) gives a group's
// text.
template <typename ExpandGroup>
std::string ExpandGroups(std::string_view text, const ExpandGroup& expandGroup) {
    // An expanded group may still hold a "<" (tokens may contain one), and that "<" opens
    // the next group, closed by a ">" further on in the original text (no expansion yields
    // a ">"). So the text still to be scanned is the last expansion followed by the rest
    // of the original text from `rest` on. Keeping the two apart, instead of splicing
    // them into one string per group, keeps long inputs with many groups linear.
    std::string out;
    std::string pending;
    std::size_t rest = 0;
    for (;;) {
        const std::size_t openInPending = pending.find('<');
        std::string tokens;
        if (openInPending != std::string::npos) {
            const std::size_t close = text.find('>', rest);
            if (close == std::string_view::npos) {
                break;
            }
            out.append(pending, 0, openInPending);
            tokens.assign(pending, openInPending + 1);
            tokens.append(text.substr(rest, close - rest));
            rest = close + 1;
        } else {
            const std::size_t open = text.find('<', rest);
            const std::size_t close =
                open == std::string_view::npos ? open : text.find('>', open + 1);
            if (close == std::string_view::npos) {
                break;
            }
            out.append(pending);
            out.append(text.substr(rest, open - rest));
            tokens.assign(text.substr(open + 1, close - open - 1));
            rest = close + 1;
        }
        pending = expandGroup(std::move(tokens));
    }
    out.append(pending);
    out.append(text.substr(rest));
    return out;
}

}  // namespace

std::string ExpandPathTemplate(std::string_view text, const Clock& clock) {
    return ExpandGroups(text, [&clock](std::string tokens) {
        const Fields fields(clock.Now());
        return ReplaceTokens(std::move(tokens), [&fields](Field field, std::size_t width) {
            return fields.Text(field, width);
        });
    });
}

std::string PathTemplatePattern(std::string_view text) {
    return ExpandGroups(text, [](std::string tokens) {
        return ReplaceTokens(std::move(tokens), [](Field field, std::size_t width) {
            if (field == Field::WeekdayMark) {
                return std::string(kWeekdayNameMark);
            }
            if (field == Field::MonthMark) {
                return std::string(kMonthNameMark);
            }
            return std::string{kTemplateFieldMark,
                               static_cast<char>(0x80 | static_cast<int>(field)),
                               static_cast<char>(0x80 | width)};
        });
    });
}

}  // namespace tessivar

// Date tokens in angle brackets inside a destination path.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tessivar {

// Expands every bracketed group from left to right, reading the clock once per group.
std::string ExpandPathTemplate(std::string_view text, const Clock& clock);

// What a token stands for. The two marks only hold the place of the names while the
// single-letter tokens are replaced; they never reach a result.
enum class TemplateField : unsigned char {
    WeekdayMark,
    MonthMark,
    Year,
    TwoDigitYear,
    Quarter,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Weekday,
    WeekOfMonth,
    WeekOfYear,
    DayOfYear,
    WeekdayName,
    MonthName,
};

// The shape of every text the template can expand to: the text as ExpandPathTemplate
// gives it, with each field in place of its value as three bytes: kTemplateFieldMark, then
// 0x80 | the field, then 0x80 | the width it is zero-filled to (0: plain). Such bytes are
// never a token letter, so the expansion treats them as it treats the digits they stand
// for. A text without a field expands to the same text at every moment.
inline constexpr char kTemplateFieldMark = '\x03';
std::string PathTemplatePattern(std::string_view text);

}  // namespace tessivar

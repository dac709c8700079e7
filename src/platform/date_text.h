// Date texts in the Traditional Chinese (Taiwan) conventions, whatever the machine's
// locale: the general date "2006/3/5 下午 03:07:09" and the long text of the clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace tessivar {

// "yyyy/M/d tt hh:mm:ss" with tt 上午/下午 and a 12-hour, two-digit hour; the date alone
// at midnight; the time alone when the date part is 0.
std::string GeneralDateText(DateTime t);

// Reads a general date text back (also with a 24-hour clock, "-" between the date
// fields, or without seconds). Empty when the text is not a date; a plain number is not.
std::optional<DateTime> ParseGeneralDate(std::string_view text);

// A stored date field: the general date text, else the serial day number, else 0.
DateTime ParseStoredDate(std::string_view text);

// "2006 年 3 月 5 日 下午 15 時 7 分 9 秒 星期日".
std::string LongDateTimeText(DateTime t);

std::string WeekdayName(int weekday);          // 1 Sunday .. 7 Saturday: "星期日"
std::string WeekdayAbbreviation(int weekday);  // "週日"
std::string MonthAbbreviation(int month);      // 1..12: "一月"

}  // namespace tessivar

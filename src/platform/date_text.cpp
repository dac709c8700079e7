/*
 * Formats and parses the program's dates with Chinese weekday, month and half-day words.
 * GeneralDateText writes a date, a time or both, depending on which parts of the DateTime are
 * zero. ParseGeneralDate reads the same shapes back through a small Scanner cursor, using ReadDate
 * and ReadTime. ParseStoredDate tries that text form first, then a serial day count, and falls
 * back to the default DateTime.
 */
#include "platform/date_text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace tessivar {
namespace {

constexpr std::array<const char*, 7> kWeekdayNames = {"星期日", "星期一", "星期二", "星期三",
                                                      "星期四", "星期五", "星期六"};
constexpr std::array<const char*, 7> kWeekdayAbbreviations = {"週日", "週一", "週二", "週三",
                                                              "週四", "週五", "週六"};
constexpr std::array<const char*, 12> kMonthAbbreviations = {"一月", "二月", "三月",   "四月",
                                                             "五月", "六月", "七月",   "八月",
                                                             "九月", "十月", "十一月", "十二月"};

constexpr std::string_view kMorning = "上午";
constexpr std::string_view kAfternoon = "下午";

// Hours 0..11 take the morning word and 12..23 the afternoon word.
std::string_view Designator(int hour) {
    return hour < 12 ? kMorning : kAfternoon;
}

std::string TimeText(const CivilDateTime& c) {
    // Example: hour 0 gives 12 with the morning word, hour 12 gives 12 and hour 13 gives 1, both
    // with the afternoon word.
    int hour12 = c.hour % 12;
    if (hour12 == 0) {
        hour12 = 12;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", hour12, c.minute, c.second);
    return std::string(Designator(c.hour)) + buffer;
}

std::string DateOnlyText(const CivilDateTime& c) {
    char buffer[24];
    // The year takes four digits; month and day take none extra, as in 2026/3/5.
    std::snprintf(buffer, sizeof buffer, "%04d/%d/%d", c.year, c.month, c.day);
    return buffer;
}

// A small cursor over the text being parsed.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    std::size_t Position() const { return pos_; }
    void Reset(std::size_t pos) { pos_ = pos; }

    bool SkipBlanks() {
        const std::size_t start = pos_;
        while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
        return pos_ > start;
    }

    // Digits only, at most maxDigits of them.
    bool Number(int maxDigits, int& value, int* digitCount = nullptr) {
        int digits = 0;
        value = 0;
        while (!AtEnd() && digits < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (digitCount != nullptr) {
            *digitCount = digits;
        }
        // The number fails when a digit follows the last one taken, so 12345 with maxDigits 4 is
        // refused rather than split; the position has still moved.
        return digits > 0 && (AtEnd() || !std::isdigit(static_cast<unsigned char>(text_[pos_])));
    }

    bool Literal(char c) {
        if (!AtEnd() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Word(std::string_view word, bool ignoreCase = false) {
        // Too little text left means no match; on any mismatch pos_ is left where it was.
        if (text_.size() - pos_ < word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            char a = text_[pos_ + i];
            char b = word[i];
            if (ignoreCase) {
                // Lowering both sides byte by byte matters only for ASCII words such as AM and PM.
                a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
                b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
            }
            if (a != b) {
                return false;
            }
        }
        pos_ += word.size();
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

enum class HalfDay { None, Morning, Afternoon };

HalfDay ReadDesignator(Scanner& s) {
    if (s.Word(kMorning) || s.Word("AM", true)) {
        return HalfDay::Morning;
    }
    if (s.Word(kAfternoon) || s.Word("PM", true)) {
        return HalfDay::Afternoon;
    }
    return HalfDay::None;
}

struct Date {
    int year;
    int month;
    int day;
};

std::optional<Date> ReadDate(Scanner& s) {
    Date d{};
    int yearDigits = 0;
    // A year of one or two digits is refused, so 26/3/5 is no date.
    if (!s.Number(4, d.year, &yearDigits) || yearDigits < 3) {
        return std::nullopt;
    }
    char separator = 0;
    if (s.Literal('/')) {
        separator = '/';
    } else if (s.Literal('-')) {
        separator = '-';
    } else {
        return std::nullopt;
    }
    // The second separator must match the first, so 2026/3-5 is refused. Month and day are not
    // range-checked here.
    if (!s.Number(2, d.month) || !s.Literal(separator) || !s.Number(2, d.day)) {
        return std::nullopt;
    }
    return d;
}

// "[tt ]h:mm[:ss][ tt]"; returns the second of the day.
std::optional<int> ReadTime(Scanner& s) {
    // The designator may stand before the time, as the written form puts it, or after it, as in
    // 9:05 PM.
    HalfDay half = ReadDesignator(s);
    if (half != HalfDay::None) {
        s.SkipBlanks();
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!s.Number(2, hour) || !s.Literal(':') || !s.Number(2, minute)) {
        return std::nullopt;
    }
    // Seconds are optional, but a second colon must be followed by them.
    if (s.Literal(':') && !s.Number(2, second)) {
        return std::nullopt;
    }
    if (half == HalfDay::None) {
        // A trailing designator is looked for after blanks; when none follows, the position goes
        // back before the blanks.
        const std::size_t beforeBlank = s.Position();
        s.SkipBlanks();
        half = ReadDesignator(s);
        if (half == HalfDay::None) {
            s.Reset(beforeBlank);
        }
    }
    if (minute > 59 || second > 59) {
        return std::nullopt;
    }
    if (half == HalfDay::None) {
        if (hour > 23) {
            return std::nullopt;
        }
    } else {
        // With a designator the hour is 0..12, and 12 becomes 0 before afternoon adds 12: 12 AM is
        // 0, 12 PM is 12, 1 PM is 13.
        if (hour > 12) {
            return std::nullopt;
        }
        hour %= 12;
        if (half == HalfDay::Afternoon) {
            hour += 12;
        }
    }
    // Example: 9:05 PM gives 21 * 3600 + 5 * 60 = 75900.
    return hour * 3600 + minute * 60 + second;
}

std::optional<double> ParseSerialNumber(std::string_view text) {
    // A leading plus is dropped here, since from_chars does not take one.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    // The first character must be a digit, a minus or a point, so words such as inf or nan, which
    // from_chars would accept, are refused.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) ||
                          text.front() == '-' || text.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: 45000.5x is refused.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string_view TrimBlanksView(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string GeneralDateText(DateTime t) {
    const CivilDateTime c = t.ToCivil();
    // Day number 0 is a time with no date, so only the time is written; a time of exactly midnight
    // writes only the date.
    if (t.DayNumber() == 0) {
        return TimeText(c);
    }
    if (t.SecondOfDay() == 0) {
        return DateOnlyText(c);
    }
    return DateOnlyText(c) + " " + TimeText(c);
}

std::optional<DateTime> ParseGeneralDate(std::string_view text) {
    Scanner s(TrimBlanksView(text));
    std::optional<Date> date;
    std::optional<int> secondOfDay;
    const std::size_t start = s.Position();
    date = ReadDate(s);
    if (date) {
        // A date with no blank after it stands alone as midnight. After a blank, a valid time must
        // follow, else the whole text is refused.
        if (s.SkipBlanks()) {
            secondOfDay = ReadTime(s);
            if (!secondOfDay) {
                return std::nullopt;
            }
        }
    } else {
        // Without a date the text must be a time alone.
        s.Reset(start);
        secondOfDay = ReadTime(s);
        if (!secondOfDay) {
            return std::nullopt;
        }
    }
    if (!s.AtEnd()) {
        return std::nullopt;
    }
    // With no date, day keeps its default value and only the seconds are added.
    DateTime day;
    if (date) {
        const std::optional<DateTime> d = DateTime::FromCivil(date->year, date->month, date->day);
        if (!d) {
            return std::nullopt;
        }
        day = *d;
    }
    // Example: 2026/3/5 13:07 is that day plus 13 * 3600 + 7 * 60 = 47220 seconds.
    return day.PlusSeconds(secondOfDay.value_or(0));
}

DateTime ParseStoredDate(std::string_view text) {
    const std::string_view trimmed = TrimBlanksView(text);
    if (const std::optional<DateTime> date = ParseGeneralDate(trimmed)) {
        return *date;
    }
    // A serial count that cannot be turned into a DateTime, like text that is neither form, gives
    // the default DateTime.
    if (const std::optional<double> serial = ParseSerialNumber(trimmed)) {
        return DateTime::FromSerialDays(*serial).value_or(DateTime());
    }
    return DateTime();
}

std::string LongDateTimeText(DateTime t) {
    const CivilDateTime c = t.ToCivil();
    char buffer[96];
    // The long form pairs the half-day word with the 24-hour hour: hour 14 writes the afternoon
    // word and then 14.
    std::snprintf(buffer, sizeof buffer, "%04d 年 %d 月 %d 日 ", c.year, c.month, c.day);
    std::string text = buffer;
    text += Designator(c.hour);
    std::snprintf(buffer, sizeof buffer, " %d 時 %d 分 %d 秒 ", c.hour, c.minute, c.second);
    text += buffer;
    text += WeekdayName(t.Weekday());
    return text;
}

std::string WeekdayName(int weekday) {
    // at throws std::out_of_range for a weekday outside 1..7; 1 is the first entry, Sunday.
    return kWeekdayNames.at(static_cast<std::size_t>(weekday - 1));
}

std::string WeekdayAbbreviation(int weekday) {
    return kWeekdayAbbreviations.at(static_cast<std::size_t>(weekday - 1));
}

std::string MonthAbbreviation(int month) {
    // at throws std::out_of_range for a month outside 1..12.
    return kMonthAbbreviations.at(static_cast<std::size_t>(month - 1));
}

}  // namespace tessivar

/*
 * Converts between local date-times held as whole seconds from 1899-12-30 00:00:00 and civil
 * fields, serial day numbers and the system clock. FromCivil and FromSerialDays accept only the
 * years 100..9999 (kMinSeconds..kMaxSeconds). ToCivil, Weekday and DayOfYear all go through
 * DayNumber, which floors, so a moment before the epoch still splits into a day and a second of
 * day in 0..86399.
 */
#include "platform/date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace tessivar {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian), after H. Hinnant.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so the leap day ends the year, and January and February belong
    // to the year before. For 1899-12-30: era 4, yoe 299, doy 304, doe 109511, so 584388 + 109511
    // - 719468 = -25569, the value the static_assert checks.
    y -= m <= 2;
    // Floor division by 400, so a negative year falls in the era before, not in era 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct YearMonthDay {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of DaysFromCivil. Adding 719468 moves the origin to 0000-03-01, the start of a 400-year
// era.
constexpr YearMonthDay CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Months 1 and 2 were counted in the March-based year, so they move into the next calendar
    // year.
    return {y + (m <= 2), m, d};
}

constexpr std::int64_t kEpochDaysFrom1970 = DaysFromCivil(1899, 12, 30);
static_assert(kEpochDaysFrom1970 == -25569);

// Rounds toward minus infinity. FloorDiv(-1, 86400) is -1 where plain division gives 0, so one
// second before the epoch is day -1 at second 86399.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

constexpr std::int64_t kMinSeconds = (DaysFromCivil(100, 1, 1) - kEpochDaysFrom1970) * 86400;
constexpr std::int64_t kMaxSeconds =
    (DaysFromCivil(9999, 12, 31) - kEpochDaysFrom1970) * 86400 + 86399;

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

// Gives 0 for a month outside 1..12. February has 29 days only in Gregorian leap years: 1900 has
// 28 and 2000 has 29.
int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) {
        return 0;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    return kDays[month - 1];
}

std::optional<DateTime> DateTime::FromCivil(const CivilDateTime& c) {
    // Each field, and the day against the month's true length, is checked before any arithmetic.
    // So 2023-02-29 or hour 24 gives nullopt.
    if (c.year < 100 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > DaysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 ||
        c.minute > 59 || c.second < 0 || c.second > 59) {
        return std::nullopt;
    }
    const std::int64_t days =
        DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) -
        kEpochDaysFrom1970;
    return DateTime(days * kSecondsPerDay + c.hour * 3600 + c.minute * 60 + c.second);
}

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute,
                                            int second) {
    return FromCivil(CivilDateTime{year, month, day, hour, minute, second});
}

std::optional<DateTime> DateTime::FromSerialDays(double serial) {
    if (!std::isfinite(serial)) {
        return std::nullopt;
    }
    // The serial form keeps the time of day as a positive fraction also before the
    // epoch: -1.25 is 1899-12-29 06:00.
    const double wholeDays = std::trunc(serial);
    const double fraction = std::fabs(serial - wholeDays);
    // A coarse check on whole days, one day wider on each side, keeps the int64 conversion in
    // range. The exact bounds are checked on the seconds below.
    if (wholeDays < static_cast<double>(kMinSeconds / kSecondsPerDay) - 1 ||
        wholeDays > static_cast<double>(kMaxSeconds / kSecondsPerDay) + 1) {
        return std::nullopt;
    }
    // 0.25 of a day gives 21600, so -1.25 becomes day -1 plus 21600, which is -64800 seconds.
    std::int64_t secondOfDay = std::llround(fraction * kSecondsPerDay);
    std::int64_t days = static_cast<std::int64_t>(wholeDays);
    if (secondOfDay >= kSecondsPerDay) {  // the fraction rounded up to the next midnight
        secondOfDay = 0;
        days += 1;
    }
    const std::int64_t seconds = days * kSecondsPerDay + secondOfDay;
    if (seconds < kMinSeconds || seconds > kMaxSeconds) {
        return std::nullopt;
    }
    return DateTime(seconds);
}

DateTime DateTime::Min() {
    return DateTime(kMinSeconds);
}
DateTime DateTime::Max() {
    return DateTime(kMaxSeconds);
}

std::int64_t DateTime::DayNumber() const {
    return FloorDiv(seconds_, kSecondsPerDay);
}

std::int64_t DateTime::SecondOfDay() const {
    return seconds_ - DayNumber() * kSecondsPerDay;
}

CivilDateTime DateTime::ToCivil() const {
    const YearMonthDay ymd = CivilFromDays(DayNumber() + kEpochDaysFrom1970);
    const std::int64_t sod = SecondOfDay();
    return CivilDateTime{static_cast<int>(ymd.year),      static_cast<int>(ymd.month),
                         static_cast<int>(ymd.day),       static_cast<int>(sod / 3600),
                         static_cast<int>(sod / 60 % 60), static_cast<int>(sod % 60)};
}

// Day 0 gives (0 + 13) % 7 + 1 = 7, Saturday, and day 1 gives 1, Sunday. Adding 7 first keeps a
// negative remainder from going below zero.
int DateTime::Weekday() const {
    // Day 0, 1899-12-30, was a Saturday.
    return static_cast<int>(((DayNumber() % 7) + 7 + 6) % 7) + 1;
}

int DateTime::DayOfYear() const {
    const CivilDateTime c = ToCivil();
    return static_cast<int>(
               DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) -
               DaysFromCivil(c.year, 1, 1)) +
           1;
}

// Works on a running month count, year * 12 + month - 1. 2024-01-31 plus one month gives February
// 2024 with the day clamped to 29. The time of day is kept.
std::optional<DateTime> AddMonths(DateTime t, std::int64_t months) {
    const CivilDateTime c = t.ToCivil();
    const std::int64_t monthIndex = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
    // FloorDiv keeps negative sums right: 2024-01 minus one month is 2023-12.
    const std::int64_t year = FloorDiv(monthIndex, 12);
    if (year < 100 || year > 9999) {
        return std::nullopt;
    }
    CivilDateTime out = c;
    out.year = static_cast<int>(year);
    out.month = static_cast<int>(monthIndex - year * 12) + 1;
    const int lastDay = DaysInMonth(out.year, out.month);
    if (out.day > lastDay) {
        out.day = lastDay;
    }
    return DateTime::FromCivil(out);
}

// On a conversion failure or an out-of-range year, the zero DateTime comes back. A leap second 60
// is held at 59, which FromCivil would otherwise refuse.
DateTime LocalTimeFromUnix(std::time_t seconds) {
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return DateTime();
    }
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec)
        .value_or(DateTime());
}

std::string IsoTimeWithOffset(DateTime local) {
    const CivilDateTime civil = local.ToCivil();
    std::tm tm{};
    tm.tm_year = civil.year - 1900;
    tm.tm_mon = civil.month - 1;
    tm.tm_mday = civil.day;
    tm.tm_hour = civil.hour;
    tm.tm_min = civil.minute;
    tm.tm_sec = civil.second;
    // With -1, mktime itself decides whether daylight saving applies. It then fills tm_gmtoff, so
    // an offset of -18000 prints as -05:00. If mktime fails the text ends in +00:00.
    tm.tm_isdst = -1;
    long offset = 0;
    if (std::mktime(&tm) != static_cast<std::time_t>(-1)) {
        offset = tm.tm_gmtoff;
    }
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[128];  // room for any value the directives can take, as the compiler checks
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", civil.year,
                  civil.month, civil.day, civil.hour, civil.minute, civil.second,
                  offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

// Each thread has its own cache, so no lock is needed. lastSeconds starts at -1, so the first call
// always converts.
DateTime SystemClock::Now() const {
    // The engine reads the clock for every log line: convert once per second only.
    thread_local std::time_t lastSeconds = -1;
    thread_local DateTime lastValue;
    const std::time_t now = std::time(nullptr);
    if (now != lastSeconds) {
        lastValue = LocalTimeFromUnix(now);
        lastSeconds = now;
    }
    return lastValue;
}

}  // namespace tessivar

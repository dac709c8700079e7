/*
 * Checks the date type and its text forms: serial-day conversion, civil fields, weekdays and month
 * arithmetic, and general-date text that is written and parsed back. Serial days count from
 * 1899-12-30 as day 0. The parser rejects bare numbers, which only the stored-date reader accepts,
 * and the stored-date reader falls back to zero. Long text and the weekday and month names are
 * also checked.
 */
#include <gtest/gtest.h>

#include "platform/date_text.h"
#include "platform/date_time.h"

namespace tessivar {
namespace {

// Dereferences the optional without checking, so it may only be given valid civil dates; invalid
// ones are tested through FromCivil directly.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::FromCivil(y, mo, d, h, mi, s);
}

TEST(DateTime, SerialDaysMatchTheStoredForm) {
    struct Case {
        DateTime Time;
        double Serial;
    };
    const Case cases[] = {
        {DateTime(), 0.0},
        {At(2006, 1, 1), 38718.0},
        {At(2006, 3, 5, 15, 7, 9), 38781.0 + (15 * 3600 + 7 * 60 + 9) / 86400.0},
        {At(1899, 12, 31, 12), 1.5},
        {At(1899, 12, 29, 6), -1.25},  // the fraction stays positive before the epoch
        {At(1900, 3, 1), 61.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTime::FromSerialDays(c.Serial), c.Time) << c.Serial;
    }
    // A fraction that rounds up to midnight moves forward, also before the epoch.
    EXPECT_EQ(DateTime::FromSerialDays(-1.9999999999), At(1899, 12, 30));
    EXPECT_EQ(DateTime::FromSerialDays(38718.9999999999), At(2006, 1, 2));
    // A serial too large for the calendar, or NaN, yields an empty result instead of a date.
    EXPECT_FALSE(DateTime::FromSerialDays(1e12));
    EXPECT_FALSE(DateTime::FromSerialDays(std::numeric_limits<double>::quiet_NaN()));
}

TEST(DateTime, CivilFieldsWeekdaysAndMonthArithmetic) {
    const DateTime t = At(2006, 3, 5, 15, 7, 9);
    const CivilDateTime c = t.ToCivil();
    EXPECT_EQ(c.year, 2006);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 5);
    EXPECT_EQ(c.hour, 15);
    EXPECT_EQ(c.minute, 7);
    EXPECT_EQ(c.second, 9);
    // Weekdays run 1 for Sunday to 7 for Saturday; the epoch day 1899-12-30 is a Saturday.
    EXPECT_EQ(t.Weekday(), 1);  // a Sunday
    EXPECT_EQ(DateTime().Weekday(), 7);
    EXPECT_EQ(At(1899, 12, 29).Weekday(), 6);
    // Day of year is 1-based: February 1 is 31 + 1 = 32, and the last day of leap year 2004 is
    // 366.
    EXPECT_EQ(At(2006, 2, 1).DayOfYear(), 32);
    EXPECT_EQ(At(2004, 12, 31).DayOfYear(), 366);

    // AddMonths clamps the day to the target month's length and keeps the time of day.
    EXPECT_EQ(AddMonths(At(2006, 1, 31, 10), 1), At(2006, 2, 28, 10));
    EXPECT_EQ(AddMonths(At(2008, 1, 31), 1), At(2008, 2, 29));
    // November 30 plus three months lands on February 30, which clamps to February 28, 2007.
    EXPECT_EQ(AddMonths(At(2006, 11, 30), 3), At(2007, 2, 28));
    EXPECT_EQ(AddMonths(At(2006, 3, 31), -1), At(2006, 2, 28));
    // Moving past year 9999 gives no result.
    EXPECT_FALSE(AddMonths(At(9999, 12, 1), 1));
    EXPECT_FALSE(DateTime::FromCivil(2006, 2, 29));
    EXPECT_FALSE(DateTime::FromCivil(2006, 13, 1));
}

TEST(GeneralDateText, WritesTheTaiwanForm) {
    struct Case {
        DateTime Time;
        const char* Text;
    };
    const Case cases[] = {
        {At(2006, 3, 5, 15, 7, 9), "2006/3/5 下午 03:07:09"},
        {At(2006, 3, 5, 9, 7, 9), "2006/3/5 上午 09:07:09"},
        {At(2006, 12, 25, 0, 0, 1), "2006/12/25 上午 12:00:01"},
        {At(2006, 12, 25, 12, 30), "2006/12/25 下午 12:30:00"},
        {At(2006, 3, 5), "2006/3/5"},   // midnight: the date alone
        {DateTime(), "上午 12:00:00"},  // date part 0: the time alone
        {DateTime::FromSeconds(13 * 3600 + 5), "下午 01:00:05"},
        {At(100, 1, 1, 23, 59, 59), "0100/1/1 下午 11:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeneralDateText(c.Time), c.Text);
        // Every written form must parse back to the same moment.
        EXPECT_EQ(ParseGeneralDate(c.Text), c.Time) << c.Text;
    }
}

TEST(GeneralDateText, ParserAcceptsVariantsAndRejectsNonDates) {
    struct Case {
        const char* Text;
        std::optional<DateTime> Expected;
    };
    const Case cases[] = {
        {" 2006/3/5 下午 03:07:09 ", At(2006, 3, 5, 15, 7, 9)},
        {"2006/03/05 15:07:09", At(2006, 3, 5, 15, 7, 9)},
        {"2006-3-5 15:07", At(2006, 3, 5, 15, 7)},
        {"2006/3/5 03:07:09 PM", At(2006, 3, 5, 15, 7, 9)},
        {"2006/3/5 上午12:00:00", At(2006, 3, 5)},
        {"下午 03:07:09", DateTime::FromSeconds(15 * 3600 + 7 * 60 + 9)},
        {"38718", std::nullopt},
        {"38718.5", std::nullopt},
        {"", std::nullopt},
        {"2006/2/30", std::nullopt},
        {"2006/3/5 25:00:00", std::nullopt},
        {"2006/3/5 下午 13:00:00", std::nullopt},
        {"2006/3/5 12:60:00", std::nullopt},
        {"2006/3-5", std::nullopt},
        {"2006/3/5 junk", std::nullopt},
        {"99/3/5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseGeneralDate(c.Text), c.Expected) << c.Text;
    }
}

// ParseStoredDate tries the general date form first, then a serial number, and returns the zero
// DateTime for anything else, including out-of-range or non-finite numbers and trailing text.
TEST(StoredDate, FallsBackToTheSerialNumberThenZero) {
    struct Case {
        const char* Text;
        DateTime Expected;
    };
    const Case cases[] = {
        {"2006/1/1", At(2006, 1, 1)},
        {"38718", At(2006, 1, 1)},
        {"38718.5", At(2006, 1, 1, 12)},
        {" 38718 ", At(2006, 1, 1)},
        {"-1.25", At(1899, 12, 29, 6)},
        {"never", DateTime()},
        {"", DateTime()},
        {"12abc", DateTime()},
        {"1e300", DateTime()},
        {"nan", DateTime()},
        {"inf", DateTime()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseStoredDate(c.Text), c.Expected) << c.Text;
    }
}

// The hour stays on the 24-hour count (15, 0, 10) even beside the morning or afternoon marker.
TEST(LongDateTimeText, SpellsOutTheDateWithA24HourClock) {
    struct Case {
        DateTime Time;
        const char* Text;
    };
    const Case cases[] = {
        {At(2006, 3, 5, 15, 7, 9), "2006 年 3 月 5 日 下午 15 時 7 分 9 秒 星期日"},
        {At(2006, 3, 6, 0, 0, 0), "2006 年 3 月 6 日 上午 0 時 0 分 0 秒 星期一"},
        {At(2006, 12, 30, 10, 5, 0), "2006 年 12 月 30 日 上午 10 時 5 分 0 秒 星期六"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongDateTimeText(c.Time), c.Text);
    }
}

TEST(DateNames, WeekdaysAndMonths) {
    EXPECT_EQ(WeekdayName(1), "星期日");
    EXPECT_EQ(WeekdayName(7), "星期六");
    // Names use Weekday's numbering, so index 2 is Monday.
    EXPECT_EQ(WeekdayAbbreviation(2), "週一");
    EXPECT_EQ(MonthAbbreviation(1), "一月");
    EXPECT_EQ(MonthAbbreviation(12), "十二月");
}

}  // namespace
}  // namespace tessivar

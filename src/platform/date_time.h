// Local wall-clock date-times in whole seconds, counted from 1899-12-30 00:00:00.
// The job file and the log index still speak the serial day number (days as a
// double, time of day as the fraction); that form exists only at the file edge.
#pragma once

#include <cstdint>
#include <optional>

namespace tessivar {

struct CivilDateTime {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
};

class DateTime {
public:
    static constexpr std::int64_t kSecondsPerDay = 86400;

    constexpr DateTime() = default;
    static constexpr DateTime FromSeconds(std::int64_t seconds) { return DateTime(seconds); }

    // Empty when a field is out of range (years 100..9999, as the date type always had).
    static std::optional<DateTime> FromCivil(const CivilDateTime& civil);
    static std::optional<DateTime> FromCivil(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0);
    // Empty when the serial day number is not finite or outside years 100..9999.
    static std::optional<DateTime> FromSerialDays(double serial);

    static DateTime Min();  // 0100-01-01 00:00:00
    static DateTime Max();  // 9999-12-31 23:59:59

    constexpr std::int64_t Seconds() const { return seconds_; }
    constexpr bool IsZero() const { return seconds_ == 0; }

    CivilDateTime ToCivil() const;
    // Whole days since 1899-12-30 (floor), and the seconds of the time of day.
    std::int64_t DayNumber() const;
    std::int64_t SecondOfDay() const;
    // Sunday 1 .. Saturday 7.
    int Weekday() const;
    int DayOfYear() const;

    constexpr DateTime PlusSeconds(std::int64_t s) const { return DateTime(seconds_ + s); }

    friend constexpr auto operator<=>(DateTime, DateTime) = default;

private:
    constexpr explicit DateTime(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t seconds_ = 0;
};

int DaysInMonth(int year, int month);

// Adds calendar months keeping the day of the month, clamped to the target month's
// last day. Empty when the result leaves the representable range.
std::optional<DateTime> AddMonths(DateTime t, std::int64_t months);

}  // namespace tessivar

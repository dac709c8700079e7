#include <gtest/gtest.h>

#include "engine/compare.h"
#include "jobs/job_record.h"
#include "support/scoped_time_zone.h"

namespace tessivar {
namespace {

// Local calendar days matter to the compare rule: pin the zone (UTC+8, no daylight saving).
class CompareTest : public ::testing::Test {
private:
    testing::ScopedTimeZone zone_{"Asia/Taipei"};
};

EntryStat File(time_t modified, std::int64_t size = 100, long nanoseconds = 0) {
    EntryStat stat;
    stat.Modified = {modified, nanoseconds};
    stat.Size = size;
    return stat;
}

// 2006-03-05 12:00:00 in Taipei.
constexpr time_t kNoon = 1141531200;
// 2006-03-05 23:59:59 in Taipei: one second before local midnight.
constexpr time_t kLastSecond = kNoon + 12 * 3600 - 1;

TEST_F(CompareTest, UpToDateRules) {
    struct Case {
        const char* What;
        int Flags;
        EntryStat Source;
        std::optional<EntryStat> Destination;
        bool UpToDate;
    };
    const int time = kCompareTime;
    const int newer = kCompareTime | kCompareNewOnly;
    const Case cases[] = {
        {"full mode copies everything", 0, File(kNoon), File(kNoon), false},
        {"no copy yet", time, File(kNoon), std::nullopt, false},
        {"equal times", time, File(kNoon), File(kNoon), true},
        {"sub-second parts are dropped", time, File(kNoon, 100, 900000000), File(kNoon), true},
        {"newer only: copy one second older", newer, File(kNoon), File(kNoon - 1), true},
        {"newer only: copy two seconds older", newer, File(kNoon), File(kNoon - 2), false},
        {"newer only: copy an hour newer", newer, File(kNoon), File(kNoon + 3600), true},
        {"time: copy an hour newer", time, File(kNoon), File(kNoon + 3600), false},
        {"time: copy one second newer", time, File(kNoon), File(kNoon + 1), true},
        {"time: one second apart across midnight", time, File(kLastSecond + 1), File(kLastSecond),
         false},
        {"newer only: copy newer across midnight", newer, File(kLastSecond), File(kLastSecond + 1),
         true},
        {"size: equal size, other time", kCompareSize, File(kNoon, 5), File(kNoon + 99, 5), true},
        {"size: sizes differ", kCompareSize, File(kNoon, 5), File(kNoon, 6), false},
        {"time and size: time equal, size differs", time | kCompareSize, File(kNoon, 5),
         File(kNoon, 6), false},
        {"newer-only bit alone looks at nothing", kCompareNewOnly, File(kNoon, 5),
         File(kNoon - 999, 6), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUpToDate(c.Source, c.Destination ? &*c.Destination : nullptr, c.Flags),
                  c.UpToDate)
            << c.What;
    }
}

}  // namespace
}  // namespace tessivar

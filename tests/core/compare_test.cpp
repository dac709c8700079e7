/*
 * Checks ReasonToCopy and IsUpToDate against a table of source stats, optional destination stats
 * and compare flags, expecting IsUpToDate to be true exactly when the reason is None. The cases
 * cover the full mode, a missing copy, the one-second tolerance, local midnight, the newer-only
 * bit and size comparison.
 */
#include <gtest/gtest.h>

#include "engine/compare.h"
#include "jobs/job_record.h"
#include "support/scoped_time_zone.h"

namespace tessivar {
namespace {

// Local calendar days matter to the compare rule: pin the zone (UTC+8, no daylight saving).
class CompareTest : public ::testing::Test {
private:
    // As a member, the zone is set before each test body runs.
    testing::ScopedTimeZone zone_{"Asia/Taipei"};
};

// Only the time and size fields are filled in; size defaults to 100 so that time-only cases have
// equal sizes.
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
        CopyReason Reason;
    };
    using enum CopyReason;
    // Flag combinations shared by the cases below; the newer-only bit always comes with
    // kCompareTime, except in the last case.
    const int time = kCompareTime;
    const int newer = kCompareTime | kCompareNewOnly;
    // One second apart within a day is equal, but across local midnight it counts as TimeDiffers;
    // when both time and size differ, the time is the reason named.
    const Case cases[] = {
        {"full mode copies everything", 0, File(kNoon), File(kNoon), Always},
        {"full mode without a copy", 0, File(kNoon), std::nullopt, Always},
        {"no copy yet", time, File(kNoon), std::nullopt, New},
        {"equal times", time, File(kNoon), File(kNoon), None},
        {"sub-second parts are dropped", time, File(kNoon, 100, 900000000), File(kNoon), None},
        {"newer only: copy one second older", newer, File(kNoon), File(kNoon - 1), None},
        {"newer only: copy two seconds older", newer, File(kNoon), File(kNoon - 2), Newer},
        {"newer only: copy an hour newer", newer, File(kNoon), File(kNoon + 3600), None},
        {"time: copy an hour newer", time, File(kNoon), File(kNoon + 3600), TimeDiffers},
        {"time: copy one second newer", time, File(kNoon), File(kNoon + 1), None},
        {"time: one second apart across midnight", time, File(kLastSecond + 1), File(kLastSecond),
         TimeDiffers},
        {"newer only: copy newer across midnight", newer, File(kLastSecond), File(kLastSecond + 1),
         None},
        {"size: equal size, other time", kCompareSize, File(kNoon, 5), File(kNoon + 99, 5), None},
        {"size: sizes differ", kCompareSize, File(kNoon, 5), File(kNoon, 6), SizeDiffers},
        {"time and size: time equal, size differs", time | kCompareSize, File(kNoon, 5),
         File(kNoon, 6), SizeDiffers},
        {"time and size: both differ, the time is named", time | kCompareSize, File(kNoon, 5),
         File(kNoon - 60, 6), TimeDiffers},
        {"newer only and size: copy newer, size differs", newer | kCompareSize, File(kNoon, 5),
         File(kNoon + 60, 6), SizeDiffers},
        {"newer-only bit alone looks at nothing", kCompareNewOnly, File(kNoon, 5),
         File(kNoon - 999, 6), None},
    };
    for (const Case& c : cases) {
        // No destination becomes a null pointer, which stands for a copy that does not exist yet.
        const EntryStat* destination = c.Destination ? &*c.Destination : nullptr;
        EXPECT_EQ(ReasonToCopy(c.Source, destination, c.Flags), c.Reason) << c.What;
        EXPECT_EQ(IsUpToDate(c.Source, destination, c.Flags), c.Reason == None) << c.What;
    }
}

}  // namespace
}  // namespace tessivar

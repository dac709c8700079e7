// The keep rules over calendar edges: which versions stay, and why.
#include "engine/keep_rules.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(KeepRulesTest, IsoWeeksAcrossYearEnds) {
    const struct {
        int Year, Month, Day, Key;
    } cases[] = {
        {2020, 12, 31, 202053}, {2021, 1, 3, 202053},  {2021, 1, 4, 202101},
        {2024, 12, 30, 202501}, {2024, 2, 29, 202409}, {2026, 12, 14, 202651},
        {2027, 1, 1, 202653},   {2026, 3, 29, 202613},  // a Sunday: the week's last day
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsoWeekKey(c.Year, c.Month, c.Day), c.Key)
            << c.Year << "-" << c.Month << "-" << c.Day;
    }
}

KeepCandidate At(int year, int month, int day, int hour = 10, bool complete = true) {
    char name[40];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d", year, month, day, hour);
    return {name, CivilDateTime{year, month, day, hour, 0, 0}, complete};
}

// The folders kept, newest first.
std::vector<std::string> Kept(const std::vector<KeepCandidate>& versions, const KeepRules& rules,
                              std::string_view justMade = {}) {
    std::vector<std::string> kept;
    for (const KeepDecision& decision : DecideKeep(versions, rules, justMade)) {
        if (decision.Keep) {
            kept.push_back(decision.Folder);
        }
    }
    return kept;
}

TEST(KeepRulesTest, CalendarBucketsKeepTheNewestOfEachAndAddUp) {
    // Newest first: two a day around a month end and a leap day, and a year before.
    const std::vector<KeepCandidate> versions = {
        At(2024, 3, 1, 18),  At(2024, 3, 1, 9),    At(2024, 2, 29, 18), At(2024, 2, 29, 9),
        At(2024, 2, 28, 18), At(2023, 12, 31, 18), At(2023, 1, 2, 9),
    };
    KeepRules days;
    days.Days = 2;
    EXPECT_EQ(Kept(versions, days), (std::vector<std::string>{"2024-03-01-18", "2024-02-29-18"}));
    KeepRules months;
    months.Months = 3;
    EXPECT_EQ(Kept(versions, months),
              (std::vector<std::string>{"2024-03-01-18", "2024-02-29-18", "2023-12-31-18"}));
    KeepRules years;
    years.Years = 5;
    // Two years hold versions: the newest of each.
    EXPECT_EQ(Kept(versions, years), (std::vector<std::string>{"2024-03-01-18", "2023-12-31-18"}));
    // 2024-02-28 to 03-01 is one ISO week (9); 2023-12-31 closes week 52 of 2023.
    KeepRules weeks;
    weeks.Weeks = 2;
    EXPECT_EQ(Kept(versions, weeks), (std::vector<std::string>{"2024-03-01-18", "2023-12-31-18"}));
    KeepRules both;
    both.Last = 2;
    both.Years = 2;
    EXPECT_EQ(Kept(versions, both),
              (std::vector<std::string>{"2024-03-01-18", "2024-03-01-09", "2023-12-31-18"}));
}

TEST(KeepRulesTest, InvariantsBeatEveryRule) {
    KeepRules last;
    last.Last = 1;
    // The newest is a failed run: it stays (nothing complete is newer), and so does the newest
    // complete one; an older failed one goes.
    const std::vector<KeepCandidate> failedFirst = {At(2026, 12, 14, 10, false), At(2026, 12, 13),
                                                    At(2026, 12, 12, 10, false), At(2026, 12, 11)};
    const std::vector<KeepDecision> decided = DecideKeep(failedFirst, last, {});
    ASSERT_EQ(decided.size(), 4u);
    EXPECT_EQ(decided[0].Reason.Key, "newer-than-complete");
    EXPECT_TRUE(decided[1].Keep);
    EXPECT_EQ(decided[2].Reason.Key, "superseded");
    EXPECT_FALSE(decided[3].Keep);

    // Ten failed runs in a row never take a complete version's place.
    std::vector<KeepCandidate> failing;
    for (int day = 20; day > 10; --day) {
        failing.push_back(At(2026, 12, day, 10, false));
    }
    failing.push_back(At(2026, 12, 10));
    failing.push_back(At(2026, 12, 9));
    KeepRules two;
    two.Last = 2;
    const std::vector<std::string> kept = Kept(failing, two);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "2026-12-10-10"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "2026-12-09-10"), 1);

    // The version just made stays though no rule names it; no rule at all keeps everything;
    // a free-space rule alone thins nothing out here.
    KeepRules days;
    days.Days = 1;
    EXPECT_EQ(Kept({At(2026, 12, 14, 9), At(2026, 12, 14, 8)}, days, "2026-12-14-08"),
              (std::vector<std::string>{"2026-12-14-09", "2026-12-14-08"}));
    EXPECT_EQ(Kept({At(2026, 12, 14), At(2026, 12, 13)}, KeepRules{}).size(), 2u);
    KeepRules space;
    space.FreeGb = 10;
    EXPECT_EQ(Kept({At(2026, 12, 14), At(2026, 12, 13)}, space).size(), 2u);
}

}  // namespace
}  // namespace tessivar

/*
 * Tests template expansion of angle-bracket groups in backup paths against clocks the test
 * controls. A manual clock fixes the time and counts reads. This proves that text without a
 * complete group never touches the clock and that each group reads it once. A stepping clock
 * advances on every read to show that separate groups can see different times. The cases cover
 * date, time, day-of-year, week, quarter and name tokens, letters inside words, nested brackets
 * and a long input.
 */
#include "platform/path_template.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime::FromCivil(year, month, day, hour, minute, second).value();
}

// Steps one second forward after every read, so that each reading differs.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(DateTime start) : next_(start) {}
    // The interface makes Now const, so the advancing time lives in a mutable field. Each call
    // returns the current value and then moves it one second forward.
    DateTime Now() const override {
        const DateTime now = next_;
        next_ = next_.PlusSeconds(1);
        return now;
    }

private:
    mutable DateTime next_;
};

struct TemplateCase {
    DateTime now;
    std::string text;
    std::string expected;
};

// Each case gets a fresh manual clock, so read counts and times never carry over between cases.
void ExpectExpansions(const std::vector<TemplateCase>& cases) {
    for (const auto& c : cases) {
        const ManualClock clock(c.now);
        EXPECT_EQ(ExpandPathTemplate(c.text, clock), c.expected)
            << "text \"" << c.text << "\" at " << c.now.Seconds();
    }
}

// A Sunday.
const DateTime kMarch5 = At(2006, 3, 5, 9, 7, 4);

// Covers a bare path, an unclosed group, a closing bracket before an opening one, empty text and a
// lone bracket. None of them may read the clock.
TEST(PathTemplateTest, TextWithoutCompleteGroupIsUnchanged) {
    for (const std::string text : {"/backup/daily/", "/backup/<yyyy", "a>b<c", "", "<"}) {
        const ManualClock clock(kMarch5);
        EXPECT_EQ(ExpandPathTemplate(text, clock), text);
        EXPECT_EQ(clock.Reads(), 0) << "text \"" << text << "\"";
    }
}

TEST(PathTemplateTest, DateAndTimeTokens) {
    ExpectExpansions({
        {kMarch5, "/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/", "/backup/2006-03-05-09-07/"},
        {kMarch5, "<m>/<d>", "3/5"},
        {kMarch5, "<dd>.<mm>.<yy>", "05.03.06"},
        {kMarch5, "<h>:<n>:<s>", "9:7:4"},
        {kMarch5, "<hh><nn><ss>", "090704"},
        {kMarch5, "<y>|<year>|<YYYY>|<Yy>", "2006|2006|2006|06"},
        {At(2006, 3, 5, 23, 0, 0), "<hh>", "23"},
        {At(999, 1, 2), "<yyyy>|<yy>|<y>", "0999|99|999"},
        {At(2009, 1, 2), "<yy>", "09"},
    });
}

// January's 31 days plus one give day 32, and the padded forms pad to three and two digits. Week
// of month follows (day - 1) / 7 + 1: day 7 gives 1, day 8 gives 2 and day 29 gives 28 / 7 + 1 =
// 5.
TEST(PathTemplateTest, DayAndWeekNumbers) {
    const DateTime feb1 = At(2006, 2, 1);
    ExpectExpansions({
        {feb1, "<doy>|<julian>", "32|32"},
        {feb1, "<ddoy>|<jjj>", "032|032"},
        {feb1, "<woy>|<wwoy>", "5|05"},
        {At(2006, 1, 1), "<ddoy>|<wwoy>", "001|01"},
        {At(2006, 12, 31), "<doy>|<woy>", "365|53"},
        {At(2006, 3, 7), "<wom>", "1"},
        {At(2006, 3, 8), "<wom>", "2"},
        {At(2006, 3, 29), "<wom>", "5"},
        // Sunday is 1, Saturday 7.
        {kMarch5, "<dow>|<w>|<x>", "1|1|1"},
        {At(2006, 3, 11), "<dow>|<w>|<x>", "7|7|7"},
    });
}

TEST(PathTemplateTest, Quarter) {
    ExpectExpansions({
        {At(2006, 11, 20), "<q>|<qtr>|<quarter>|<QTR>", "4|4|4|4"},
        {At(2006, 3, 31), "<q>", "1"},
        {At(2006, 4, 1), "<q>", "2"},
    });
}

// The name token's place is held while the single-letter tokens run over the rest of the group, so
// the inserted name text is never scanned for letters.
TEST(PathTemplateTest, NamesAreInsertedAfterAllOtherTokens) {
    ExpectExpansions({
        {kMarch5, "<DAY>", "週日"},
        {kMarch5, "<month>", "三月"},
        {At(2006, 12, 16), "<day>-<Month>", "週六-十二月"},
        // "day" goes first, so the rest of "Monday" is read as month and minute.
        {kMarch5, "<Monday>", "3o7週日"},
    });
}

// A single letter is replaced wherever it stands. In test the s becomes the seconds, 9, while t
// stays. In photos the h becomes the hour and the s the seconds.
TEST(PathTemplateTest, SingleLetterTokensAreReplacedInsideWords) {
    ExpectExpansions({
        {At(2006, 3, 5, 9, 7, 9), "<test>", "te9t"},
        {kMarch5, "<photos>", "p9oto4"},
    });
}

TEST(PathTemplateTest, GroupsMayHoldSeveralTokensAndOtherText) {
    ExpectExpansions({
        {kMarch5, "<yyyy-mm-dd>", "2006-03-05"},
        {kMarch5, "<yyyy>年<mm>月", "2006年03月"},
        {kMarch5, "/資料/<報告 yyyy>/", "/資料/報告 2006/"},
        {kMarch5, "a<>b", "ab"},
    });
}

TEST(PathTemplateTest, AngleBracketInsideGroupStartsTheNextOne) {
    ExpectExpansions({
        {kMarch5, "<a<yyyy>", "a<2006"},
        {kMarch5, "<<y>>", "2006"},
        {kMarch5, "<a<b>c<d>", "abc<5"},
    });
}

// Three groups give three reads however many tokens each holds. The nested text counts only two
// groups.
TEST(PathTemplateTest, ClockIsReadOncePerGroup) {
    const ManualClock clock(kMarch5);
    EXPECT_EQ(ExpandPathTemplate("/<yyyy>/<mm>/<dd-hh-nn-ss>/", clock), "/2006/03/05-09-07-04/");
    EXPECT_EQ(clock.Reads(), 3);

    const ManualClock nested(kMarch5);
    ExpandPathTemplate("<a<b>c<d>", nested);
    EXPECT_EQ(nested.Reads(), 2);
}

// The stepping clock starts one second before midnight at year end. The second group therefore
// rolls every field over, which shows that all fields in one group come from a single reading.
TEST(PathTemplateTest, EachGroupHasItsOwnReading) {
    const SteppingClock clock(At(2006, 12, 31, 23, 59, 59));
    EXPECT_EQ(ExpandPathTemplate("<yyyy-mm-dd ss>|<yyyy-mm-dd ss>", clock),
              "2006-12-31 59|2007-01-01 00");
}

// Fifty thousand groups, each expanding to the day, must still give exactly one clock read per
// group.
TEST(PathTemplateTest, ManyGroupsExpandInOnePass) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        text += "/<d>";
        expected += "/5";
    }
    const ManualClock clock(kMarch5);
    EXPECT_EQ(ExpandPathTemplate(text, clock), expected);
    EXPECT_EQ(clock.Reads(), 50000);
}

}  // namespace
}  // namespace tessivar

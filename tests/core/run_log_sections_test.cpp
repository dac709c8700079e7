// Finding a run's part of a log file that several runs of one minute share.
#include "log/run_log_sections.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/date_text.h"
#include "platform/text_file.h"

namespace tessivar {
namespace {

constexpr char kFile[] = "/app/Log/2024年03月06日10時00分.Txt";

std::string Stamp(int second) {
    return "2024 年 03 月 06 日 - 上午 10 時 00 分 " + std::to_string(10 + second) + " 秒";
}

// One run's part as the run log writes it: header, an action line, the summary (whose
// texts have each "&" doubled), footer.
std::string Part(std::string job, bool restore, int second) {
    for (std::size_t at = job.find('&'); at != std::string::npos; at = job.find('&', at + 2)) {
        job.insert(at, 1, '&');
    }
    std::string text =
        "################### - 開始時間：" + Stamp(second) + " - ###################\n";
    text += "2024/3/6 上午 10:00:" + std::to_string(10 + second) + " 已複製 /src/a.txt\n";
    text += "-=-=-=\n";
    if (restore) {
        text += "還原專案名稱　　　：" + job + "\n";
        text += "還原執行狀態　　　：還原完成\n";
    } else {
        text += "備份專案名稱　　　：" + job + "\n";
        text += "本次執行備份時間　：" +
                LongDateTimeText(
                    *ParseGeneralDate("2024/3/6 上午 10:00:" + std::to_string(10 + second))) +
                "\n";
        text += "備份執行狀態　　　：備份完成\n";
    }
    text += "-=-=-=\n";
    text += "################### - 完成時間：" + Stamp(second) + " - ###################\n";
    return text;
}

LogRow Row(const std::string& job, bool restore, int second, const std::string& file = kFile) {
    return {job, restore ? "還原完成" : "備份完成",
            "1", "0",
            "0", "2024/3/6 上午 10:00:" + std::to_string(10 + second),
            "",  file};
}

std::optional<int> FindIn(const std::string& text, const RunSectionKey& key) {
    RunSectionFinder finder(key);
    std::optional<int> found;
    for (const std::string& line : SplitTextLines(text)) {
        if (const std::optional<int> told = finder.Feed(line)) {
            EXPECT_FALSE(found.has_value()) << "told twice";
            found = told;
        }
    }
    const std::optional<int> guessed = finder.Finish();
    return found ? found : guessed;
}

// The lines of a backup's part above.
constexpr int kPartLines = 8;

TEST(RunSectionFinderTest, FindsEachRowsPartOfASharedFile) {
    // Parts in the order the runs ended: a, b & c, a again, a's restore.
    const std::string log =
        Part("a", false, 0) + Part("b & c", false, 5) + Part("a", false, 20) + Part("a", true, 30);
    const std::vector<LogRow> rows = {
        Row("other", false, 0, "/app/Log/other.Txt"),
        Row("a", false, 0),
        Row("b & c", false, 5),
        Row("a", false, 20),
        Row("a", true, 30),
    };
    const struct {
        std::size_t Row;
        std::optional<int> Line;
    } cases[] = {
        {1, 0}, {2, kPartLines}, {3, 2 * kPartLines}, {4, 3 * kPartLines},  // the restore's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(FindIn(log, SectionKeyOf(rows, c.Row)), c.Line);
    }
}

TEST(RunSectionFinderTest, ARowWhoseEarlierRowWasDeletedStillFindsItsOwnStart) {
    // The first run's row is gone, its part is still in the file: the start tells.
    const std::string log = Part("a", false, 0) + Part("a", false, 20);
    const std::vector<LogRow> rows = {Row("a", false, 20)};
    EXPECT_EQ(FindIn(log, SectionKeyOf(rows, 0)), kPartLines);
}

TEST(RunSectionFinderTest, GuessesWhenNothingMatchesExactly) {
    const std::string cutOff = Part("a", true, 0) + SplitTextLines(Part("a", true, 20)).front() +
                               "\n還原專案名稱　　　：a\n";
    const struct {
        const char* What;
        std::string Log;
        LogRow Of;
        std::optional<int> Line;
    } cases[] = {
        // A start that no part carries: the part of the job and kind.
        {"another start", Part("b", false, 0) + Part("a", false, 20), Row("a", false, 40),
         kPartLines},
        // A run that was cut off before its footer is found all the same.
        {"a part before one cut off", cutOff, Row("a", true, 0), 0},
        {"no part of the job", Part("b", false, 0), Row("a", false, 0), std::nullopt},
        {"an empty log", "", Row("a", false, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(FindIn(c.Log, SectionKeyOf({c.Of}, 0)), c.Line);
    }
    // The second restore of a file whose second part lacks its footer (a restore's part has no
    // start line).
    EXPECT_EQ(FindIn(cutOff, SectionKeyOf({Row("a", true, 0), Row("a", true, 20)}, 1)),
              kPartLines - 1);
}

}  // namespace
}  // namespace tessivar

/*
 * Tests the number and path helpers that summaries use, and the backup and restore summary blocks
 * built from a job record and its run statistics. The fixture fills a JobRecord and a RunStats
 * with different counters, so each expected line shows which record it reads. Source-file and
 * recycled counts come from the stats; every other count comes from the job. The Write*Summary
 * tests open a RunLog in a temporary app folder with a manual clock and write one summary. They
 * then decode the code page 950 log and compare the lines between its header and footer.
 */
#include "engine/summary.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/run_log.h"
#include "platform/cp950.h"
#include "platform/text_file.h"
#include "support/manual_clock.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

// value() unwraps FromCivil's result; every call here passes a valid date and time.
DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::FromCivil(year, month, day, hour, minute, second).value();
}

constexpr std::int64_t kKiB = 1024;
// kGiB is 1,073,741,824 bytes: the free space in the first caption case, and a quarter of its
// total.
constexpr std::int64_t kGiB = kKiB * kKiB * kKiB;

// The int64 limits check the sign and the digits at the extremes, where negating the minimum would
// overflow.
TEST(SummaryNumbers, GroupedNumberPutsCommasBetweenThousands) {
    struct Case {
        std::int64_t Value;
        const char* Text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1234, "-1,234"},
        {-999, "-999"},
        {1234567, "1,234,567"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupedNumber(c.Value), c.Text);
    }
}

// A size scales only when it is larger than the unit. 1024 stays "1,024 bytes" and 1025 becomes
// 1.00 KB. 1035 / 1024 = 1.0107 gives 1.01 KB. 1,048,576 shows as 1,024.00 KB, and one byte more
// gives 1.00 MB. Negative sizes never scale. The int64 maximum over 2^60 is just under 8, which
// prints as 8.00 EB. Both appends the scaled text in parentheses after the plain one.
TEST(SummaryNumbers, SizeTextScalesOnlyPastTheUnitSize) {
    struct Case {
        std::int64_t Value;
        SizeTextMode Mode;
        const char* Text;
    };
    const Case cases[] = {
        {1536, SizeTextMode::Both, "1,536 bytes (1.50 KB)"},
        {1536, SizeTextMode::Plain, "1,536 bytes"},
        {1024, SizeTextMode::Both, "1,024 bytes (1,024 bytes)"},
        {1025, SizeTextMode::Scaled, "1.00 KB"},
        {1035, SizeTextMode::Scaled, "1.01 KB"},
        {0, SizeTextMode::Both, "0 bytes (0 bytes)"},
        {-1, SizeTextMode::Plain, "-1 bytes"},
        {-5000, SizeTextMode::Scaled, "-5,000 bytes"},
        {kKiB * kKiB, SizeTextMode::Scaled, "1,024.00 KB"},
        {kKiB * kKiB + 1, SizeTextMode::Scaled, "1.00 MB"},
        {3 * kGiB, SizeTextMode::Scaled, "3.00 GB"},
        {kGiB * kKiB - 1, SizeTextMode::Scaled, "1,024.00 GB"},
        {1000 * kGiB * kKiB, SizeTextMode::Both, "1,099,511,627,776,000 bytes (1,000.00 TB)"},
        {std::numeric_limits<std::int64_t>::max(), SizeTextMode::Scaled, "8.00 EB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SizeText(c.Value, c.Mode), c.Text) << c.Value;
    }
}

// The ratio is free over total with two decimals: 2 / 3 gives 66.67%. A zero or negative total
// shows "--". A negative free size over a positive total shows 0.00%.
TEST(SummaryNumbers, FreeSpaceCaptionShowsBothSizesAndTheRatio) {
    struct Case {
        std::int64_t Free;
        std::int64_t Total;
        const char* Caption;
    };
    const Case cases[] = {
        {kGiB, 4 * kGiB,
         "目標容量剩餘：1,073,741,824 bytes 總計：4,294,967,296 bytes ( 25.00% ) 可用"},
        {2, 3, "目標容量剩餘：2 bytes 總計：3 bytes ( 66.67% ) 可用"},
        {0, 0, "目標容量剩餘：0 bytes 總計：0 bytes ( --% ) 可用"},
        {-1, -1, "目標容量剩餘：-1 bytes 總計：-1 bytes ( --% ) 可用"},
        {-1, 4 * kGiB, "目標容量剩餘：-1 bytes 總計：4,294,967,296 bytes ( 0.00% ) 可用"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FreeSpaceCaption(c.Free, c.Total), c.Caption);
    }
}

// Trailing slashes are ignored and "." and ".." are resolved by text, so "/home/u/.." gives
// "home". A path that reduces to nothing gives "root".
TEST(SummaryNumbers, LastPathComponentIsTheNameOfTheSourceFolder) {
    struct Case {
        const char* Path;
        const char* Name;
    };
    const Case cases[] = {
        {"/home/u/Docs/", "Docs"},
        {"/home/u/Docs", "Docs"},
        {"/home/u/Docs//", "Docs"},
        {"/", "root"},
        {"", "root"},
        {"//", "root"},
        {"/home/u/..", "home"},
        {"/home/u/../", "home"},
        {"/home/./u/.", "u"},
        {".", "root"},
        {"..", "root"},
        {"a/b/../..", "root"},
        {"data", "d"},
        {"data/", "d"},
        {"文件", "文"},
        {"/srv/照片/", "照片"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastPathComponent(c.Path), c.Name) << c.Path;
    }
}

// A finished backup with counters that differ between the job and RunStats, so that a
// line reading the wrong one shows.
class SummaryTest : public ::testing::Test {
protected:
    // The RunStats counters that the job also has are all 999, so a line read from the wrong
    // record shows 999. RunStart to LastRun is 75 seconds.
    SummaryTest() {
        job_.Name = "A&B 文件";
        job_.Source.Path = "/home/u/A&B/";
        job_.Destination.Path = "/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/";
        job_.RunStart = At(2006, 3, 5, 15, 7, 9);
        job_.LastRun = job_.RunStart.PlusSeconds(75);
        job_.NextRun = At(2006, 3, 6, 9, 0, 0);
        job_.FoldersTotal = 12;
        job_.FilesCopied = 1234;
        job_.FilesFailed = 2;
        job_.FilesUnchanged = 56789;
        job_.SyncFilesDeleted = 3;
        job_.SyncFoldersDeleted = 1;
        job_.BytesCopied = 1536;
        stats_ = {.SourceFiles = 58025,
                  .FoldersTotal = 999,
                  .FilesCopied = 999,
                  .FilesUnchanged = 999,
                  .FilesFailed = 999,
                  .SyncFilesDeleted = 999,
                  .SyncFoldersDeleted = 999,
                  .FilesRecycled = 4,
                  .FoldersRecycled = 5,
                  .BytesCopied = 999};
        // The Log folder under the app folder is where RunLog writes;
        // SwitchedOffLogStillGivesTheRow removes it.
        std::filesystem::create_directory(app_.File("Log"));
    }

    // The lines of the log file between its header and footer.
    std::vector<std::string> SectionBody(const RunLog& log) const {
        std::string bytes;
        ReadFileBytes(log.Path(), bytes);
        std::vector<std::string> lines = SplitTextLines(DecodeCp950(bytes));
        // Fewer than two lines cannot hold both a header and a footer, so an empty body is
        // returned.
        if (lines.size() < 2) {
            return {};
        }
        return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
    }

    JobRecord job_;
    RunStats stats_;
    TempFolder app_;
    // The summary is written a little after the run ended.
    ManualClock clock_{At(2006, 3, 5, 15, 8, 30)};
};

// The ampersand in the job name is doubled here, but not in the path lines or the LogRow. The
// elapsed line is the 75 seconds between RunStart and LastRun.
const std::vector<std::string> kRunBlock = {
    "備份專案名稱　　　：A&&B 文件",
    "本次執行備份時間　：2006 年 3 月 5 日 下午 15 時 7 分 9 秒 星期日",
    "下次執行備份時間　：2006 年 3 月 6 日 上午 9 時 0 分 0 秒 星期一",
    "備份執行狀態　　　：備份完成",
    "來源檔案總計　　　：58,025",
    "來源資料夾總計　　：12",
    "已完成檔案總計　　：1,234",
    "已完成資料夾總計　：12",
    "備份失敗檔案總計　：2",
    "備份已存在檔案總計：56,789",
    "同步刪除檔案總計　：3",
    "同步刪除資料夾總計：1",
    "資源回收筒檔案總計：4",
    "資源回收筒目錄總計：5",
    "完成備份容量總計　：1,536 bytes (1.50 KB)",
    "執行備份所花費時間：1 分 15 秒",
};

// Unlike the backup block, the restore block has no run times, no sync or recycle lines and no
// elapsed time.
const std::vector<std::string> kRestoreBlock = {
    "還原專案名稱　　　：A&&B 文件",
    "還原執行狀態　　　：還原完成",
    "來源檔案總計　　　：58,025",
    "來源資料夾總計　　：12",
    "已完成還原檔案總計：1,234",
    "已完成還原目錄總計：12",
    "已還原失敗檔案總計：2",
    "還原已存在檔案總計：56,789",
    "完成還原容量總計　：1,536 bytes (1.50 KB)",
};

// Separators go only between lines, matching blocks that end without a line break.
std::string JoinedByCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\r\n") + line;
    }
    return text;
}

// This line opens and closes each summary section in the log.
const std::string kSeparator =
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-="
    "-=-=-=-=";

TEST_F(SummaryTest, BlocksHoldEveryLineWithAmpersandsDoubled) {
    EXPECT_EQ(RunSummaryBlock(job_, stats_), JoinedByCrLf(kRunBlock));
    EXPECT_EQ(RestoreSummaryBlock(job_, stats_), JoinedByCrLf(kRestoreBlock));
}

// Minutes never roll over into hours (125 minutes), seconds always have two digits, and a negative
// duration shows as zero. The block has 16 lines; index 15 is the elapsed line.
TEST_F(SummaryTest, ElapsedTimeIsMinutesAndTwoDigitSeconds) {
    struct Case {
        std::int64_t Seconds;
        const char* Text;
    };
    const Case cases[] = {
        {75, "1 分 15 秒"}, {5, "0 分 05 秒"},  {125 * 60, "125 分 00 秒"},
        {0, "0 分 00 秒"},  {59, "0 分 59 秒"}, {-30, "0 分 00 秒"},
    };
    for (const Case& c : cases) {
        job_.LastRun = job_.RunStart.PlusSeconds(c.Seconds);
        const std::vector<std::string> lines = SplitTextLines(RunSummaryBlock(job_, stats_));
        ASSERT_EQ(lines.size(), 16u);
        EXPECT_EQ(lines[15], std::string("執行備份所花費時間：") + c.Text) << c.Seconds;
    }
}

TEST_F(SummaryTest, BackupSummaryGoesIntoTheLogAndGivesTheListRow) {
    RunLog log(app_.Path(), clock_);
    log.Open();
    // The destination template is expanded with clock_'s 15:08, not RunStart's 15:07, and the
    // source's last folder name is appended. The row gives both run times in 12-hour form with two
    // digits.
    const LogRow row = WriteRunSummary(job_, stats_, log, clock_);
    log.Close();

    std::vector<std::string> expected = {
        "", kSeparator, "來源備份資料夾　　：/home/u/A&B/",
        // Expanded at the time of the summary, not of the run's start.
        "目標存放資料夾　　：/backup/2006-03-05-15-08/A&B"};
    expected.insert(expected.end(), kRunBlock.begin(), kRunBlock.end());
    expected.insert(expected.end(), {kSeparator, ""});
    EXPECT_EQ(SectionBody(log), expected);
    EXPECT_EQ(row, (LogRow{"A&B 文件", "備份完成", "1,234", "56,789", "2", "2006/3/5 下午 03:07:09",
                           "2006/3/6 上午 09:00:00", log.Path()}));
}

TEST_F(SummaryTest, RestoreSummaryNamesTheRestoreFolder) {
    RunLog log(app_.Path(), clock_);
    log.Open();
    const LogRow row = WriteRestoreSummary(job_, stats_, log, clock_);
    log.Close();

    std::vector<std::string> expected = {"", kSeparator, "來源備份資料夾　　：/home/u/A&B/",
                                         "還原存放資料夾　　：/backup/2006-03-05-15-08/A&B"};
    expected.insert(expected.end(), kRestoreBlock.begin(), kRestoreBlock.end());
    expected.insert(expected.end(), {kSeparator, ""});
    EXPECT_EQ(SectionBody(log), expected);
    EXPECT_EQ(row, (LogRow{"A&B 文件", "還原完成", "1,234", "56,789", "2", "2006/3/5 下午 03:07:09",
                           "2006/3/6 上午 09:00:00", log.Path()}));
}

// The log is never opened, yet both Write* calls still return rows whose Status says the run was
// interrupted. Index 3 in the backup block and index 1 in the restore block are the status lines.
TEST_F(SummaryTest, StoppedRunsSayInterruptedInTheBlockAndTheRow) {
    job_.RunCancelled = true;
    RunLog log(app_.Path(), clock_);
    const std::vector<std::string> run = SplitTextLines(RunSummaryBlock(job_, stats_));
    const std::vector<std::string> restore = SplitTextLines(RestoreSummaryBlock(job_, stats_));
    EXPECT_EQ(run[3], "備份執行狀態　　　：備份中斷");
    EXPECT_EQ(restore[1], "還原執行狀態　　　：還原中斷");
    EXPECT_EQ(WriteRunSummary(job_, stats_, log, clock_).Status, "備份中斷");
    EXPECT_EQ(WriteRestoreSummary(job_, stats_, log, clock_).Status, "還原中斷");
}

// Open does not recreate the missing folder. The row still names the log file, built from the
// clock's time to the minute.
TEST_F(SummaryTest, SwitchedOffLogStillGivesTheRow) {
    std::filesystem::remove(app_.File("Log"));
    RunLog log(app_.Path(), clock_);
    log.Open();
    ASSERT_FALSE(std::filesystem::exists(app_.File("Log")));
    const LogRow row = WriteRunSummary(job_, stats_, log, clock_);
    log.Close();
    EXPECT_EQ(row.LogFile, app_.File("Log/2006年03月05日15時08分.Txt"));
}

}  // namespace
}  // namespace tessivar

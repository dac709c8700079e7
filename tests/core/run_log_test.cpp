/*
 * Tests RunLog, with a ManualClock fixing every stamp. Open names a file after the clock's minute
 * in the log folder and writes a header with a long stamp. AddAction prefixes a short stamp, Add
 * writes text as given, and Close writes a footer with the closing time. Runs of one minute append
 * to one file, while prefixed logs get numbered files of their own. Lines are buffered until their
 * second passes or the buffer grows. Text that code page 950 cannot hold is escaped, and a missing
 * folder or a failed write switches logging off.
 */
#include "log/run_log.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/log_index.h"
#include "platform/cp950.h"
#include "platform/text_file.h"
#include "support/manual_clock.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

// value() throws for an impossible civil time, so every case must be a real time.
DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::FromCivil(year, month, day, hour, minute, second).value();
}

// The action texts go right after the short stamp; kInUse is appended after the path as a suffix.
constexpr const char* kCopied = ": 備份檔案 (成功)：";
constexpr const char* kFailed = ": 備份檔案 (失敗)：";
constexpr const char* kInUse = " 可能正在使用中...";

// Ends every line, the last one included, with CR LF, as the file stores them.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Directory order is unspecified, so results are only compared when they hold one name, or by
// count.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class RunLogTest : public ::testing::Test {
protected:
    // The folder is made here because RunLog does not create it: a missing folder switches logging
    // off.
    RunLogTest() { std::filesystem::create_directory(LogFolder()); }

    std::string LogFolder() const { return LogFolderPath(app_.Path()); }
    std::string LogFile(std::string_view name) const {
        return LogFolder() + "/" + std::string(name);
    }
    std::string RawFile(std::string_view name) const {
        std::string bytes;
        ReadFileBytes(LogFile(name), bytes);
        return bytes;
    }
    // Decodes the file, so expectations can be written in UTF-8.
    std::string TextOf(std::string_view name) const { return DecodeCp950(RawFile(name)); }

    TempFolder app_;
    // 14:05:09 is in the afternoon, so stamps read 下午 02.
    ManualClock clock_{At(2006, 1, 15, 14, 5, 9)};
};

TEST_F(RunLogTest, WritesOneSectionFromHeaderToFooter) {
    {
        // The inner scope lets the footer be checked while the object still lives, before its
        // destructor runs.
        RunLog log(app_.Path(), clock_);
        log.Open();
        EXPECT_EQ(log.Path(), LogFile("2006年01月15日14時05分.Txt"));
        log.AddAction(kCopied, "/home/u/Docs/a.txt");
        log.AddAction(kFailed, "/home/u/Docs/報告.doc", kInUse);
        // 14:05:09 plus 75 s is 14:06:24, the stamp of the third action line.
        clock_.Advance(75);
        log.AddAction(kCopied, "/home/u/Docs/b.txt");
        // Add takes text as given: no stamp, and the doubled "&&" stays doubled.
        log.Add("");
        log.Add("備份專案名稱　　　：文件 A&&B");
        // The footer carries the time of Close, 14:07:30, not the time of the last line.
        clock_.Set(At(2006, 1, 15, 14, 7, 30));
        log.Close();
        // Closed: the footer is in the file while the log object still lives.
        EXPECT_NE(TextOf("2006年01月15日14時05分.Txt").find("完成時間"), std::string::npos);
    }

    // A run from 14:05 to 14:07 stays in the file of 14:05.
    EXPECT_EQ(FileNames(LogFolder()), std::vector<std::string>{"2006年01月15日14時05分.Txt"});
    const std::string expected = Joined({
        "################### - 開始時間：2006 年 01 月 15 日 - 下午 02 時 05 分 09 秒 - "
        "###################",
        "2006/1/15 下午 02:05:09: 備份檔案 (成功)：/home/u/Docs/a.txt",
        "2006/1/15 下午 02:05:09: 備份檔案 (失敗)：/home/u/Docs/報告.doc 可能正在使用中...",
        "2006/1/15 下午 02:06:24: 備份檔案 (成功)：/home/u/Docs/b.txt",
        "",
        "備份專案名稱　　　：文件 A&&B",
        "################### - 完成時間：2006 年 01 月 15 日 - 下午 02 時 07 分 30 秒 - "
        "###################",
    });
    EXPECT_EQ(TextOf("2006年01月15日14時05分.Txt"), expected);
    // On disk the text is stored in code page 950 with CR LF ends.
    EXPECT_EQ(RawFile("2006年01月15日14時05分.Txt"), EncodeCp950(expected).value());
}

TEST_F(RunLogTest, RunsOfOneMinuteShareTheFileAndNothingIsTruncated) {
    RunLog log(app_.Path(), clock_);
    log.Open();
    log.AddAction(kCopied, "/a");
    log.Close();
    // 14:05:09 plus 20 s is 14:05:29, the header time of the second run.
    clock_.Advance(20);
    // A line added while the log is closed opens it first: the header of 14:05:29 below.
    log.Add("second run");
    // The clock reaches 14:07:29, which the footer shows, yet the reopen writes no new header and
    // moves to no new file.
    clock_.Advance(120);
    // Opening an open log keeps it and its path.
    log.Open();
    EXPECT_EQ(log.Path(), LogFile("2006年01月15日14時05分.Txt"));
    log.Close();

    EXPECT_EQ(TextOf("2006年01月15日14時05分.Txt"),
              Joined({
                  "################### - 開始時間：2006 年 01 月 15 日 - 下午 02 時 05 分 09 "
                  "秒 - ###################",
                  "2006/1/15 下午 02:05:09: 備份檔案 (成功)：/a",
                  "################### - 完成時間：2006 年 01 月 15 日 - 下午 02 時 05 分 09 "
                  "秒 - ###################",
                  "################### - 開始時間：2006 年 01 月 15 日 - 下午 02 時 05 分 29 "
                  "秒 - ###################",
                  "second run",
                  "################### - 完成時間：2006 年 01 月 15 日 - 下午 02 時 07 分 29 "
                  "秒 - ###################",
              }));
    // The second run appended to the first run's file instead of truncating it.
    EXPECT_EQ(FileNames(LogFolder()).size(), 1u);
}

// Verifications may run in several processes in one minute (beside the window program):
// each keeps a file of its own instead of interleaving lines with another's.
TEST_F(RunLogTest, PrefixedLogsOfOneMinuteEachGetAFileOfTheirOwn) {
    // Each later prefixed log of the same minute finds the name taken and adds -2, then -3.
    RunLog first(app_.Path(), clock_, "驗證");
    first.Open();
    RunLog second(app_.Path(), clock_, "驗證");
    second.Open();
    RunLog third(app_.Path(), clock_, "驗證");
    third.Open();
    second.Add("second");
    first.Close();
    second.Close();
    third.Close();
    EXPECT_EQ(first.Path(), LogFile("驗證2006年01月15日14時05分.Txt"));
    EXPECT_EQ(second.Path(), LogFile("驗證2006年01月15日14時05分-2.Txt"));
    EXPECT_EQ(third.Path(), LogFile("驗證2006年01月15日14時05分-3.Txt"));
    EXPECT_EQ(FileNames(LogFolder()).size(), 3u);
    EXPECT_NE(TextOf("驗證2006年01月15日14時05分-2.Txt").find("second"), std::string::npos);
    // The line added to the second log appears in that file only.
    EXPECT_EQ(TextOf("驗證2006年01月15日14時05分.Txt").find("second"), std::string::npos);
}

// The file name keeps the 24-hour hour, while the long stamp uses 12 hours: hour 0 is 上午 12, 12 is
// 下午 12, and 23 is 下午 11.
TEST(RunLogStamps, FileNameAndLongStampUseTwoDigitFieldsAndA12HourClock) {
    struct Case {
        DateTime Time;
        const char* FileName;
        const char* LongStamp;
    };
    const Case cases[] = {
        {At(2006, 1, 15, 0, 30, 5), "2006年01月15日00時30分.Txt",
         "2006 年 01 月 15 日 - 上午 12 時 30 分 05 秒"},
        {At(2006, 1, 15, 12, 0, 0), "2006年01月15日12時00分.Txt",
         "2006 年 01 月 15 日 - 下午 12 時 00 分 00 秒"},
        {At(2006, 1, 15, 11, 59, 59), "2006年01月15日11時59分.Txt",
         "2006 年 01 月 15 日 - 上午 11 時 59 分 59 秒"},
        {At(2026, 12, 1, 23, 7, 9), "2026年12月01日23時07分.Txt",
         "2026 年 12 月 01 日 - 下午 11 時 07 分 09 秒"},
        {At(2026, 3, 6, 1, 2, 3), "2026年03月06日01時02分.Txt",
         "2026 年 03 月 06 日 - 上午 01 時 02 分 03 秒"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLog::FileName(c.Time), c.FileName);
        EXPECT_EQ(RunLog::LongStamp(c.Time), c.LongStamp);
    }
}

TEST_F(RunLogTest, MissingLogFolderSwitchesLoggingOffForTheLifeOfTheObject) {
    // With no folder, Open creates no file but still sets Path to the name it would have used.
    std::filesystem::remove(LogFolder());
    RunLog log(app_.Path(), clock_);
    log.Open();
    EXPECT_FALSE(std::filesystem::exists(LogFile("2006年01月15日14時05分.Txt")));
    EXPECT_EQ(log.Path(), LogFile("2006年01月15日14時05分.Txt"));
    log.Add("lost");
    log.AddAction(kCopied, "/lost");
    log.Close();

    // The folder is back; later runs create their files but write nothing into them.
    std::filesystem::create_directory(LogFolder());
    // One minute on, the file of 14:06 is created, but the switch stays off, so nothing is written
    // to it.
    clock_.Advance(60);
    log.Open();
    EXPECT_TRUE(std::filesystem::exists(LogFile("2006年01月15日14時06分.Txt")));
    EXPECT_EQ(log.Path(), LogFile("2006年01月15日14時06分.Txt"));
    log.Add("not written");
    log.AddAction(kCopied, "/not/written");
    log.Close();
    // The file of 14:05 never appeared, even after the folder came back.
    EXPECT_EQ(FileNames(LogFolder()), std::vector<std::string>{"2006年01月15日14時06分.Txt"});
    EXPECT_EQ(RawFile("2006年01月15日14時06分.Txt"), "");
}

TEST_F(RunLogTest, FailedWriteSwitchesLoggingOff) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // The file of 14:05 is a device on which every write fails with ENOSPC.
    ASSERT_EQ(::symlink("/dev/full", LogFile("2006年01月15日14時05分.Txt").c_str()), 0);
    // The first write into the file of 14:05 fails, and that switches logging off.
    RunLog log(app_.Path(), clock_);
    log.Open();
    log.AddAction(kCopied, "/a");
    log.Close();

    clock_.Advance(60);
    // The file of the next minute is created and stays empty: a failed write keeps logging off for
    // later runs too.
    log.Open();
    log.Add("not written");
    log.Close();
    EXPECT_TRUE(std::filesystem::exists(LogFile("2006年01月15日14時06分.Txt")));
    EXPECT_EQ(RawFile("2006年01月15日14時06分.Txt"), "");
}

TEST_F(RunLogTest, BufferedLinesReachTheFileOnceTheirSecondHasPassed) {
    RunLog log(app_.Path(), clock_);
    log.Open();
    log.AddAction(kCopied, "/a");
    // At 14:05:10 the line stamped 14:05:09 belongs to a past second, so MaybeFlush writes it out.
    clock_.Advance(1);
    log.MaybeFlush();
    EXPECT_EQ(TextOf("2006年01月15日14時05分.Txt"),
              Joined({
                  "################### - 開始時間：2006 年 01 月 15 日 - 下午 02 時 05 分 09 "
                  "秒 - ###################",
                  "2006/1/15 下午 02:05:09: 備份檔案 (成功)：/a",
              }));
    // A line added in a later second brings the earlier ones along with it.
    log.Add("b");
    // "b" was added at 14:05:10 and "/c" at 14:05:11. The expected text shows both on disk, with
    // "/c" stamped 02:05:11.
    clock_.Advance(1);
    log.AddAction(kCopied, "/c");
    EXPECT_EQ(TextOf("2006年01月15日14時05分.Txt"),
              Joined({
                  "################### - 開始時間：2006 年 01 月 15 日 - 下午 02 時 05 分 09 "
                  "秒 - ###################",
                  "2006/1/15 下午 02:05:09: 備份檔案 (成功)：/a",
                  "b",
                  "2006/1/15 下午 02:05:11: 備份檔案 (成功)：/c",
              }));
}

TEST_F(RunLogTest, BufferStaysSmallWithinOneSecond) {
    RunLog log(app_.Path(), clock_);
    log.Open();
    // 2000 lines of over 200 bytes each are added in one second, so waiting for the second to pass
    // would hold them all. The lower bound shows the buffer is written out once it grows.
    const std::string path = "/home/u/" + std::string(200, 'x');
    for (int i = 0; i < 2000; ++i) {
        log.AddAction(kCopied, path);
    }
    // About 450 KB were added in one second; all but the last 64 KiB are on disk.
    EXPECT_GT(RawFile("2006年01月15日14時05分.Txt").size(), 380'000u);
}

// Code page 950 text goes through unchanged; everything else becomes a visible escape,
// in EscapeForLog and in the file alike.
TEST_F(RunLogTest, EscapesWhatCodePage950CannotHold) {
    struct Case {
        std::string Text;
        std::string Expected;
    };
    // 3000 characters take 6000 bytes in code page 950.
    std::string wide;
    for (int i = 0; i < 3000; ++i) {
        wide += "檔";
    }
    const Case cases[] = {
        {"備份專案 Backup 123 （全形）、週日", "備份專案 Backup 123 （全形）、週日"},
        {"简体", "\\u{7B80}体"},
        {"文简字", "文\\u{7B80}字"},
        {"emoji 😀!", "emoji \\u{1F600}!"},
        {"a\xFF"
         "b",
         "a\\x{FF}b"},
        {"line\nbreak\r\ttab\x7F", "line\\x{0A}break\\x{0D}\\x{09}tab\\x{7F}"},
        {"cut \xE6\x96", "cut \\x{E6}\\x{96}"},
        {"overlong \xC0\xAF", "overlong \\x{C0}\\x{AF}"},
        {"surrogate \xED\xA0\x80", "surrogate \\x{ED}\\x{A0}\\x{80}"},
        {"\xE6\x96\x87\xFF\xE6\x96\x87", "文\\x{FF}文"},
        // Longer than the encoder's scratch area, with the bad character far inside.
        {wide + "简" + wide, wide + "\\u{7B80}" + wide},
        {"", ""},
    };
    // The log is never opened: the first Add opens it, as shown earlier.
    RunLog log(app_.Path(), clock_);
    std::vector<std::string> expectedLines;
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForLog(c.Text), c.Expected) << c.Text;
        log.Add(c.Text);
        log.AddAction(kCopied, c.Text);
        expectedLines.push_back(c.Expected);
        expectedLines.push_back("2006/1/15 下午 02:05:09: 備份檔案 (成功)：" + c.Expected);
    }
    log.Close();
    std::vector<std::string> lines = SplitTextLines(TextOf("2006年01月15日14時05分.Txt"));
    // The two extra lines are the header and footer, which are dropped next.
    ASSERT_EQ(lines.size(), expectedLines.size() + 2);
    lines.erase(lines.begin());
    lines.pop_back();
    EXPECT_EQ(lines, expectedLines);
}

}  // namespace
}  // namespace tessivar

/*
 * Tests reading run logs: whole files are decoded from code page 950 into UTF-8 with LF line ends,
 * RunLogChunks reads the same text in pieces that each end on a line end, and LatestRunLogFile
 * picks a job's newest log file from the saved list of runs. Errors come back as errno values,
 * with 0 for success.
 */
#include "log/run_log_reader.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "log/log_index.h"
#include "platform/cp950.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

// value() throws when the text holds a character code page 950 lacks, so every test input must
// stay inside that code page.
std::string Cp950(std::string_view utf8) {
    return EncodeCp950(utf8).value();
}

TEST(RunLogReaderTest, DecodesCodePage950IntoUtf8Lines) {
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Expected;
    };
    // CR LF and LF both become LF, and a last line without an end gets one. A lone lead byte 0xA4
    // at the end becomes U+FFFD (EF BF BD).
    const Case cases[] = {
        {"CR LF line ends", Cp950("備份專案名稱：文件\r\n已完成\r\n"),
         "備份專案名稱：文件\n已完成\n"},
        {"LF alone", Cp950("許功蓋\n"), "許功蓋\n"},
        {"a last line without its end", Cp950("第一行\r\n第二行"), "第一行\n第二行\n"},
        {"a character cut short", "ok\r\na\xA4", "ok\na\xEF\xBF\xBD\n"},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so each read sees only that case's bytes.
        TempFolder folder;
        folder.Write("run.Txt", c.Bytes);
        const RunLogText log = ReadRunLogText(folder.File("run.Txt"));
        EXPECT_EQ(log.ErrorCode, 0) << c.What;
        EXPECT_EQ(log.Text, c.Expected) << c.What;
    }
}

TEST(RunLogReaderTest, AMissingFileGivesItsError) {
    TempFolder folder;
    const RunLogText log = ReadRunLogText(folder.File("none.Txt"));
    EXPECT_EQ(log.ErrorCode, ENOENT);
    EXPECT_TRUE(log.Text.empty());
    RunLogChunks chunks;
    // Open reports the same errno as the whole-file read.
    EXPECT_EQ(chunks.Open(folder.File("none.Txt")), ENOENT);
}

// Read in pieces, a log gives the same text as read whole, and every piece holds whole
// lines: no piece boundary cuts a line or a character of two bytes, also where a line is
// longer than a piece.
TEST(RunLogReaderTest, PiecesHoldWholeLinesAndAddUpToTheWholeText) {
    // The text is more than three pieces of short lines, then one line longer than a piece, then a
    // last line with no end.
    std::string utf8;
    // Lines of an odd length, so that the pieces' ends fall at every offset of a line.
    for (int line = 0; utf8.size() < 3 * RunLogChunks::kChunkBytes; ++line) {
        utf8 += "許功蓋 " + std::to_string(line) + "\r\n";
    }
    // The piece holding this line has to grow past kChunkBytes instead of splitting it. The
    // closing 許 puts a two-byte character right where the line ends.
    utf8 += std::string(RunLogChunks::kChunkBytes + 7, 'x') + "許\r\n";
    utf8 += "最後一行";
    TempFolder folder;
    folder.Write("run.Txt", Cp950(utf8));

    RunLogChunks chunks;
    ASSERT_EQ(chunks.Open(folder.File("run.Txt")), 0);
    std::string joined;
    std::string piece;
    int pieces = 0;
    while (chunks.Next(piece)) {
        ++pieces;
        ASSERT_FALSE(piece.empty());
        EXPECT_EQ(piece.back(), '\n') << "piece " << pieces;
        // With no U+FFFD in any piece, no two-byte character was split between two pieces.
        EXPECT_EQ(piece.find("\xEF\xBF\xBD"), std::string::npos) << "piece " << pieces;
        joined += piece;
    }
    EXPECT_EQ(chunks.ErrorCode(), 0);
    EXPECT_GE(pieces, 4);
    // Joining the pieces must give exactly the text of a whole read, line ends included.
    EXPECT_EQ(joined, ReadRunLogText(folder.File("run.Txt")).Text);
}

// Builds a complete backup row of the given job pointing at the given log file. An empty file
// stands for a row with no log.
LogRow RunOf(std::string job, std::string file) {
    return {std::move(job), "備份完成", "1", "0", "0", "2026/12/13 上午 09:30:00", "",
            std::move(file)};
}

TEST(RunLogReaderTest, FindsTheNewestRunOfAJob) {
    TempFolder app;
    MakeFolderPath(LogFolderPath(app.Path()));
    LogList list;
    list.Rows = {RunOf("文件", "/a/1.Txt"), RunOf("相片", "/a/2.Txt"), RunOf("文件", "/a/3.Txt"),
                 RunOf("空白", "")};
    ASSERT_TRUE(SaveLog(list, app.Path()));

    // The later row of a job wins (/a/3.Txt over /a/1.Txt), and an empty job name takes the newest
    // row of any job. Names match whole, so "文" finds nothing, and a newest row with no file gives
    // no result.
    const struct {
        const char* Job;
        std::optional<std::string> Expected;
    } cases[] = {
        {"文件", "/a/3.Txt"}, {"相片", "/a/2.Txt"},   {"", "/a/3.Txt"},
        {"文", std::nullopt}, {"空白", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LatestRunLogFile(app.Path(), c.Job), c.Expected) << c.Job;
    }
}

TEST(RunLogReaderTest, AMissingListOfRunsIsNotMade) {
    TempFolder app;
    EXPECT_EQ(LatestRunLogFile(app.Path(), ""), std::nullopt);
    // A lookup with no list of runs must leave the log folder uncreated.
    EXPECT_FALSE(std::filesystem::exists(LogFolderPath(app.Path())));
}

}  // namespace
}  // namespace tessivar

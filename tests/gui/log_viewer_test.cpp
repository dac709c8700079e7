// The run-log viewer: only logs of the Log folder, decoded from code page 950; find and
// copy, through its rules and through its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/logs/log_loader.h"
#include "app/logs/log_viewer.h"
#include "log/run_log_reader.h"
#include "log/run_log_sections.h"
#include "platform/cp950.h"
#include "platform/date_text.h"
#include "ui/frm_log_view.h"

namespace tessivar::app {
namespace {

// Each test gets a fresh temporary folder with a Log subfolder made at construction. Write stores
// UTF-8 text as code page 950 bytes and returns the path.
class LogViewerTest : public ::testing::Test {
protected:
    LogViewerTest() { std::filesystem::create_directory(LogFolder()); }

    std::string Folder() const { return dir_.path().toStdString(); }
    std::string LogFolder() const { return Folder() + "/Log"; }
    std::string Write(const std::string& path, const std::string& utf8) const {
        std::ofstream(path, std::ios::binary) << EncodeCp950(utf8).value();
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(LogViewerTest, OpensOnlyReadableLogsOfTheLogFolder) {
    const std::string log =
        Write(LogFolder() + "/2024年03月06日10時00分.Txt", "許功蓋\r\n完成\r\n");
    const std::string outside = Write(Folder() + "/Backup.rtm", "job\r\n");
    // The link lies inside the Log folder but points at a file outside it, and it must still be
    // refused.
    std::filesystem::create_symlink(outside, LogFolder() + "/link.Txt");
    const struct {
        const char* What;
        std::string File;
        bool Opens;
    } cases[] = {
        {"a log of the Log folder", log, true},
        {"a file beside the Log folder", outside, false},
        {"a link out of the Log folder", LogFolder() + "/link.Txt", false},
        {"a path that climbs out", LogFolder() + "/../Backup.rtm", false},
        {"a missing log", LogFolder() + "/none.Txt", false},
        {"a relative path", "Log/2024年03月06日10時00分.Txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A new viewer per case keeps state from one case out of the next.
        LogViewer viewer(Folder());
        EXPECT_EQ(viewer.Open(c.File), c.Opens);
        // CRLF line ends become LF. The viewer's text, error and path agree on each case: text and
        // path only on success, an error only on failure.
        EXPECT_EQ(viewer.Text(), c.Opens ? QStringLiteral("許功蓋\n完成\n") : QString());
        EXPECT_EQ(viewer.Error().isEmpty(), c.Opens);
        EXPECT_EQ(viewer.Path().empty(), !c.Opens);
    }
}

// FindNext returns the first match starting at From or later; FindPrevious returns the last match
// starting before From. Both go round the end, and both return -1 when nothing matches or the
// query is empty.
TEST_F(LogViewerTest, FindsForwardAndBackwardInAnyCaseGoingRoundTheEnd) {
    LogViewer viewer(Folder());
    ASSERT_TRUE(
        viewer.Open(Write(LogFolder() + "/a.Txt", "Copy a.txt\r\ncopy B.TXT\r\n備份 b.txt\r\n")));
    // Positions: "Copy" 0, "a.txt" 5, "copy" 11, "B.TXT" 16, "備份" 22, "b.txt" 25.
    const struct {
        const char* What;
        int From;
        int Next;
        int Previous;
    } cases[] = {
        {"copy", 0, 0, 11},   {"copy", 1, 11, 0},     {"copy", 12, 0, 11},
        {"B.txt", 0, 16, 25}, {"b.txt", 17, 25, 16},  {"b.txt", 26, 16, 25},
        {"備份", 3, 22, 22},  {"missing", 0, -1, -1}, {"", 4, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.What) + " from " + std::to_string(c.From));
        EXPECT_EQ(viewer.FindNext(QString::fromUtf8(c.What), c.From), c.Next);
        EXPECT_EQ(viewer.FindPrevious(QString::fromUtf8(c.What), c.From), c.Previous);
    }
}

TEST_F(LogViewerTest, TheWindowFindsAndCopies) {
    // Each line is three characters, a space and "copy", plus the newline, so the first "copy" is
    // at 4 and the second at 13.
    const std::string log = Write(LogFolder() + "/a.Txt", "第一行 copy\r\n第二行 copy\r\n");
    ui::FrmLogView window(Folder(), nullptr);
    ASSERT_TRUE(window.Open(log));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.Loading(); }));
    auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("a.Txt")));

    // Copy with nothing selected: the whole log.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("第一行 copy\n第二行 copy\n"));

    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("txtFind")),
                     QStringLiteral("COPY"));
    auto* next = window.findChild<QPushButton*>(QStringLiteral("btnFindNext"));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(text->textCursor().selectionStart(), 4);
    // The second find starts after the first selection, at 13. Find previous then starts from 13
    // and returns 4.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(text->textCursor().selectionStart(), 13);
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("copy"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnFindPrevious")),
                      Qt::LeftButton);
    EXPECT_EQ(text->textCursor().selectionStart(), 4);

    // Copy with a selection: just that.
    QTextCursor cursor = text->textCursor();
    // The selection runs from 0 to 13, the start of the second "copy", so the copy ends just
    // before it.
    cursor.setPosition(0);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("第一行 copy\n第二行 "));
}

// A long log shared by three runs of one minute: the window is filled piece by piece
// while the reader goes on, and shows the part of the run it was opened for.
TEST_F(LogViewerTest, TheWindowShowsALongLogAsItIsReadAtTheRunsPart) {
    // One run's section: a start line, actionLines action lines, the job name, the run time and an
    // end line, which is why each part is actions + 4 lines.
    const auto part = [](const std::string& job, int second, int actionLines) {
        const std::string stamp =
            "2024 年 03 月 06 日 - 上午 10 時 00 分 " + std::to_string(10 + second) + " 秒";
        std::string text =
            "################### - 開始時間：" + stamp + " - ###################\r\n";
        for (int line = 0; line < actionLines; ++line) {
            text += "2024/3/6 上午 10:00:10 備份檔案 (成功)：/home/使用者/文件/" +
                    std::to_string(line) + ".txt\r\n";
        }
        text += "備份專案名稱　　　：" + job + "\r\n";
        text += "本次執行備份時間　：" +
                LongDateTimeText(
                    *ParseGeneralDate("2024/3/6 上午 10:00:" + std::to_string(10 + second))) +
                "\r\n";
        text += "################### - 完成時間：" + stamp + " - ###################\r\n";
        return text;
    };
    // Each run writes well over one piece of the reader.
    const int actions = static_cast<int>(RunLogChunks::kChunkBytes / 40);
    const std::string file =
        Write(LogFolder() + "/2024年03月06日10時00分.Txt",
              part("a", 0, actions) + part("b", 5, actions) + part("a", 20, actions));
    const auto row = [&](const std::string& job, int second) {
        return LogRow{job, "備份完成", "1",
                      "0", "0",        "2024/3/6 上午 10:00:" + std::to_string(10 + second),
                      "",  file};
    };
    // Job "a" ran twice in the same file, so the section key must tell the runs apart by start
    // time; opening the third row must reach the third part.
    const std::vector<LogRow> rows = {row("a", 0), row("b", 5), row("a", 20)};
    const int partLines = actions + 4;
    const QString whole = QString::fromStdString(ReadRunLogText(file).Text);

    for (std::size_t opened = 0; opened < rows.size(); ++opened) {
        SCOPED_TRACE(opened);
        ui::FrmLogView window(Folder(), nullptr);
        window.show();
        auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
        ASSERT_TRUE(window.Open(file, SectionKeyOf(rows, opened)));
        // Nothing is read on the window's thread.
        EXPECT_TRUE(window.Loading());
        EXPECT_TRUE(text->toPlainText().isEmpty());

        // The first piece shows while the rest is still being read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return text->blockCount() > 1; }));
        EXPECT_TRUE(window.Loading());
        // The window already shows some text while loading continues, and it is still shorter than
        // the whole log.
        EXPECT_LT(text->toPlainText().size(), whole.size());

        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Loading(); }));
        EXPECT_EQ(text->toPlainText(), whole);
        EXPECT_EQ(window.Viewer().Text(), whole);
        // The cursor and the scroll position both land on the first line of the opened run's part.
        // For opened 2 that is 2 * (actions + 4).
        const int first = static_cast<int>(opened) * partLines;
        EXPECT_EQ(text->textCursor().blockNumber(), first);
        EXPECT_EQ(text->verticalScrollBar()->value(), first);
        EXPECT_TRUE(text->textCursor().block().text().contains(QStringLiteral("開始時間")));
    }
}

// The loader hands the window bounded pieces of whole lines, however short the lines, in
// order, and tells the run's first line only once the window holds it.
TEST_F(LogViewerTest, TheLoaderHandsOverBoundedPiecesAndTellsTheRunsLineOnceItIsThere) {
    // A restore's part well inside the first piece read, after many short lines.
    constexpr int kPartLine = 5000;
    // Each "許\r\n" line is four bytes in code page 950, so the file is about three chunks of very
    // short lines. The switch places the start, name and end lines at 5000, 5001 and 5002.
    const int lines = 3 * static_cast<int>(RunLogChunks::kChunkBytes / 4);
    std::string utf8;
    for (int line = 0; line < lines; ++line) {
        switch (line - kPartLine) {
            case 0:
                utf8 += "################### - 開始時間：x - ###################\r\n";
                break;
            case 1:
                utf8 += "還原專案名稱　　　：a\r\n";
                break;
            case 2:
                utf8 += "################### - 完成時間：x - ###################\r\n";
                break;
            default:
                utf8 += "許\r\n";
        }
    }
    const std::string file = Write(LogFolder() + "/short.Txt", utf8);
    LogViewer viewer(Folder());
    std::unique_ptr<RunLogChunks> chunks = viewer.Start(file);
    ASSERT_NE(chunks, nullptr);

    LogLoader loader;
    QString shown;
    int pieces = 0;
    int mostLines = 0;
    std::optional<int> toldAt;
    int linesWhenTold = -1;
    bool finished = false;
    // Every piece must end in a newline, so only whole lines are handed over, and the largest line
    // count is kept to check the bound.
    QObject::connect(&loader, &LogLoader::chunkRead, [&](const QString& piece) {
        ++pieces;
        mostLines = std::max(mostLines, static_cast<int>(piece.count(QLatin1Char('\n'))));
        EXPECT_TRUE(piece.endsWith(QLatin1Char('\n')));
        shown += piece;
    });
    // Records the line reported and how many lines the window held at that moment.
    QObject::connect(&loader, &LogLoader::sectionFound, [&](int line) {
        toldAt = line;
        linesWhenTold = static_cast<int>(shown.count(QLatin1Char('\n')));
    });
    QObject::connect(&loader, &LogLoader::finished, [&](int error) {
        EXPECT_EQ(error, 0);
        finished = true;
    });
    // The key comes from a single restore row of job "a", which matches the part's 還原專案名稱 line.
    loader.Start(std::move(chunks),
                 SectionKeyOf({LogRow{"a", "還原完成", "", "", "", "", "", file}}, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }));
    EXPECT_FALSE(loader.Loading());
    EXPECT_EQ(shown, QString::fromStdString(ReadRunLogText(file).Text));
    EXPECT_GT(pieces, 3);
    EXPECT_LE(mostLines, 2000);
    EXPECT_EQ(toldAt, kPartLine);
    EXPECT_GT(linesWhenTold, kPartLine);
}

}  // namespace
}  // namespace tessivar::app

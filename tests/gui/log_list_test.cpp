// The run-log list of the main window: the index at start-up, rows after runs, opening a
// log, the keys and the popup menu.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/logs/log_list_model.h"
#include "app/runs/run_controller.h"
#include "log/log_index.h"
#include "platform/cp950.h"
#include "popup_script.h"
#include "ui/frm_log_view.h"
#include "ui/list_views.h"
#include "ui/program_glyphs.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

// Builds on WindowFixture, whose Start, Folder, LogFolder, LogFile and List are used here. The
// helpers write the index through SaveLog and read it back through LoadLog, so each test can
// compare what the window shows with what is on disk.
class LogListTest : public WindowFixture {
protected:
    // The minute is padded to two digits, so 3 gives "2024年03月06日10時03分.Txt". Rows 0 to 59
    // therefore each get a distinct run-log name.
    static QString RunLogName(int minute) {
        return QStringLiteral("2024年03月06日10時%1分.Txt").arg(minute, 2, 10, QLatin1Char('0'));
    }
    // Every text except the job name and the log file is fixed. Rows built here differ only in
    // those two, and the vector comparisons against IndexRows depend on that.
    LogRow Row(const std::string& name, const std::string& file) const {
        return {name, "備份完成", "1,234", "56", "0", "2024/3/6 上午 10:00:00", "2024/3/7", file};
    }
    // The parent folder is made first, so a log may be placed in a Log folder that does not exist
    // yet. Only the file's existence matters to most tests; the viewer test overwrites the
    // contents.
    void MakeFile(const QString& path) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("log\r\n");
    }
    // An index of `count` rows named 0, 1, ..., each with its own run log.
    void SeedIndex(int count) {
        // Each row's name is its number as text, so a name read back from the list maps to its log
        // through toInt, as the delete test does.
        LogList list;
        for (int row = 0; row < count; ++row) {
            MakeFile(LogFolder() + QLatin1Char('/') + RunLogName(row));
            list.Rows.push_back(Row(std::to_string(row), LogFile(RunLogName(row))));
        }
        // An ASSERT in a void helper returns only from the helper, so a failed save still lets the
        // calling test go on.
        ASSERT_TRUE(SaveLog(list, Folder()));
    }
    std::vector<LogRow> IndexRows() const {
        LogList list;
        LoadLog(list, Folder());
        return list.Rows;
    }
    // A missing index reads as "(missing)", so a check against an empty QByteArray passes only
    // when the index file exists and is empty.
    QByteArray IndexBytes() const {
        QFile file(LogFolder() + QStringLiteral("/SPFlog.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Reads column 0 of each top-level item in display order.
    QStringList Names() const {
        QStringList names;
        const QTreeWidget* list = List("lstLog");
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            names << list->topLevelItem(row)->text(0);
        }
        return names;
    }
    // The match ignores case, so both the ".Txt" run logs and "notes.TXT" count, while "keep.log"
    // and the index "SPFlog.log" do not.
    QStringList TextFilesInLog() const {
        return QDir(LogFolder())
            .entryList(QDir::Files)
            .filter(QRegularExpression(QStringLiteral("\\.txt$"),
                                       QRegularExpression::CaseInsensitiveOption));
    }
    // The files of the run-log viewers the window has opened, which are closed here; each
    // must show its file decoded once it has been read.
    std::vector<std::string> TakeViewers() {
        // Each viewer must finish loading before its text is compared. The expected text is the
        // code page 950 log of the open test, with CRLF turned into LF, so this helper suits only
        // windows opened on that file.
        std::vector<std::string> files;
        for (FrmLogView* viewer : window_->findChildren<FrmLogView*>()) {
            EXPECT_TRUE(viewer->isVisible());
            EXPECT_TRUE(QTest::qWaitFor([viewer] { return !viewer->Loading(); }));
            EXPECT_EQ(viewer->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText(),
                      QStringLiteral("備份專案名稱：文件\n完成\n"));
            files.push_back(viewer->Viewer().Path());
            // Deleting each viewer means the next call finds only the viewers opened since this
            // one.
            delete viewer;
        }
        return files;
    }
    // A run's row as a finished run hands it to the window: a restore's, which changes no
    // job.
    void DeliverRow(const LogRow& row) {
        RunResult result;
        result.Ran = true;
        result.Kind = RunKind::Restore;
        result.Row = row;
        // The signal is emitted directly on the window's run controller, so no real run is needed
        // to add a row.
        emit window_->Runs().JobFinished(result);
    }
    // The log pane as the toolbar's toggle shows it: lstLog over the job list.
    QTreeWidget* ShowLogList() {
        // The list is shown and focused so that the key clicks sent to it reach it.
        QTreeWidget* list = List("lstLog");
        list->show();
        list->setFocus();
        return list;
    }
};

TEST_F(LogListTest, StartUpMakesAnEmptyIndexOrLoadsTheRows) {
    // With no index present, start-up must create the Log folder and an index file that exists but
    // is empty, which IndexBytes tells apart from a missing one.
    Start();
    EXPECT_TRUE(QFileInfo(LogFolder()).isDir());
    EXPECT_EQ(IndexBytes(), QByteArray());
    EXPECT_EQ(window_->LogRowCount(), 0);
    EXPECT_EQ(List("lstLog")->topLevelItemCount(), 0);

    SeedIndex(2);
    // The second Start reads the index written by SeedIndex, so the rows come from the file, not
    // from the previous window.
    Start();
    EXPECT_EQ(window_->LogRowCount(), 2);
    const QTreeWidget* list = List("lstLog");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Row 1 is the second seeded row, named "1"; its eight fields are compared column by column in
    // LogRow field order.
    const LogRow run = Row("1", LogFile(RunLogName(1)));
    const std::string expected[] = {run.JobName,        run.Status,      run.FilesCopied,
                                    run.FilesUnchanged, run.FilesFailed, run.RunStart,
                                    run.NextRun,        run.LogFile};
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(list->topLevelItem(1)->text(column).toStdString(),
                  expected[static_cast<std::size_t>(column)]);
    }
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    // Column 7 holds the log file path and stays hidden.
    EXPECT_TRUE(list->isColumnHidden(7));
}

// A run with failed files, or a stopped one, carries the warning mark and a tool tip,
// read from the counts its row holds, when the index is loaded and when the row is added;
// the index keeps its eight texts.
TEST_F(LogListTest, ARunWithFailedFilesCarriesTheWarningMark) {
    // One row per case; the tip is the text expected on every column, and the warning icon is
    // expected exactly when it is non-empty.
    struct Case {
        const char* status;
        const char* copied;
        const char* failed;
        const char* tip;  // empty: no mark
    };
    // The third case shows that the tip drops the grouping comma, so "1,200" becomes "1200". A
    // stopped run is marked even with no failed files.
    const Case cases[] = {
        {"備份完成", "1,234", "0", ""},
        {"備份完成", "0", "3", "有 3 個檔案失敗"},  // every file failed
        {"備份完成", "10", "1,200", "有 1200 個檔案失敗"},
        {"備份中斷", "2", "0", "已中斷"},
        {"備份中斷", "2", "4", "已中斷，有 4 個檔案失敗"},
        {"還原完成", "5", "2", "有 2 個檔案失敗"},
        {"還原完成", "5", "0", ""},
    };
    LogList list;
    for (const Case& c : cases) {
        // The status doubles as the row's name; all rows share run log 0, so one file is made for
        // them all.
        LogRow row = Row(c.status, LogFile(RunLogName(0)));
        row.Status = c.status;
        row.FilesCopied = c.copied;
        row.FilesFailed = c.failed;
        list.Rows.push_back(row);
    }
    MakeFile(LogFolder() + QLatin1Char('/') + RunLogName(0));
    ASSERT_TRUE(SaveLog(list, Folder()));
    // The index is captured before start-up. After the same rows are delivered again it must hold
    // exactly this content twice, so delivered rows are written byte for byte as SaveLog wrote
    // them.
    const QByteArray index = IndexBytes();
    // The icon is compared by rendering both it and the warning glyph at 16 pixels, and each row's
    // tip is checked on all eight columns.
    const auto check = [&](const QTreeWidget* view, int offset) {
        const QImage warning = ListGlyphIcon(Glyph::Warning, view->palette()).pixmap(16).toImage();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.status) + " " + c.failed);
            const QTreeWidgetItem* item = view->topLevelItem(offset + static_cast<int>(i));
            ASSERT_NE(item, nullptr);
            const bool marked = *c.tip != '\0';
            EXPECT_EQ(item->icon(0).pixmap(16).toImage() == warning, marked);
            for (int column = 0; column < 8; ++column) {
                EXPECT_EQ(item->toolTip(column), QString::fromUtf8(c.tip)) << column;
            }
        }
    };

    Start();
    const QTreeWidget* view = List("lstLog");
    ASSERT_EQ(view->topLevelItemCount(), static_cast<int>(std::size(cases)));
    // Offset 0 checks the rows read from the index. After delivery, the offset of seven checks the
    // same rows appended after them.
    check(view, 0);
    for (const LogRow& row : list.Rows) {
        DeliverRow(row);
    }
    check(view, static_cast<int>(std::size(cases)));
    EXPECT_EQ(IndexBytes(), index + index);
}

TEST_F(LogListTest, ARunsRowReachesTheIndexAtOnceAndSurvivesExitAndARestart) {
    Start();
    // A comma inside a quoted field stays in its field.
    const LogRow commaRow = Row("文件, 照片", LogFile(RunLogName(1)));
    DeliverRow(commaRow);
    EXPECT_EQ(window_->LogRowCount(), 1);
    EXPECT_EQ(List("lstLog")->topLevelItem(0)->text(0), QStringLiteral("文件, 照片"));
    // A restore's row is written at once, as a backup's is, so that a crash keeps it.
    EXPECT_EQ(IndexRows(), std::vector<LogRow>{commaRow});

    const LogRow second = Row("相片", LogFile(RunLogName(2)));
    DeliverRow(second);
    // The rows must still be in the index after btnTool12 is clicked, and the next Start must read
    // both back in delivery order.
    QTest::mouseClick(Find<QToolButton>(QStringLiteral("btnTool12")), Qt::LeftButton);
    EXPECT_EQ(IndexRows(), (std::vector<LogRow>{commaRow, second}));

    Start();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("文件, 照片"), QStringLiteral("相片")}));
}

TEST_F(LogListTest, DeleteRemovesTheSelectedRowsWithTheirFiles) {
    SeedIndex(10);
    Start();
    QTreeWidget* list = ShowLogList();
    // A plain click on row 1, then control-clicks on rows 4 and 7, give a selection of three rows
    // that are not next to each other.
    ClickRow(list, 1);
    ClickRow(list, 4, Qt::ControlModifier);
    ClickRow(list, 7, Qt::ControlModifier);
    ASSERT_EQ(list->selectedItems().size(), 3);

    QTest::keyClick(list, Qt::Key_Delete);

    // Names are row numbers, so each kept name rebuilds its expected row and log file.
    const QStringList kept = {"0", "2", "3", "5", "6", "8", "9"};
    EXPECT_EQ(Names(), kept);
    EXPECT_EQ(window_->LogRowCount(), 7);
    std::vector<LogRow> expected;
    for (const QString& name : kept) {
        expected.push_back(Row(name.toStdString(), LogFile(RunLogName(name.toInt()))));
    }
    EXPECT_EQ(IndexRows(), expected);
    // Seven CRLF line ends mean one line per remaining row and nothing more.
    EXPECT_EQ(IndexBytes().count("\r\n"), 7);
    // Only the logs of deleted rows are removed; every kept row's log still exists.
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(QFile::exists(LogFolder() + QLatin1Char('/') + RunLogName(row)),
                  kept.contains(QString::number(row)));
    }
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("Tessivar 2006 精簡版 V1.0 [ 備份紀錄總計：7 筆 ]"));
    EXPECT_TRUE(messages_.ShownMessages().empty());
}

TEST_F(LogListTest, KeysSelectAllAndNoneAndDeleteAllWithoutAQuestion) {
    SeedIndex(4);
    Start();
    QTreeWidget* list = ShowLogList();

    // A selects every row and N clears the selection.
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_EQ(list->selectedItems().size(), 4);
    QTest::keyClick(list, Qt::Key_N);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Keys other than Delete, Enter, A and N leave the rows alone.
    QTest::keyClick(list, Qt::Key_C);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(window_->LogRowCount(), 4);

    // Deleting every row asks nothing. The index file stays but becomes empty, and every .Txt log
    // is removed.
    QTest::keyClick(list, Qt::Key_A);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(window_->LogRowCount(), 0);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(TextFilesInLog().isEmpty()) << TextFilesInLog().join(' ').toStdString();
    EXPECT_EQ(IndexBytes(), QByteArray());
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("Tessivar 2006 精簡版 V1.0 [ 備份紀錄總計：0 筆 ]"));

    // On an empty list Delete changes nothing, not even the title.
    window_->setWindowTitle(QStringLiteral("title"));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("title"));
}

TEST_F(LogListTest, ClearAllEmptiesListIndexAndTextFilesAndLeavesTheShownPane) {
    // The scenario runs with the log pane shown and hidden. Each pass seeds a fresh index of three
    // and adds a stray "notes.TXT" and a "keep.log".
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        SeedIndex(3);
        MakeFile(LogFolder() + QStringLiteral("/notes.TXT"));
        MakeFile(LogFolder() + QStringLiteral("/keep.log"));
        Start();
        QSignalSpy backToJobs(window_.get(), &FrmMain::logClearedWhileShown);
        QTreeWidget* list = List("lstLog");
        if (shown) {
            ShowLogList();
        }
        // The script picks item 8, 全部清除, in the popup shown by the right click.
        PopupScript menus({QStringLiteral("mnu_LogDisplay_1_8")});
        RightClick(list);

        ASSERT_EQ(menus.Menus().size(), 1u);
        EXPECT_EQ(window_->LogRowCount(), 0);
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(IndexBytes(), QByteArray());
        // Clearing removes every text file in the Log folder, including "notes.TXT", which the
        // index does not list; "keep.log" survives.
        EXPECT_TRUE(TextFilesInLog().isEmpty()) << TextFilesInLog().join(' ').toStdString();
        EXPECT_TRUE(QFile::exists(LogFolder() + QStringLiteral("/keep.log")));
        EXPECT_EQ(window_->windowTitle(),
                  QStringLiteral("Tessivar 2006 精簡版 V1.0 [ 備份紀錄總計：0 筆 ]"));
        // logClearedWhileShown fires only when the pane was shown, once per clear.
        EXPECT_EQ(backToJobs.count(), shown ? 1 : 0);
        EXPECT_TRUE(messages_.ShownMessages().empty());
    }
}

TEST_F(LogListTest, OpensTheCurrentRowsLogInTheViewerOnlyWhenItLiesInTheLogFolder) {
    const QString outside = dir_.filePath(QStringLiteral("Backup.rtm"));
    MakeFile(outside);
    const QString inside = LogFolder() + QLatin1Char('/') + RunLogName(0);
    MakeFile(inside);
    {
        QFile file(inside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QByteArray::fromStdString(EncodeCp950("備份專案名稱：文件\r\n完成\r\n").value()));
    }
    LogList index;
    // Rows: a log of the Log folder; an absolute path beside it; a path climbing out with "..";
    // and a log that does not exist. Only the first may open.
    index.Rows = {Row("inside", LogFile(RunLogName(0))),
                  Row("outside", QFile::encodeName(outside).toStdString()),
                  Row("escaping", LogFile(QStringLiteral("../Backup.rtm"))),
                  Row("missing", LogFile(RunLogName(9)))};
    ASSERT_TRUE(SaveLog(index, Folder()));
    Start();
    QTreeWidget* list = ShowLogList();

    DoubleClickRow(list, 0);
    const std::vector<std::string> expected{QFile::encodeName(inside).toStdString()};
    EXPECT_EQ(TakeViewers(), expected);
    // Nothing goes to the desktop's text editor, which would show code page 950 garbled.
    EXPECT_TRUE(opened_.empty());

    // Neither a double click nor Return opens a viewer for rows 1 to 3.
    for (int row = 1; row < 4; ++row) {
        SCOPED_TRACE(row);
        DoubleClickRow(list, row);
        QTest::keyClick(list, Qt::Key_Return);
    }
    EXPECT_TRUE(TakeViewers().empty());

    ClickRow(list, 0);
    // Enter on the current row opens it like a double click. Failed opens remove no rows, so all
    // four remain.
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(TakeViewers(), expected);
    EXPECT_EQ(window_->LogRowCount(), 4);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(LogListTest, PopupMenuChoosesTheViewAndTheGridLines) {
    SeedIndex(3);
    Start();
    QTreeWidget* list = ShowLogList();
    auto* views = Find<ListViews>(QStringLiteral("lstLogViews"));
    auto* icons = Find<QListView>(QStringLiteral("lstLogIcons"));

    // The answers are used in order, one per popup: large icons, grid lines on, list, grid lines
    // off, details, then an empty answer for the sixth menu.
    PopupScript menus({QStringLiteral("mnu_LogDisplay_1_0"), QStringLiteral("mnu_LogDisplay_1_5"),
                       QStringLiteral("mnu_LogDisplay_1_2"), QStringLiteral("mnu_LogDisplay_1_5"),
                       QStringLiteral("mnu_LogDisplay_1_3"), QString()});
    RightClick(list);
    ASSERT_EQ(menus.Menus().size(), 1u);
    const PopupScript::Shown& first = menus.Menus()[0];
    EXPECT_EQ(first.menu, QStringLiteral("mnuLogJob"));
    const QStringList captions = {"大圖示(&G)...",
                                  "小圖示(&M)...",
                                  "清單(&L)...",
                                  "詳細資料(&D)...",
                                  "",
                                  "顯示格線(&H)...",
                                  "",
                                  "單一刪除(&S)...",
                                  "全部清除(&C)..."};
    // Nine items are named 0 to 8, separators included, so item names keep their positions.
    ASSERT_EQ(first.items.size(), 9u);
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE(index);
        const PopupScript::Item& item = first.items[static_cast<std::size_t>(index)];
        EXPECT_EQ(item.name, QStringLiteral("mnu_LogDisplay_1_%1").arg(index));
        EXPECT_EQ(item.caption, captions[index]);
        EXPECT_EQ(item.separator, index == 4 || index == 6);
        // The list starts in the details view without grid lines.
        EXPECT_EQ(item.checked, index == 3);
    }

    // Large icons: the rows as icons over the tree, the selection shared.
    EXPECT_EQ(views->View(), app::ListView::LargeIcons);
    EXPECT_TRUE(icons->isVisible());
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    EXPECT_EQ(icons->iconSize(), QSize(32, 32));
    // The icon view covers the tree exactly. Pressing A in it selects all three tree rows, which
    // shows that the selection is shared.
    EXPECT_EQ(icons->geometry(), list->rect());
    QTest::keyClick(icons, Qt::Key_A);
    EXPECT_EQ(list->selectedItems().size(), 3);

    RightClick(icons);  // grid lines on
    EXPECT_TRUE(views->GridLines());
    RightClick(icons);  // list view
    EXPECT_EQ(views->View(), app::ListView::List);
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    EXPECT_EQ(icons->flow(), QListView::TopToBottom);
    RightClick(icons);  // grid lines off
    EXPECT_FALSE(views->GridLines());
    RightClick(icons);  // details
    EXPECT_EQ(views->View(), app::ListView::Details);
    EXPECT_FALSE(icons->isVisible());
    RightClick(list);

    // What each menu showed ticked: the view chosen last and the grid lines' state.
    const std::vector<std::pair<QString, bool>> ticks = {
        {"mnu_LogDisplay_1_3", false}, {"mnu_LogDisplay_1_0", false},
        {"mnu_LogDisplay_1_0", true},  {"mnu_LogDisplay_1_2", true},
        {"mnu_LogDisplay_1_2", false}, {"mnu_LogDisplay_1_3", false}};
    ASSERT_EQ(menus.Menus().size(), ticks.size());
    for (std::size_t shown = 0; shown < ticks.size(); ++shown) {
        SCOPED_TRACE(shown);
        for (int view = 0; view < 4; ++view) {
            const QString name = QStringLiteral("mnu_LogDisplay_1_%1").arg(view);
            EXPECT_EQ(menus.Menus()[shown].Find(name)->checked, name == ticks[shown].first);
        }
        EXPECT_EQ(menus.Menus()[shown].Find(QStringLiteral("mnu_LogDisplay_1_5"))->checked,
                  ticks[shown].second);
    }
    EXPECT_EQ(window_->LogRowCount(), 3);
}

}  // namespace
}  // namespace tessivar::ui

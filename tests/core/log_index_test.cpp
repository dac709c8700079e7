/*
 * Tests the log index kept as Log/SPFlog.log under an application folder. LoadLog creates that
 * folder and file and reads rows into a LogList. SaveLog writes rows back as quoted,
 * comma-separated lines encoded the way EncodeCp950 encodes. ParseLogIndex turns raw text into
 * rows. DeleteLogRows and ClearAllLogs remove rows together with files inside the Log folder and
 * then rewrite the index, and most tests call LoadLog first so the folder exists before they write
 * into it.
 */
#include "log/log_index.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp950.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

// Collects the bare file names of the folder's direct entries, so a test can compare the whole Log
// folder as one set.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Only the job name and log path vary; the six fixed fields include a comma inside the third, so
// every save exercises quoting.
LogRow Row(const std::string& name, const std::string& logPath) {
    return {name, "備份完成", "1,234", "56", "0", "2006/3/5 下午 03:07:09", "2006/3/6", logPath};
}

TEST(LogIndex, LoadCreatesTheLogFolderAndAnEmptyIndex) {
    TempFolder app;
    LogList list;
    list.Rows.push_back(Row("left over", "/x"));
    // LoadLog replaces the list rather than appending to it, so the leftover row must be gone
    // after loading a folder that has no index.
    LoadLog(list, app.Path());
    EXPECT_TRUE(list.Rows.empty());
    EXPECT_TRUE(std::filesystem::is_directory(app.File("Log")));
    EXPECT_EQ(app.Read("Log/SPFlog.log"), "");
    EXPECT_EQ(NamesIn(app.File("Log")), std::set<std::string>{"SPFlog.log"});
}

TEST(LogIndex, SavedRowsLoadBackUnchanged) {
    TempFolder app;
    LogList list;
    LoadLog(list, app.Path());
    list.Rows.push_back(Row("文件, 照片", app.File("Log/2006年03月05日15時07分.Txt")));
    list.Rows.push_back(Row("", ""));
    list.Rows.push_back(Row("A&B", app.File("Log/2006年03月05日15時08分.Txt")));
    ASSERT_TRUE(SaveLog(list, app.Path()));

    const std::string firstLine =
        "\"文件, 照片\",\"備份完成\",\"1,234\",\"56\",\"0\","
        "\"2006/3/5 下午 03:07:09\",\"2006/3/6\",\"" +
        app.File("Log/2006年03月05日15時07分.Txt") + "\"\r\n";
    const std::string bytes = app.Read("Log/SPFlog.log");
    // Each field is expected in double quotes, separated by commas, with the line ended by CR LF;
    // only the first line's encoded bytes are compared.
    EXPECT_EQ(bytes.substr(0, EncodeCp950(firstLine)->size()), EncodeCp950(firstLine).value());

    LogList loaded;
    LoadLog(loaded, app.Path());
    // The all-empty row must load back as eight empty fields rather than vanish.
    EXPECT_EQ(loaded.Rows, list.Rows);
}

TEST(LogIndex, TextCodePage950CannotHoldIsSavedEscaped) {
    TempFolder app;
    LogList list;
    LoadLog(list, app.Path());
    list.Rows.push_back(Row("简报 😀", "/log/a\nb.Txt"));
    ASSERT_TRUE(SaveLog(list, app.Path()));
    LoadLog(list, app.Path());
    ASSERT_EQ(list.Rows.size(), 1u);
    EXPECT_EQ(list.Rows[0].JobName, "\\u{7B80}\\u{62A5} \\u{1F600}");
    EXPECT_EQ(list.Rows[0].LogFile, "/log/a\\x{0A}b.Txt");
}

TEST(LogIndex, ParsesFieldsAcrossCommasAndLineEnds) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<LogRow> Rows;
    };
    const LogRow plain = {"a", "b", "c", "d", "e", "f", "g", "h"};
    // Rows are built by counting eight fields, not lines: a line end closes a field but not the
    // row, blank lines add nothing, text after a closing quote up to the comma is dropped, and
    // trailing fields that never reach eight are discarded.
    const Case cases[] = {
        {"quoted, CR LF", "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\"\r\n", {plain}},
        {"unquoted, LF, no final line end",
         "a,b,c,d,e,f,g,h\nb,c,d,e,f,g,h,i",
         {plain, {"b", "c", "d", "e", "f", "g", "h", "i"}}},
        {"comma inside quotes",
         "\"x,y\",b,c,d,e,f,g,h\r\n",
         {{"x,y", "b", "c", "d", "e", "f", "g", "h"}}},
        {"truncated last row dropped", "a,b,c,d,e,f,g,h\r\n\"cut\",\"b\",\"c", {plain}},
        {"blank lines between rows", "\r\n\r\na,b,c,d,e,f,g,h\r\n\r\n", {plain}},
        {"fields run on across a line end", "a,b,c,d\r\ne,f,g,h\r\n", {plain}},
        {"text after a closing quote dropped", "\"a\"x,b,c,d,e,f,g,h", {plain}},
        {"unclosed quote ends at the line end", "\"a\nb,c,d,e,f,g,h", {plain}},
        {"empty fields", ",,,,,,,\r\n", {LogRow{}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLogIndex(c.Text), c.Rows) << c.Name;
    }
}

// Ten rows whose log files lie in the Log folder.
class LogFilesTest : public ::testing::Test {
protected:
    // Every test starts from a saved index of ten rows, each naming its own file in Log, so the
    // folder holds eleven entries.
    LogFilesTest() {
        LoadLog(list_, app_.Path());
        for (int i = 0; i < 10; ++i) {
            const std::string name = "run" + std::to_string(i) + ".Txt";
            app_.Write("Log/" + name, "log");
            list_.Rows.push_back(Row("job " + std::to_string(i), app_.File("Log/" + name)));
        }
        SaveLog(list_, app_.Path());
    }

    std::vector<std::string> JobNames(const LogList& list) const {
        std::vector<std::string> names;
        for (const LogRow& row : list.Rows) {
            names.push_back(row.JobName);
        }
        return names;
    }

    TempFolder app_;
    LogList list_;
};

TEST_F(LogFilesTest, DeletingRowsKeepsTheOthersInOrderAndRemovesTheirFiles) {
    // A log file that is already gone and an index past the end do not stop the others.
    std::filesystem::remove(app_.File("Log/run5.Txt"));
    // The indices are unordered and 42 is past the end; the out-of-range index is ignored, and row
    // 5 is still removed although its file is already gone.
    DeleteLogRows(list_, {9, 2, 5, 42}, app_.Path());

    const std::vector<std::string> kept = {"job 0", "job 1", "job 3", "job 4",
                                           "job 6", "job 7", "job 8"};
    EXPECT_EQ(JobNames(list_), kept);
    EXPECT_EQ(NamesIn(app_.File("Log")),
              (std::set<std::string>{"SPFlog.log", "run0.Txt", "run1.Txt", "run3.Txt", "run4.Txt",
                                     "run6.Txt", "run7.Txt", "run8.Txt"}));
    // The index is rewritten with one line per remaining row.
    EXPECT_EQ(ReadTextFileLines(app_.File("Log/SPFlog.log")).Lines.size(), 7u);
    LogList loaded;
    LoadLog(loaded, app_.Path());
    EXPECT_EQ(loaded.Rows, list_.Rows);
}

// Runs that start in the same minute share one log file: it goes with the last row that
// names it, never while another row still shows it.
TEST_F(LogFilesTest, ALogFileSharedByRowsOfOneMinuteGoesWithItsLastRow) {
    list_.Rows[3].LogFile = list_.Rows[2].LogFile;
    list_.Rows[4].LogFile = list_.Rows[2].LogFile;
    // Rows 2, 3 and 4 now share run2.Txt; after rows 2 and 3 go, row 4 still names it, so the file
    // must stay.
    DeleteLogRows(list_, {2, 3}, app_.Path());
    EXPECT_TRUE(app_.Exists("Log/run2.Txt"));
    DeleteLogRows(list_, {2}, app_.Path());  // row 4 has moved up to 2
    EXPECT_FALSE(app_.Exists("Log/run2.Txt"));
}

TEST_F(LogFilesTest, ARowNamingAFileOutsideTheLogFolderDeletesNothingThere) {
    app_.Write("precious.txt", "keep");
    std::filesystem::create_directory(app_.File("Log/sub"));
    app_.Write("Log/sub/nested.Txt", "keep");
    list_.Rows[0].LogFile = app_.File("precious.txt");
    list_.Rows[1].LogFile = app_.File("Log/../precious.txt");
    list_.Rows[2].LogFile = app_.File("Log/sub/nested.Txt");
    // The three rows are removed, but no file is deleted for them: not a path outside Log, not one
    // climbing out through "..", and not one inside a subfolder of Log.
    DeleteLogRows(list_, {0, 1, 2}, app_.Path());
    EXPECT_EQ(list_.Rows.size(), 7u);
    EXPECT_EQ(app_.Read("precious.txt"), "keep");
    EXPECT_EQ(app_.Read("Log/sub/nested.Txt"), "keep");
}

TEST_F(LogFilesTest, ClearingRemovesEveryTextFileButNotTheIndexOrOtherEntries) {
    app_.Write("Log/upper.TXT", "x");
    app_.Write("Log/lower.txt", "x");
    app_.Write("Log/notes.md", "x");
    app_.Write("Log/x.txt.bak", "x");
    std::filesystem::create_directory(app_.File("Log/old.txt"));
    app_.Write("Log/old.txt/inner.Txt", "x");

    // Only regular files directly in Log whose extension is .txt in any letter case are removed;
    // the directory named old.txt and its contents, other extensions and the index stay, and the
    // index is emptied.
    ClearAllLogs(list_, app_.Path());
    EXPECT_TRUE(list_.Rows.empty());
    EXPECT_EQ(NamesIn(app_.File("Log")),
              (std::set<std::string>{"SPFlog.log", "notes.md", "x.txt.bak", "old.txt"}));
    EXPECT_TRUE(app_.Exists("Log/old.txt/inner.Txt"));
    EXPECT_EQ(app_.Read("Log/SPFlog.log"), "");
}

TEST_F(LogFilesTest, AnEmptyListLeavesTheFolderAlone) {
    LogList empty;
    ClearAllLogs(empty, app_.Path());
    DeleteLogRows(empty, {0}, app_.Path());
    // Eleven means the index plus all ten run files: with no rows, neither call removes anything,
    // and the saved index still holds the fixture's ten rows.
    EXPECT_EQ(NamesIn(app_.File("Log")).size(), 11u);
    LogList loaded;
    LoadLog(loaded, app_.Path());
    EXPECT_EQ(loaded.Rows, list_.Rows);
}

TEST(LogIndex, MakeFolderPathCreatesEveryLevelAndIgnoresFailures) {
    TempFolder root;
    // A trailing separator is accepted, and every missing level is created.
    MakeFolderPath(root.File("a/b/c/"));
    EXPECT_TRUE(std::filesystem::is_directory(root.File("a/b/c")));
    MakeFolderPath(root.File("a/b/c"));  // all exist already
    root.Write("file", "x");
    // Failure is silent: the call must not throw, and nothing appears beneath the file.
    MakeFolderPath(root.File("file/d"));  // a file stands in the way
    EXPECT_FALSE(std::filesystem::exists(root.File("file/d")));
}

}  // namespace
}  // namespace tessivar

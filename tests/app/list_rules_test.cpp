// The rules behind the lists and menus of the main window, without widgets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>

#include "app/logs/log_list_model.h"
#include "app/main_window/help_menu.h"
#include "app/main_window/job_menu_rules.h"
#include "engine/job_session.h"
#include "support/manual_clock.h"

namespace tessivar::app {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh QTemporaryDir, which is removed when the test ends; Path builds names
// under it in the local file name encoding.
class RulesFolder : public ::testing::Test {
protected:
    // An empty relative name returns the root itself with no trailing slash; that form is handed
    // to JobSession and LocalFolderToOpen.
    std::string Path(const std::string& relative = {}) const {
        const std::string root = QFile::encodeName(dir_.path()).toStdString();
        return relative.empty() ? root : root + "/" + relative;
    }
    void MakeFile(const std::string& relative) const {
        // Parent folders are created first, so nested names such as Log/sub/... can be written.
        fs::create_directories(fs::path(Path(relative)).parent_path());
        QFile file(QFile::decodeName(QByteArray::fromStdString(Path(relative))));
        // ASSERT inside a void helper only returns from the helper, and the test keeps running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir dir_;
};

// The model over a session of its own in the folder; rows come as a run's result brings
// them.
class LogListModelTest : public RulesFolder {
protected:
    // Wraps the row in a RunResult marked as a restore that ran and applies it to the session;
    // that is how the model receives rows in these tests.
    void AddRow(const LogRow& row) {
        RunResult result;
        result.Ran = true;
        result.Kind = RunKind::Restore;
        result.Row = row;
        session_.Apply(result);
    }

    ManualClock clock_{*DateTime::FromCivil(2024, 3, 6, 10, 0, 0)};
    // Declared after clock_ because the session is built with it, and members are initialised in
    // declaration order.
    JobSession session_{Path(), clock_};
};

TEST_F(LogListModelTest, OpensOnlyExistingFilesLyingDirectlyInTheLogFolder) {
    // The model is attached before LoadLogs, and the files are created only afterwards.
    LogListModel model(session_);
    session_.LoadLogs();
    MakeFile("Log/2024年03月06日10時00分.Txt");
    MakeFile("Log/sub/2024年03月06日10時01分.Txt");
    MakeFile("Backup.rtm");
    MakeFile("outside/secret.Txt");
    // One link leads from Log to a file outside and must be refused. The other leads from outside
    // into Log and is accepted, because its target lies in Log.
    fs::create_symlink(Path("outside/secret.Txt"), Path("Log/link.Txt"));
    fs::create_symlink(Path("Log/2024年03月06日10時00分.Txt"), Path("outside/back.Txt"));
    // A folder whose name ends in .Txt checks that only regular files are opened.
    fs::create_directories(Path("Log/folder.Txt"));

    struct Case {
        const char* What;
        std::string Named;
        std::optional<std::string> Opened;
    };
    // The canonical path that every accepted spelling is expected to resolve to.
    const std::string inside = Path("Log/2024年03月06日10時00分.Txt");
    const Case cases[] = {
        {"a run log", inside, inside},
        {"a run log spelled with ..", Path("Log/../Log/2024年03月06日10時00分.Txt"), inside},
        {"a link from outside into Log", Path("outside/back.Txt"), inside},
        {"a missing run log", Path("Log/2024年03月06日10時02分.Txt"), std::nullopt},
        {"a file of a sub-folder", Path("Log/sub/2024年03月06日10時01分.Txt"), std::nullopt},
        {"the job file", Path("Backup.rtm"), std::nullopt},
        {"the job file through ..", Path("Log/../Backup.rtm"), std::nullopt},
        {"a link in Log to a file outside", Path("Log/link.Txt"), std::nullopt},
        {"a folder", Path("Log/folder.Txt"), std::nullopt},
        {"a relative name", "Log/2024年03月06日10時00分.Txt", std::nullopt},
        {"no name", "", std::nullopt},
        {"a system file", "/etc/passwd", std::nullopt},
    };
    for (const Case& c : cases) {
        // Only the last field, the log file name, differs between rows, so row i belongs to
        // cases[i].
        AddRow({"文件", "備份完成", "1", "0", "0", "2024/3/6 上午 10:00:00", "", c.Named});
    }
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(cases[row].What);
        EXPECT_EQ(model.OpenableLogFile(row), cases[row].Opened);
    }
    // A row index one past the end yields nullopt rather than failing.
    EXPECT_EQ(model.OpenableLogFile(std::size(cases)), std::nullopt);
}

// With no rows, DeleteRows and ClearAll both return false and leave the Log folder alone. Once a
// row exists, ClearAll also removes files in Log that no row names, such as notes.txt, and empties
// the model.
TEST_F(LogListModelTest, AnEmptyListNeitherDeletesNorClears) {
    LogListModel model(session_);
    session_.LoadLogs();
    MakeFile("Log/notes.txt");
    EXPECT_FALSE(model.DeleteRows({0}));
    EXPECT_FALSE(model.ClearAll());
    EXPECT_TRUE(fs::exists(Path("Log/notes.txt")));

    // The row names a log file that does not exist, yet ClearAll still succeeds.
    AddRow({"文件", "備份完成", "1", "0", "0", "", "", Path("Log/none.Txt")});
    EXPECT_TRUE(model.ClearAll());
    EXPECT_FALSE(fs::exists(Path("Log/notes.txt")));
    EXPECT_EQ(model.RowCount(), 0u);
}

TEST(LogPaneTitleTest, TitleCarriesTheRowCount) {
    // The row count is placed into the title as a plain decimal, for example 1234.
    EXPECT_EQ(LogPaneTitle(0), QStringLiteral("Tessivar 2006 精簡版 V1.0 [ 備份紀錄總計：0 筆 ]"));
    EXPECT_EQ(LogPaneTitle(1234),
              QStringLiteral("Tessivar 2006 精簡版 V1.0 [ 備份紀錄總計：1234 筆 ]"));
}

// Each Selection gives the row count, the selected row, the job name and whether the editor is
// there; a fifth value marks a run in progress, which turns preview off. A count of zero hides the
// menu whatever the selection is, and a selection past the end is treated as no selection.
TEST(JobMenuRulesTest, TheMenuFollowsTheRowsTheSelectionAndTheEditor) {
    struct Case {
        const char* What;
        JobListSelection Selection;
        bool Shown;
        const char* Run;
        bool RunEnabled;
        const char* Edit;
        bool EditEnabled;
        int Row;
        bool Folders;
        bool Preview = false;
    };
    // The name holds a comma and markup-like tags, and the captions must carry it verbatim.
    const QString name = QStringLiteral("文件, <b>照片</b>");
    const Case cases[] = {
        {"empty list", {0, std::nullopt, {}, true}, false, "", false, "", false, -1, false},
        {"empty list, a stale selection",
         {0, 0, name, true},
         false,
         "",
         false,
         "",
         false,
         -1,
         false},
        {"no row selected",
         {3, std::nullopt, {}, false},
         true,
         "執行指定備份工作",
         false,
         "建立新的備份工作",
         false,
         -1,
         false},
        {"no row selected, editor there",
         {3, std::nullopt, {}, true},
         true,
         "執行指定備份工作",
         false,
         "建立新的備份工作",
         true,
         -1,
         false},
        {"row 2 selected",
         {3, 2, name, false},
         true,
         "執行「文件, <b>照片</b>」備份工作",
         true,
         "編輯「文件, <b>照片</b>」備份設定",
         false,
         2,
         true,
         true},
        {"row 0 selected, editor there",
         {1, 0, name, true},
         true,
         "執行「文件, <b>照片</b>」備份工作",
         true,
         "編輯「文件, <b>照片</b>」備份設定",
         true,
         0,
         true,
         true},
        {"row 1 selected during a run: no preview",
         {3, 1, name, true, true},
         true,
         "執行「文件, <b>照片</b>」備份工作",
         true,
         "編輯「文件, <b>照片</b>」備份設定",
         true,
         1,
         true,
         false},
        {"a selection past the end",
         {2, 5, name, true},
         true,
         "執行指定備份工作",
         false,
         "建立新的備份工作",
         true,
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const JobMenu menu = JobMenuFor(c.Selection);
        EXPECT_EQ(menu.Shown, c.Shown);
        // The other fields of a hidden menu are not checked.
        if (!c.Shown) {
            continue;
        }
        EXPECT_EQ(menu.RunCaption, QString::fromUtf8(c.Run));
        EXPECT_EQ(menu.RunEnabled, c.RunEnabled);
        EXPECT_EQ(menu.EditCaption, QString::fromUtf8(c.Edit));
        EXPECT_EQ(menu.EditEnabled, c.EditEnabled);
        EXPECT_EQ(menu.Row, c.Row);
        EXPECT_EQ(menu.FoldersEnabled, c.Folders);
        EXPECT_EQ(menu.PreviewEnabled, c.Preview);
    }
    EXPECT_EQ(RunSelectedQuestion(name),
              QStringLiteral("您確定要執行「文件, <b>照片</b>」備份工作嗎？"));
}

using LocalFolderTest = RulesFolder;

TEST_F(LocalFolderTest, OnlyExistingLocalFoldersAreShown) {
    MakeFile("data/文件/a.txt");
    // Read as a relative path, an ftp address would name this folder.
    fs::create_directories(Path("ftp:/example.invalid/backup"));
    struct Case {
        const char* What;
        std::string Stored;
        std::optional<std::string> Shown;
    };
    const Case cases[] = {
        {"an absolute folder", Path("data/文件"), Path("data/文件")},
        {"with the separator at the end", Path("data/文件/"), Path("data/文件/")},
        {"a relative folder lies in the application folder", "data/文件", Path("data/文件")},
        {"blanks around it", "  " + Path("data"), Path("data")},
        {"an ftp address", "ftp://example.invalid/backup/", std::nullopt},
        {"an ftp address in capitals", "FTP://example.invalid/", std::nullopt},
        {"a destination with date tokens", Path("data/<yyyy>-<mm>-<dd>"), std::nullopt},
        {"a missing folder", Path("gone"), std::nullopt},
        {"a file", Path("data/文件/a.txt"), std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The second argument is the application folder that relative stored paths are resolved
        // against.
        EXPECT_EQ(LocalFolderToOpen(c.Stored, Path()), c.Shown);
    }
}

using HelpPageTest = RulesFolder;

TEST_F(HelpPageTest, BesideTheExecutableFirstThenTheInstalledShare) {
    const std::string bin = Path("prefix/bin");
    fs::create_directories(bin);
    // Returns nullopt while no help page exists in either place.
    EXPECT_EQ(HelpPagePath(bin), std::nullopt);

    MakeFile("prefix/share/tessivar/help/index.html");
    // The installed page is reached from bin through the sibling share folder, and the path comes
    // back without ".." segments.
    EXPECT_EQ(HelpPagePath(bin), Path("prefix/share/tessivar/help/index.html"));

    MakeFile("prefix/bin/help/index.html");
    // Once both pages exist, the one beside the executable is preferred.
    EXPECT_EQ(HelpPagePath(bin), Path("prefix/bin/help/index.html"));
}

}  // namespace
}  // namespace tessivar::app

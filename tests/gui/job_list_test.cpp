// The job list's events and popup menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/runs/run_controller.h"
#include "jobs/job_file.h"
#include "platform/cp950.h"
#include "popup_script.h"
#include "ui/list_views.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

// Each case writes its own job file through `WriteJobs` before calling `Start`, so every window
// reads a fresh job list from `dir_`.
class JobListTest : public WindowFixture {
protected:
    // Jobs whose next run lies ahead, so that no missed-run prompt appears.
    void WriteJobs(const std::vector<std::pair<std::string, std::string>>& namesAndSources,
                   const std::string& destination = "/media/backup/<yyyy>-<mm>-<dd>") {
        // One formatted line per job, each ended with CR LF, is collected before anything is
        // written to disk.
        std::string text;
        for (const auto& [name, source] : namesAndSources) {
            JobRecord job;
            job.Name = name;
            job.Source.Path = source;
            job.Destination.Path = destination;
            job.Filter = "*.*";
            job.IntervalDays = 1;
            // The stored time is dereferenced straight away, so these civil values must form a
            // valid date and time.
            job.NextRun = *DateTime::FromCivil(2024, 3, 7, 9, 0, 0);
            text += FormatJobLine(job) + "\r\n";
        }
        // Opened write-only, so a job file from an earlier case in the same test is replaced
        // rather than appended to.
        QFile file(dir_.filePath(QStringLiteral("Backup.rtm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text is encoded as CP950 before it is written, and the encoder's result is
        // dereferenced, so every job name and path must be encodable.
        file.write(QByteArray::fromStdString(*EncodeCp950(text)));
    }
    // Creates the folder under `dir_` and returns its path in the local 8-bit file encoding.
    // Non-ASCII names like these round-trip through `QFile::decodeName` when the expected URLs are
    // built.
    std::string SubFolder(const char* name) const {
        QDir(dir_.path()).mkpath(QString::fromUtf8(name));
        return QFile::encodeName(dir_.filePath(QString::fromUtf8(name))).toStdString();
    }
};

// One pass per case, each with its own window and spies. The three cases are an empty list, rows
// with none selected, and the second row selected.
TEST_F(JobListTest, RightClickOffersWhatTheSelectionAllows) {
    struct Case {
        const char* What;
        int Jobs;
        int Selected;  // -1: none
        const char* Run;
        bool RunEnabled;
        const char* Edit;
        bool FoldersEnabled;
    };
    const Case cases[] = {
        {"empty list", 0, -1, nullptr, false, nullptr, false},
        {"no row selected", 2, -1, "執行指定備份工作", false, "建立新的備份工作", false},
        {"second row selected", 2, 1, "執行「相片」備份工作", true, "編輯「相片」備份設定", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::pair<std::string, std::string>> jobs = {{"文件", "/home/me/文件"},
                                                                 {"相片", "/home/me/相片"}};
        // Trims the two sample jobs to the case's count. A count of 0 writes an empty job file.
        jobs.resize(static_cast<std::size_t>(c.Jobs));
        WriteJobs(jobs);
        Start();
        QTreeWidget* list = List("lstJob");
        if (c.Selected >= 0) {
            ClickRow(list, c.Selected);
        }
        // The spy is made after `ClickRow`, so it counts only what the right click itself emits.
        QSignalSpy toolbar(window_.get(), &FrmMain::jobSelectionChanged);
        // Constructed before the right click so that the menu the click shows is captured. It is
        // scoped to the case, so each pass starts with no recorded menus.
        PopupScript menus;
        RightClick(list);

        // With no jobs at all, the right click must show no menu rather than one with everything
        // disabled.
        if (c.Run == nullptr) {
            EXPECT_TRUE(menus.Menus().empty());
            continue;
        }
        ASSERT_EQ(menus.Menus().size(), 1u);
        const PopupScript::Shown& menu = menus.Menus()[0];
        EXPECT_EQ(menu.menu, QStringLiteral("mnuJob"));
        // The full expected menu in order. Entries with an empty name are the two separators, and
        // only the run and edit captions change with the selection.
        const std::vector<std::pair<QString, QString>> items = {
            {"mnuJobNow", QString::fromUtf8(c.Run)},
            {"mnuJobPreview", "預覽備份..."},
            {"mnuJobBrowse", "瀏覽備份與還原..."},
            {"mnuJobEdit", QString::fromUtf8(c.Edit)},
            {"mnuJobSource", "開啟來源資料夾"},
            {"mnuJobDestination", "開啟目標資料夾"},
            {"", ""},
            {"mnuJobView_0", "大圖示(&G)..."},
            {"mnuJobView_1", "小圖示(&M)..."},
            {"mnuJobView_2", "清單(&L)..."},
            {"mnuJobView_3", "詳細資料(&D)..."},
            {"", ""},
            {"mnuJobGrid", "顯示格線(&H)..."}};
        // The sizes are asserted first, so the indexed loop below cannot read past the shown
        // items.
        ASSERT_EQ(menu.items.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            // Separators carry no name to compare, but their empty caption is still checked.
            if (!items[i].first.isEmpty()) {
                EXPECT_EQ(menu.items[i].name, items[i].first);
            }
            EXPECT_EQ(menu.items[i].caption, items[i].second);
        }
        // Run, preview and browse share one rule: enabled only when a row is selected.
        EXPECT_EQ(menu.Find(QStringLiteral("mnuJobNow"))->enabled, c.RunEnabled);
        EXPECT_EQ(menu.Find(QStringLiteral("mnuJobPreview"))->enabled, c.RunEnabled);
        EXPECT_EQ(menu.Find(QStringLiteral("mnuJobBrowse"))->enabled, c.RunEnabled);
        // Editing a job, or making a new one, is always offered.
        EXPECT_TRUE(menu.Find(QStringLiteral("mnuJobEdit"))->enabled);
        // Both folder items need a selected job, because they open that job's paths.
        EXPECT_EQ(menu.Find(QStringLiteral("mnuJobSource"))->enabled, c.FoldersEnabled);
        EXPECT_EQ(menu.Find(QStringLiteral("mnuJobDestination"))->enabled, c.FoldersEnabled);
        // The fourth view item, details, is the checked one in a freshly started window.
        EXPECT_TRUE(menu.Find(QStringLiteral("mnuJobView_3"))->checked);
        // A selected row asks the toolbar to follow it.
        EXPECT_EQ(toolbar.count(), c.Selected >= 0 ? 1 : 0);
    }
}

// The second job's name contains markup, which checks that the question quotes the name as
// written.
TEST_F(JobListTest, DoubleClickRunsTheSelectedJobOnlyWhenTheAnswerIsYes) {
    WriteJobs({{"文件", "/home/me/文件"}, {"<b>相片</b>", "/home/me/相片"}});
    Start();
    QTreeWidget* list = List("lstJob");
    QSignalSpy runs(window_.get(), &FrmMain::runSelectedRequested);
    QSignalSpy toolbar(window_.get(), &FrmMain::jobSelectionChanged);

    // A queued No must show the question and still emit no run request.
    messages_.QueueAnswer(false);
    DoubleClickRow(list, 1);
    // At least one selection change is expected. The exact count is left open because the double
    // click's clicks may each report it.
    EXPECT_GE(toolbar.count(), 1);
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, app::ScriptedMessageService::Kind::Question);
    EXPECT_FALSE(messages_.ShownMessages()[0].noByDefault);  // a backup throws nothing away
    EXPECT_EQ(messages_.ShownMessages()[0].text,
              QStringLiteral("您確定要執行「<b>相片</b>」備份工作嗎？"));
    EXPECT_EQ(runs.count(), 0);

    messages_.QueueAnswer(true);
    DoubleClickRow(list, 1);
    EXPECT_EQ(messages_.ShownMessages().size(), 2u);
    EXPECT_EQ(runs.count(), 1);
    // Every queued answer was taken, so each double click asked exactly once.
    EXPECT_EQ(messages_.PendingAnswers(), 0u);

    // Nothing selected: no question.
    list->clearSelection();
    // A point near the bottom of the viewport lies below both rows, so the double click hits no
    // item while the selection is empty.
    DoubleClick(list, QPoint(5, list->viewport()->height() - 5));
    EXPECT_EQ(messages_.ShownMessages().size(), 2u);
    EXPECT_EQ(runs.count(), 1);
}

// Enter on a selected job asks as a double click does; a held Ctrl or no selection asks
// nothing.
TEST_F(JobListTest, EnterAsksToRunTheSelectedJob) {
    WriteJobs({{"文件", "/home/me/文件"}, {"相片", "/home/me/相片"}});
    Start();
    QTreeWidget* list = List("lstJob");
    QSignalSpy runs(window_.get(), &FrmMain::runSelectedRequested);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool selected;
        bool asks;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true, true},
        {Qt::Key_Return, Qt::ControlModifier, true, false},
        {Qt::Key_Return, Qt::NoModifier, false, false},
    };
    // The run a Yes starts ends at once (its source does not exist) and says so: only the
    // questions count here.
    const auto questions = [this] {
        std::vector<QString> asked;
        for (const auto& shown : messages_.ShownMessages()) {
            if (shown.kind == app::ScriptedMessageService::Kind::Question) {
                asked.push_back(shown.text);
            }
        }
        return asked;
    };
    int asked = 0;
    for (const auto& c : cases) {
        // The trace prints the key, modifiers and selection flag, so a failure shows which case
        // broke.
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers << " " << c.selected);
        list->clearSelection();
        if (c.selected) {
            // Making row 1 current also selects it, which gives Enter a job to ask about.
            list->setCurrentItem(list->topLevelItem(1));
        }
        if (c.asks) {
            // An answer is queued only for cases that should ask.
            messages_.QueueAnswer(true);
        }
        QTest::keyClick(list, c.key, c.modifiers);
        // `asked` counts the questions expected so far over all cases, since the message history
        // is never cleared between them.
        asked += c.asks ? 1 : 0;
        ASSERT_EQ(static_cast<int>(questions().size()), asked);
        // Every Yes is one run request, so the run count tracks the question count.
        EXPECT_EQ(runs.count(), asked);
        if (c.asks) {
            EXPECT_EQ(questions().back(), QStringLiteral("您確定要執行「相片」備份工作嗎？"));
        }
        // The run started by a Yes must finish before the next case, so each key press meets an
        // idle controller.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->Runs().Running(); }));
    }
}

// Shift+F10 and the Menu key (as a key, or as the desktop's menu request) open the list's
// menu for the selected job; F10 alone does not.
TEST_F(JobListTest, TheKeyboardOpensTheListsMenu) {
    WriteJobs({{"文件", "/home/me/文件"}, {"相片", "/home/me/相片"}});
    Start();
    QTreeWidget* list = List("lstJob");
    // Row 1 is selected, so every menu that opens must name the second job in its run caption.
    list->setCurrentItem(list->topLevelItem(1));
    const struct {
        const char* what;
        std::function<void()> press;
        bool opens;
    } cases[] = {
        {"Shift+F10", [list] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); }, true},
        {"Menu key", [list] { QTest::keyClick(list, Qt::Key_Menu); }, true},
        {"the desktop's request",
         [list] {
             // A context-menu event with the keyboard reason, delivered directly to the list at a
             // point inside it.
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                     list->mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(list, &event);
         },
         true},
        {"F10", [list] { QTest::keyClick(list, Qt::Key_F10); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case, so a menu from an earlier key cannot satisfy this case's
        // count.
        PopupScript menus;
        c.press();
        ASSERT_EQ(menus.Menus().size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(menus.Menus()[0].menu, QStringLiteral("mnuJob"));
            EXPECT_EQ(menus.Menus()[0].Find(QStringLiteral("mnuJobNow"))->caption,
                      QStringLiteral("執行「相片」備份工作"));
        }
    }
}

// The keyboard starts at the job list, goes on along the toolbar, and follows the list
// that shows.
TEST_F(JobListTest, TabStartsAtTheJobList) {
    WriteJobs({{"文件", "/home/me/文件"}});
    FrmMain& window = Start();
    // Focus checks need an active window, so the test waits until it is active before reading
    // `focusWidget`.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), List("lstJob"));
    QTest::keyClick(List("lstJob"), Qt::Key_Tab);
    // Tab leaves the list for the first toolbar button, and Backtab returns to the list.
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("btnTool1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), List("lstJob"));
    // After the pane switches to the log list, focus follows to that list.
    window.ToggleLogPane();
    EXPECT_EQ(QApplication::focusWidget(), List("lstLog"));
}

TEST_F(JobListTest, MenuItemsRunAndShowOnlyLocalFolders) {
    // Both folders exist on disk under `dir_`, so the plain and relative cases open real local
    // paths.
    const std::string source = SubFolder("來源");
    const std::string destination = SubFolder("目標");
    // A dated destination's backups, the newest by its name; "9999" holds no backup.
    std::filesystem::create_directories(destination + "/2025-12/來源");
    std::filesystem::create_directories(destination + "/2026-01/來源");
    std::filesystem::create_directories(destination + "/9999-01");
    struct Case {
        const char* What;
        std::string Destination;
        std::string Opened;  // empty: nothing is opened
    };
    // The ftp case opens only the source: its destination is not a local folder. The last case's
    // two-level pattern matches none of the created folders, so it falls back to the destination
    // path up to its first token.
    const Case cases[] = {
        {"a folder", destination, destination},
        {"a relative folder", "目標", destination},
        {"an ftp address", "ftp://example.invalid/backup/", ""},
        {"a dated destination: its newest backup", destination + "/<yyyy>-<mm>/",
         destination + "/2026-01/"},
        {"a dated destination without a backup: the folder before the first token",
         destination + "/<yyyy>/<mm>/", destination + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteJobs({{"文件", source}}, c.Destination);
        Start();
        QTreeWidget* list = List("lstJob");
        ClickRow(list, 0);
        QSignalSpy runs(window_.get(), &FrmMain::runSelectedRequested);
        QSignalSpy edits(window_.get(), &FrmMain::editJobRequested);
        // Four item names are scripted, and four right clicks follow below, one for each item.
        PopupScript menus({QStringLiteral("mnuJobSource"), QStringLiteral("mnuJobDestination"),
                           QStringLiteral("mnuJobNow"), QStringLiteral("mnuJobEdit")});
        for (int click = 0; click < 4; ++click) {
            RightClick(list);
        }

        // The source folder is always opened. The destination is added only when the case expects
        // a local folder.
        std::vector<QUrl> expected = {
            QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(source)))};
        if (!c.Opened.empty()) {
            expected.push_back(
                QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(c.Opened))));
        }
        EXPECT_EQ(opened_, expected);
        // Every opened URL must be a file URL. The ftp destination must never reach the opener.
        for (const QUrl& url : opened_) {
            EXPECT_EQ(url.scheme(), QStringLiteral("file"));
        }
        EXPECT_EQ(runs.count(), 1);
        // The edit item stays disabled until the job editor exists.
        EXPECT_EQ(edits.count(), 0);
        // No message is shown, so neither folder open nor the run request asked anything.
        EXPECT_TRUE(messages_.ShownMessages().empty());
        // `opened_` is shared by all cases and is cleared so the next case compares only its own
        // URLs.
        opened_.clear();
    }
}

TEST_F(JobListTest, ViewsShowTheSameRowsAndSelection) {
    WriteJobs({{"文件", "/home/me/文件"}, {"相片", "/home/me/相片"}});
    Start();
    QTreeWidget* list = List("lstJob");
    // The view switcher and the icon list are found by object name, alongside the detail tree.
    auto* views = Find<ListViews>(QStringLiteral("lstJobViews"));
    auto* icons = Find<QListView>(QStringLiteral("lstJobIcons"));
    ClickRow(list, 1);

    // The first menu picks small icons. The second, shown from the icon view, turns grid lines on.
    PopupScript menus({QStringLiteral("mnuJobView_1"), QStringLiteral("mnuJobGrid")});
    RightClick(list);
    EXPECT_EQ(views->View(), app::ListView::SmallIcons);
    EXPECT_TRUE(icons->isVisible());
    // Small icons are a left-to-right list of 24×24 icons in the icon list.
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    EXPECT_EQ(icons->flow(), QListView::LeftToRight);
    EXPECT_EQ(icons->iconSize(), QSize(24, 24));
    // The icon view shows the same two rows and keeps row 1 selected after the switch.
    EXPECT_EQ(icons->model()->rowCount(), 2);
    EXPECT_EQ(icons->selectionModel()->selectedIndexes().value(0).row(), 1);

    // The icon view takes the right click with the same rules.
    RightClick(icons);
    // Two menus were shown, one from the tree and one from the icon view, each with the same
    // items.
    ASSERT_EQ(menus.Menus().size(), 2u);
    EXPECT_EQ(menus.Menus()[1].Find(QStringLiteral("mnuJobNow"))->caption,
              QStringLiteral("執行「相片」備份工作"));
    // The second menu marks small icons as the current view. The grid item taken from it sets grid
    // lines.
    EXPECT_TRUE(menus.Menus()[1].Find(QStringLiteral("mnuJobView_1"))->checked);
    EXPECT_TRUE(views->GridLines());
}

}  // namespace
}  // namespace tessivar::ui

// The preview of a job: the dialog's rules without widgets, and the dialog the job menu
// opens, its preview on a thread of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/runs/preview_rules.h"
#include "app/runs/preview_worker.h"
#include "jobs/job_file.h"
#include "platform/cp950.h"
#include "popup_script.h"
#include "ui/frm_preview.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using app::PreviewRules;

// Builds an ItemReport for the rules; Folder comes from a trailing slash on the source, so
// "/s/locked/" is a folder, while a trash item with an empty source is not, the empty check
// keeping back() off an empty string.
ItemReport Item(ItemOutcome outcome, std::string source, std::string destination,
                CopyReason reason = CopyReason::None, std::int64_t bytes = 0) {
    ItemReport item;
    item.Outcome = outcome;
    item.SourcePath = std::move(source);
    item.DestinationPath = std::move(destination);
    item.Reason = reason;
    item.Bytes = bytes;
    item.Folder = !item.SourcePath.empty() && item.SourcePath.back() == '/';
    return item;
}

TEST(PreviewRulesTest, TheRowsTheStatusAndTheTotalsFollowThePreview) {
    PreviewRules rules(QStringLiteral("文件"));
    EXPECT_EQ(rules.Title(), QStringLiteral("預覽備份「文件」"));
    // Before Finish the rules are running and have no rows or totals, so the dialog can show them
    // while the worker has not answered.
    EXPECT_TRUE(rules.Running());
    EXPECT_EQ(rules.StatusText(), QStringLiteral("正在預覽..."));
    EXPECT_TRUE(rules.Rows().empty());
    EXPECT_TRUE(rules.Totals().empty());

    PreviewResult result;
    result.Ran = true;
    result.BackupFolder = "/b/文件";
    result.Stats.SourceFiles = 3;
    result.Stats.FilesCopied = 2;
    result.Stats.FilesUnchanged = 1;
    result.Stats.FilesFailed = 1;
    result.Stats.FilesRecycled = 1;
    result.Stats.BytesCopied = 1536;
    // Six items give five rows: the Unchanged one gets no row, the others keep their order. The
    // trash item has no source, so its row shows the destination path.
    rules.Finish({Item(ItemOutcome::WouldCopy, "/s/a", "/b/文件/a", CopyReason::New, 512),
                  Item(ItemOutcome::Unchanged, "/s/same", "/b/文件/same"),
                  Item(ItemOutcome::WouldCopy, "/s/b", "/b/文件/b", CopyReason::SizeDiffers, 1024),
                  Item(ItemOutcome::WouldTrash, "", "/b/文件/old"),
                  Item(ItemOutcome::FolderUnreadable, "/s/locked/", ""),
                  Item(ItemOutcome::WouldCopy, "/s/caf\xE9", "/b/文件/caf\xE9", CopyReason::New)},
                 result);
    EXPECT_FALSE(rules.Running());
    // The 2 matches Stats.FilesCopied and not the three WouldCopy items, so the counts follow the
    // result's stats; the 1 deleted is FilesRecycled and the 1 that could not be handled is
    // FilesFailed.
    EXPECT_EQ(rules.StatusText(),
              QStringLiteral("預覽完成：需要備份 2 個檔案，同步刪除 1 個項目，1 個項目無法處理"));
    struct Expected {
        const char* Action;
        const char* Item;
        bool Failure;
    };
    // The action follows the reason (New and SizeDiffers differ). Only the unreadable folder is a
    // failure. The name holding byte E9, which is no UTF-8, shows as the escape \x{E9} rather than
    // being dropped.
    const Expected rows[] = {{"新檔案", "/s/a", false},
                             {"大小不同", "/s/b", false},
                             {"移到資源回收筒", "/b/文件/old", false},
                             {"無法讀取資料夾", "/s/locked/", true},
                             {"新檔案", "/s/caf\\x{E9}", false}};
    ASSERT_EQ(rules.Rows().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rules.Rows()[i].Action, QString::fromUtf8(rows[i].Action));
        EXPECT_EQ(rules.Rows()[i].Item, QString::fromUtf8(rows[i].Item));
        EXPECT_EQ(rules.Rows()[i].Failure, rows[i].Failure);
    }
    // Totals are looked up by label, so their order is not checked; the labels carry full-width
    // spaces and must match exactly.
    std::map<QString, QString> totals;
    for (const PreviewRules::Total& total : rules.Totals()) {
        totals[total.Label] = total.Value;
    }
    EXPECT_EQ(totals[QStringLiteral("目標存放資料夾　　：")], QStringLiteral("/b/文件"));
    EXPECT_EQ(totals[QStringLiteral("需要備份檔案總計　：")], QStringLiteral("2"));
    EXPECT_EQ(totals[QStringLiteral("備份已存在檔案總計：")], QStringLiteral("1"));
    EXPECT_EQ(totals[QStringLiteral("資源回收筒檔案總計：")], QStringLiteral("1"));
    // 1536 bytes give 1536 / 1024 = 1.50 KB, the byte count grouped with a comma.
    EXPECT_EQ(totals[QStringLiteral("需要備份容量總計　：")],
              QStringLiteral("1,536 bytes (1.50 KB)"));

    // Finish can be called again; a stopped result says the list is incomplete, whatever items it
    // gets.
    result.Stopped = true;
    rules.Finish({}, result);
    EXPECT_EQ(rules.StatusText(), QStringLiteral("預覽已停止，清單並不完整"));
}

class PreviewWindowTest : public WindowFixture {
protected:
    std::string Path(const char* relative) const { return Folder() + "/" + relative; }

    // Writes the job file the window reads at Start: one CP950 line with a CRLF end, in the
    // fixture's application folder.
    void WriteJob(const std::string& source, const std::string& destination) {
        JobRecord job;
        job.Name = "文件";
        job.Source.Path = source;
        job.Destination.Path = destination;
        job.Filter = "*.*";
        job.CompareFlags = kCompareTime;
        job.SubFolders = true;
        job.IntervalDays = 1;
        // The next run lies a day after the fixture clock's start of 2024/3/6 10:00.
        job.NextRun = *DateTime::FromCivil(2024, 3, 7, 9, 0, 0);
        std::ofstream(Path("Backup.rtm"), std::ios::binary)
            << *EncodeCp950(FormatJobLine(job) + "\r\n");
    }

    // A job backing up src/ into out/.
    JobRecord SourceToOut() const {
        // Only what a preview needs; the dialog gets it directly, with no job file and no window.
        JobRecord job;
        job.Name = "文件";
        job.Source.Path = Path("src/");
        job.Destination.Path = Path("out/");
        job.Filter = "*.*";
        return job;
    }

    // Lets the window's thread take the preview's end.
    static void WaitUntilShown(FrmPreview* dialog) {
        // Waits only while running: once the window's thread has taken the end, the signal has
        // already gone before the spy exists, and the wait would run out. Twenty seconds is the
        // limit.
        if (dialog->Rules().Running()) {
            QSignalSpy shown(dialog, &FrmPreview::previewShown);
            ASSERT_TRUE(shown.wait(20000));
        }
    }
};

TEST_F(PreviewWindowTest, TheJobMenuOpensThePreviewOfTheSelectedJob) {
    std::filesystem::create_directories(Path("src/sub"));
    std::ofstream(Path("src/a.txt")) << "a";
    std::ofstream(Path("src/sub/b.txt")) << "bb";
    // The destination holds a placeholder; the test later checks that nothing named out was made.
    WriteJob(Path("src/"), Path("out/<yyyy>/"));
    Start();
    QTreeWidget* list = List("lstJob");
    ClickRow(list, 0);
    // The script picks mnuJobPreview in the menu that the right click opens, once that menu's
    // event loop runs.
    PopupScript menus({QStringLiteral("mnuJobPreview")});
    RightClick(list);

    // A QPointer, so that the dialog's deletion after Close shows as null.
    QPointer<FrmPreview> dialog = window_->findChild<FrmPreview*>(QStringLiteral("frmPreview"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("預覽備份「文件」"));
    WaitUntilShown(dialog);

    QTreeWidget* rows = dialog->findChild<QTreeWidget*>(QStringLiteral("lstPreview"));
    ASSERT_NE(rows, nullptr);
    // SubFolders is on, so both a.txt and sub/b.txt are new files and make the only two rows.
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("新檔案"));
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QString::fromStdString(Path("src/a.txt")));
    EXPECT_EQ(rows->topLevelItem(1)->text(1), QString::fromStdString(Path("src/sub/b.txt")));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblPreviewStatus"))->text(),
              QStringLiteral("預覽完成：需要備份 2 個檔案，同步刪除 0 個項目，0 個項目無法處理"));
    QTreeWidget* totals = dialog->findChild<QTreeWidget*>(QStringLiteral("lstPreviewTotals"));
    ASSERT_NE(totals, nullptr);
    const QList<QTreeWidgetItem*> bytes =
        totals->findItems(QStringLiteral("需要備份容量總計　："), Qt::MatchExactly, 0);
    ASSERT_EQ(bytes.size(), 1);
    // 1 + 2 bytes = 3; below a kilobyte the bracket repeats the bytes.
    EXPECT_EQ(bytes[0]->text(1), QStringLiteral("3 bytes (3 bytes)"));
    // Every total shows without scrolling.
    QCoreApplication::processEvents();
    EXPECT_EQ(totals->verticalScrollBar()->maximum(), 0);
    // The preview made nothing, not even the destination.
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
    // Each control named here must carry an accessible name.
    for (const char* name :
         {"lblPreviewStatus", "lstPreview", "lstPreviewTotals", "btnPreviewClose"}) {
        auto* control = dialog->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << name;
    }

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnPreviewClose")),
                      Qt::LeftButton);
    // Runs the pending deferred deletes, so a dialog deleted later after closing is gone before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// A first backup of a large tree would list every file: the dialog keeps and shows a
// bounded number of rows, and says how many more there are.
TEST_F(PreviewWindowTest, ALongPreviewListsItsFirstRowsAndCountsTheRest) {
    std::filesystem::create_directories(Path("src"));
    // Three files more than the row limit, all empty and all new.
    const std::size_t files = app::kPreviewRowLimit + 3;
    for (std::size_t i = 0; i < files; ++i) {
        std::ofstream(Path("src/") + std::to_string(i));
    }
    FrmPreview dialog(SourceToOut(), clock_);
    dialog.Start();
    WaitUntilShown(&dialog);
    // The worker keeps only kPreviewRowLimit items, and the rules add one row counting the 3 left
    // out. The stats still count every file, so the totals are not cut short.
    EXPECT_EQ(dialog.Worker().Items().size(), app::kPreviewRowLimit);
    const std::vector<PreviewRules::Row>& rows = dialog.Rules().Rows();
    ASSERT_EQ(rows.size(), app::kPreviewRowLimit + 1);
    EXPECT_EQ(rows.back().Item,
              QStringLiteral("另有 3 個項目未列出；quillmere-cli run --dry-run 會列出全部"));
    EXPECT_EQ(dialog.Worker().Result().Stats.FilesCopied, static_cast<int>(files));
}

TEST_F(PreviewWindowTest, ClosingTheDialogStopsThePreview) {
    std::filesystem::create_directories(Path("src"));
    FrmPreview dialog(SourceToOut(), clock_);
    // Start returns before the worker reports, and results reach the dialog only through this
    // thread's event loop, which has not run yet.
    dialog.Start();
    // Nothing of the worker reaches the dialog before the window's thread takes it.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblPreviewStatus"))->text(),
              QStringLiteral("正在預覽..."));
    // Closing the dialog asks the worker to stop.
    dialog.reject();
    EXPECT_TRUE(dialog.Worker().StopRequested());
}

}  // namespace
}  // namespace tessivar::ui

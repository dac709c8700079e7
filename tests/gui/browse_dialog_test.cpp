// The backup browser's dialog: its controls bound to the rules, the disk read off the
// window's thread, the restores handed to the window, which runs them on its worker.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "access_keys.h"
#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "engine/summary.h"
#include "engine/version_record.h"
#include "log/log_index.h"
#include "platform/date_text.h"
#include "popup_script.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_file_dialog_service.h"
#include "support/scripted_message_service.h"
#include "support/temp_folder.h"
#include "support/tree.h"
#include "ui/frm_browse.h"
#include "ui/frm_main.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using testing::SetModified;
using testing::TempFolder;
using testing::WriteTree;

// Every day used here (1 to 4) is a valid date in the month, which is why the optional from
// FromCivil is dereferenced without a check.
DateTime Day(int day) {
    return *DateTime::FromCivil(2026, 12, day, 9, 30, 0);
}

// The result is file times that step by 86400 seconds a day, so Seconds(3) is two days after
// Seconds(1); only these differences matter to the tests.
time_t Seconds(int day) {
    return static_cast<time_t>(1796000000 + day * 86400);
}

// Hidden rows are skipped, so the list matches what the user sees; the only-missing filter hides
// rows rather than removing them.
std::vector<QString> Column(const QTreeWidget* list, int column = 0,
                            const QTreeWidgetItem* parent = nullptr) {
    std::vector<QString> cells;
    const QTreeWidgetItem* root = parent != nullptr ? parent : list->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        if (!root->child(i)->isHidden()) {
            cells.push_back(root->child(i)->text(column));
        }
    }
    return cells;
}

// Unlike Column, this search also finds hidden rows; it returns null when no direct child has that
// name.
QTreeWidgetItem* Row(const QTreeWidget* list, const QString& name,
                     const QTreeWidgetItem* parent = nullptr) {
    const QTreeWidgetItem* root = parent != nullptr ? parent : list->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == name) {
            return root->child(i);
        }
    }
    return nullptr;
}

// Three backups of a job, newest first: report.txt changed once between the first two
// and stayed the same (size and time) in the two older ones; gone.txt is no longer in
// the source.
class BrowseDialogTest : public ::testing::Test {
protected:
    // Builds backups for days 3, 2 and 1 in that order. report.txt holds "third" (5 bytes, time
    // Seconds(3)) in the newest and "second" (6 bytes, Seconds(1)) in both older ones, so those
    // two count as one version.
    BrowseDialogTest() {
        job.Name = "文件";
        job.Id = 7;
        job.Source.Path = root + "src/";
        for (const int day : {3, 2, 1}) {
            const std::string name = "2026-12-0" + std::to_string(day);
            backups.push_back(JobBackup{root + "out/" + name + "/src", name, Day(day)});
            const bool newest = day == 3;
            WriteTree(backups.back().Folder, {{"report.txt", newest ? "third" : "second"},
                                              {"gone.txt", "g"},
                                              {"sub/inner.txt", "i"}});
            SetModified(backups.back().Folder + "/report.txt", Seconds(newest ? 3 : 1));
        }
        // The source has a changed report.txt and the same sub/inner.txt, and no gone.txt.
        WriteTree(job.Source.Path, {{"report.txt", "current!"}, {"sub/inner.txt", "i"}});
    }

    // Wires the dialog to the fakes; the restore service only records each request and reports
    // success. Open returns once the root folder has been read.
    std::unique_ptr<FrmBrowse> Open() {
        BrowseServices services;
        services.clock = &clock;
        services.messages = &messages;
        services.fileDialogs = &fileDialogs;
        services.restore = [this](const JobRecord& chosen, const ItemRestoreRequest& request) {
            EXPECT_EQ(chosen.Id, job.Id);
            restores.push_back(request);
            return true;
        };
        auto dialog = std::make_unique<FrmBrowse>(job, backups, std::move(services));
        // The spy is made before show() so that a folderShown emitted during or right after show
        // is not missed.
        QSignalSpy rootShown(dialog.get(), &FrmBrowse::folderShown);
        dialog->show();
        EXPECT_TRUE(rootShown.wait(5000));
        return dialog;
    }

    template <typename T>
    static T* Control(const FrmBrowse& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Selects the row as a click would, and waits for the item's versions.
    static void SelectAndWait(FrmBrowse& dialog, QTreeWidget* list, QTreeWidgetItem* row) {
        ASSERT_NE(row, nullptr);
        QSignalSpy versions(&dialog, &FrmBrowse::versionsShown);
        list->setCurrentItem(row);
        ASSERT_TRUE(versions.wait(5000));
    }

    TempFolder temp;
    std::string root = temp.Path() + "/";
    // The clock stands at day 4, after every backup.
    ManualClock clock{Day(4)};
    JobRecord job;
    std::vector<JobBackup> backups;
    app::ScriptedMessageService messages;
    app::ScriptedFileDialogService fileDialogs;
    // Holds each request passed to services.restore, in click order.
    std::vector<ItemRestoreRequest> restores;
};

TEST_F(BrowseDialogTest, BackupsTreeAndVersionsFollowTheSelection) {
    auto dialog = Open();
    auto* backupList = Control<QTreeWidget>(*dialog, "lstBackups");
    auto* tree = Control<QTreeWidget>(*dialog, "tvwBackup");
    auto* versions = Control<QTreeWidget>(*dialog, "lstVersions");
    // Column 1 of the backup list holds the names newest first, and the newest row starts
    // selected.
    EXPECT_EQ(Column(backupList, 1),
              (std::vector<QString>{"2026-12-03", "2026-12-02", "2026-12-01"}));
    EXPECT_EQ(backupList->currentItem(), backupList->topLevelItem(0));
    // The folder comes before the files, which follow in name order.
    EXPECT_EQ(Column(tree), (std::vector<QString>{"sub", "gone.txt", "report.txt"}));
    // Nothing selected: nothing to restore.
    for (const char* name : {"btnRestoreInPlace", "btnRestoreBeside", "btnRestoreInto"}) {
        EXPECT_FALSE(Control<QPushButton>(*dialog, name)->isEnabled()) << name;
    }

    // A folder is read when it is opened.
    QTreeWidgetItem* sub = Row(tree, "sub");
    ASSERT_NE(sub, nullptr);
    // Folders start empty: their entries are read only when they are expanded.
    EXPECT_EQ(sub->childCount(), 0);
    QSignalSpy shown(dialog.get(), &FrmBrowse::folderShown);
    sub->setExpanded(true);
    ASSERT_TRUE(shown.wait(5000));
    // The signal's first argument is the folder's path relative to the backup root.
    EXPECT_EQ(shown.takeFirst().at(0).toString(), "sub");
    EXPECT_EQ(Column(tree, 0, sub), (std::vector<QString>{"inner.txt"}));

    // The file's versions: the two older backups hold the same one, shown once with its range.
    SelectAndWait(*dialog, tree, Row(tree, "report.txt"));
    // There are two rows, not three: the day 1 and day 2 copies share size and time, so they merge
    // into one row that shows the range of dates.
    ASSERT_EQ(versions->topLevelItemCount(), 2);
    EXPECT_EQ(versions->topLevelItem(0)->text(0), QString::fromStdString(GeneralDateText(Day(3))));
    EXPECT_EQ(versions->topLevelItem(1)->text(0),
              QString::fromStdString(GeneralDateText(Day(1)) + " – " + GeneralDateText(Day(2))));
    // 6 bytes is the length of "second", the older content.
    EXPECT_EQ(versions->topLevelItem(1)->text(1), QStringLiteral("6 bytes"));
    for (const char* name : {"btnRestoreInPlace", "btnRestoreBeside", "btnRestoreInto"}) {
        EXPECT_TRUE(Control<QPushButton>(*dialog, name)->isEnabled()) << name;
    }

    // Another backup: its own tree, from its root, and no item selected.
    QSignalSpy otherRoot(dialog.get(), &FrmBrowse::folderShown);
    // Row 2 is the oldest backup; choosing it reloads the tree from that backup's root.
    backupList->setCurrentItem(backupList->topLevelItem(2));
    ASSERT_TRUE(otherRoot.wait(5000));
    EXPECT_EQ(Column(tree), (std::vector<QString>{"sub", "gone.txt", "report.txt"}));
    EXPECT_EQ(Row(tree, "sub")->childCount(), 0);
    EXPECT_EQ(versions->topLevelItemCount(), 0);
    EXPECT_FALSE(Control<QPushButton>(*dialog, "btnRestoreBeside")->isEnabled());
}

// A backup's status and size come from its version record; one without a record says
// nothing of them.
TEST_F(BrowseDialogTest, TheBackupsListShowsWhatTheirRecordsSay) {
    struct Case {
        std::optional<VersionStatus> Status;  // none: no record
        const char* Shown;
    };
    // The fourth case has no record and expects empty status text.
    const Case cases[] = {{VersionStatus::Complete, "完整"},
                          {VersionStatus::Failed, "有失敗"},
                          {VersionStatus::Incomplete, "未完成"},
                          {std::nullopt, ""}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Four cases over three backups: the last case reuses backup 0, and the remove below
        // clears the record the first case wrote there.
        const JobBackup& backup = backups[i % backups.size()];
        // Clears any record left by an earlier case, so the no-record case really has none.
        std::filesystem::remove(VersionRecordPath(backup.Folder));
        if (cases[i].Status) {
            VersionRecord record;
            record.Status = *cases[i].Status;
            record.BytesCopied = 1024;
            record.BytesShared = 2048;
            ASSERT_EQ(WriteVersionRecord(backup.Folder, record), 0);
        }
        // No services are needed here, because only the backup facts are read.
        auto dialog = std::make_unique<FrmBrowse>(job, backups, BrowseServices{});
        QSignalSpy facts(dialog.get(), &FrmBrowse::backupFactsShown);
        ASSERT_TRUE(facts.wait(5000));
        const QTreeWidgetItem* row = Control<QTreeWidget>(*dialog, "lstBackups")
                                         ->topLevelItem(static_cast<int>(i % backups.size()));
        EXPECT_EQ(row->text(2), QString::fromUtf8(cases[i].Shown));
        // The size shown is BytesCopied plus BytesShared: 1024 + 2048 = 3072, in scaled form.
        EXPECT_EQ(row->text(3), cases[i].Status
                                    ? QString::fromStdString(SizeText(3072, SizeTextMode::Scaled))
                                    : QString());
    }
}

TEST_F(BrowseDialogTest, OnlyMissingHidesTheFilesTheSourceStillHolds) {
    auto dialog = Open();
    auto* tree = Control<QTreeWidget>(*dialog, "tvwBackup");
    QSignalSpy shown(dialog.get(), &FrmBrowse::folderShown);
    Row(tree, "sub")->setExpanded(true);
    ASSERT_TRUE(shown.wait(5000));
    auto* onlyMissing = Control<QCheckBox>(*dialog, "chkOnlyMissing");
    // Without any wait, the check hides report.txt and sub/inner.txt because the source still has
    // them. gone.txt stays, and so does the sub folder, even with no visible children.
    onlyMissing->setChecked(true);
    EXPECT_EQ(Column(tree), (std::vector<QString>{"sub", "gone.txt"}));
    EXPECT_TRUE(Column(tree, 0, Row(tree, "sub")).empty());
    onlyMissing->setChecked(false);
    EXPECT_EQ(Column(tree), (std::vector<QString>{"sub", "gone.txt", "report.txt"}));
}

TEST_F(BrowseDialogTest, SearchFindsTheNameInTheSelectedBackupOrInAll) {
    auto dialog = Open();
    auto* text = Control<QLineEdit>(*dialog, "txtSearch");
    auto* search = Control<QPushButton>(*dialog, "btnSearch");
    auto* found = Control<QTreeWidget>(*dialog, "lstFound");
    // The search button stays disabled while the text is empty.
    EXPECT_FALSE(search->isEnabled()) << "nothing to look for";
    // Uppercase "INNER" must find inner.txt, so the search ignores case.
    text->setText(QStringLiteral("INNER"));
    EXPECT_TRUE(search->isEnabled());
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        Control<QCheckBox>(*dialog, "chkSearchAll")->setChecked(all);
        QSignalSpy searched(dialog.get(), &FrmBrowse::searchShown);
        QTest::mouseClick(search, Qt::LeftButton);
        ASSERT_TRUE(searched.wait(5000));
        // Column 1 holds the relative path: one hit in the selected backup, and three when every
        // backup is searched.
        EXPECT_EQ(Column(found, 1), std::vector<QString>(all ? 3 : 1, "sub/inner.txt"));
    }
    // A found item is the one the restores take, from the backup it was found in.
    SelectAndWait(*dialog, found, found->topLevelItem(2));
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreBeside"), Qt::LeftButton);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0].Item, "sub/inner.txt");
    EXPECT_EQ(restores[0].Backup.Name, "2026-12-01");
}

TEST_F(BrowseDialogTest, EachRestoreAsksWhatItNeedsAndHandsTheChoiceOver) {
    auto dialog = Open();
    auto* tree = Control<QTreeWidget>(*dialog, "tvwBackup");
    auto* versions = Control<QTreeWidget>(*dialog, "lstVersions");
    SelectAndWait(*dialog, tree, Row(tree, "report.txt"));
    // The older version is restored from the newest backup that holds it.
    versions->setCurrentItem(versions->topLevelItem(1));
    EXPECT_TRUE(Control<QLabel>(*dialog, "lblItem")
                    ->text()
                    .contains(QString::fromStdString(GeneralDateText(Day(2)))));

    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreBeside"), Qt::LeftButton);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0].Target, ItemTarget::Beside);
    EXPECT_EQ(restores[0].Item, "report.txt");
    EXPECT_EQ(restores[0].Backup.Name, "2026-12-02");
    EXPECT_TRUE(messages.ShownMessages().empty()) << "beside, nothing is replaced";

    // To its place: asked first, naming the backup's time and the current file's; No keeps
    // everything as it is.
    SetModified(job.Source.Path + "report.txt", Seconds(5));
    // The queued No answers the confirmation, so the restore count must stay at 1.
    messages.QueueAnswer(false);
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreInPlace"), Qt::LeftButton);
    ASSERT_EQ(messages.ShownMessages().size(), 1u);
    const QString question = messages.ShownMessages()[0].text;
    EXPECT_TRUE(messages.ShownMessages()[0].noByDefault);
    EXPECT_TRUE(question.contains(QString::fromStdString(GeneralDateText(Day(2)))))
        << question.toStdString();
    EXPECT_TRUE(
        question.contains(QString::fromStdString(GeneralDateText(LocalTimeFromUnix(Seconds(5))))))
        << question.toStdString();
    EXPECT_EQ(restores.size(), 1u);
    messages.QueueAnswer(true);
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreInPlace"), Qt::LeftButton);
    ASSERT_EQ(restores.size(), 2u);
    EXPECT_EQ(restores[1].Target, ItemTarget::InPlace);

    // Into a folder the user picks (a cancelled choice restores nothing).
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreInto"), Qt::LeftButton);
    EXPECT_EQ(restores.size(), 2u);
    ASSERT_EQ(fileDialogs.Requests().size(), 1u);
    // The request asks for a folder, not a file.
    EXPECT_TRUE(fileDialogs.Requests()[0].Folder);
    fileDialogs.QueueAnswer(QString::fromStdString(root + "picked 資料夾"));
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreInto"), Qt::LeftButton);
    ASSERT_EQ(restores.size(), 3u);
    EXPECT_EQ(restores[2].Target, ItemTarget::IntoFolder);
    EXPECT_EQ(restores[2].Folder, root + "picked 資料夾");
}

// A folder's restore to its place shows what it will copy before it asks.
TEST_F(BrowseDialogTest, AFolderRestoreShowsItsPreviewInTheQuestion) {
    // extra.txt exists only in the newest backup's sub folder, while inner.txt matches the source.
    WriteTree(backups[0].Folder, {{"sub/extra.txt", "e"}});
    auto dialog = Open();
    auto* tree = Control<QTreeWidget>(*dialog, "tvwBackup");
    SelectAndWait(*dialog, tree, Row(tree, "sub"));
    messages.QueueAnswer(false);
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnRestoreInPlace"), Qt::LeftButton);
    ASSERT_EQ(messages.ShownMessages().size(), 1u);
    const QString question = messages.ShownMessages()[0].text;
    EXPECT_TRUE(question.contains(QStringLiteral("extra.txt"))) << question.toStdString();
    // The preview lists only what would change, so the unchanged inner.txt is left out.
    EXPECT_FALSE(question.contains(QStringLiteral("inner.txt")))
        << "the same in both, nothing to do: " << question.toStdString();
    // The answer was No, so nothing was handed over.
    EXPECT_TRUE(restores.empty());
}

// A folder of many entries reaches the tree in pieces, with the window's events handled
// between them, never in one long step.
TEST_F(BrowseDialogTest, ALargeFolderIsShownInPieces) {
    testing::Tree many;
    // 10000 empty files in one folder, too many to insert in a single step.
    for (int i = 0; i < 10000; ++i) {
        many["big/f" + std::to_string(i)] = "";
    }
    WriteTree(backups[0].Folder, many);
    auto dialog = Open();
    auto* tree = Control<QTreeWidget>(*dialog, "tvwBackup");
    QTreeWidgetItem* big = Row(tree, "big");
    ASSERT_NE(big, nullptr);
    int largest = 0;
    // Records the largest block of rows inserted at once; a block smaller than 10000 shows the
    // entries arrived in pieces.
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         largest = std::max(largest, last - first + 1);
                     });
    QSignalSpy shown(dialog.get(), &FrmBrowse::folderShown);
    big->setExpanded(true);
    // The wait is longer here because of the ten thousand entries.
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_EQ(big->childCount(), 10000);
    EXPECT_LT(largest, 10000);
}

TEST_F(BrowseDialogTest, EveryControlIsNamedAndReachedByItsOwnKey) {
    auto dialog = Open();
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        // Unnamed widgets and Qt's own internal qt_ children are not the dialog's controls.
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) {
            continue;
        }
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    for (const char* name : {"lstBackups", "tvwBackup", "txtSearch", "chkSearchAll", "btnSearch",
                             "lstFound", "chkOnlyMissing", "lstVersions", "btnRestoreInPlace",
                             "btnRestoreBeside", "btnRestoreInto", "btnBrowseClose"}) {
        EXPECT_NE(dialog->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    // Every shown button, box and labelled field needs a key of its own.
    ExpectOwnAccessKeys(dialog.get());
}

// The window opens the browser from the job menu and for a path the file manager names;
// a restore chosen there runs on the window's worker and is logged like any restore.
class BrowseFromWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        // There is one job, "a", whose only backup holds file.txt under out/src-a.
        WriteSampleJobs(Folder(), {SampleJob(Folder(), "a", *DateTime::FromCivil(2024, 3, 7, 9))});
        WriteTree(Folder() + "/out/src-a", {{"file.txt", "backed up"}});
    }
    std::string Source() const { return Folder() + "/src-a/"; }

    // The browser the window has open, once its root is shown.
    FrmBrowse* Browser(int which = 0) {
        FrmBrowse* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto dialogs = window_->findChildren<FrmBrowse*>();
                dialog = dialogs.size() > which ? dialogs[which] : nullptr;
                return dialog != nullptr &&
                       Row(dialog->findChild<QTreeWidget*>("tvwBackup"), "file.txt") != nullptr;
            },
            5000));
        return dialog;
    }
};

TEST_F(BrowseFromWindowTest, TheJobMenuOpensTheBrowserAndARestoreRunsOnTheWorker) {
    FrmMain& window = Start();
    QTreeWidget* jobs = List("lstJob");
    ClickRow(jobs, 0);
    // The script picks the browse entry when the job's context menu pops up.
    PopupScript menus({QStringLiteral("mnuJobBrowse")});
    RightClick(jobs, jobs->visualItemRect(jobs->topLevelItem(0)).center());
    FrmBrowse* dialog = Browser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* tree = dialog->findChild<QTreeWidget*>("tvwBackup");
    QSignalSpy versions(dialog, &FrmBrowse::versionsShown);
    tree->setCurrentItem(Row(tree, "file.txt"));
    ASSERT_TRUE(versions.wait(5000));

    QSignalSpy ended(&window.Runs(), &app::RunController::RunFinished);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnRestoreBeside"), Qt::LeftButton);
    // The run is still going right after the click, so the click queued the restore instead of
    // running it on the window's thread.
    EXPECT_TRUE(window.Runs().Running()) << "the restore runs on the worker";
    ASSERT_TRUE(ended.wait(10000));

    std::vector<std::string> restored;
    // The source should now hold the untouched file.txt and a copy beside it whose name starts
    // with "file (還原 ".
    for (const auto& entry : std::filesystem::directory_iterator(Source())) {
        restored.push_back(entry.path().filename().string());
    }
    std::sort(restored.begin(), restored.end());
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[1], "file.txt");
    // rfind from position 0 matches only at the start, making this a prefix check.
    EXPECT_EQ(restored[0].rfind("file (還原 ", 0), 0u) << restored[0];
    std::ifstream copy(Source() + restored[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "backed up");
    std::ifstream current(Source() + "file.txt");
    // Restoring beside the file leaves the current file's content as it was.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(current), {}), "a");
    // Its row is in the log list and already in the index on disk.
    EXPECT_EQ(window.LogRowCount(), 1);
    LogList index;
    LoadLog(index, Folder());
    ASSERT_EQ(index.Rows.size(), 1u);
    EXPECT_EQ(index.Rows[0].JobName, "a");
}

TEST_F(BrowseFromWindowTest, APathOpensItsVersionsOrIsSaidToBeInNoJob) {
    FrmMain& window = Start();
    // A path outside every job's source gets a message and no browser.
    window.OpenVersions(Folder() + "/elsewhere/file.txt");
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_TRUE(messages_.ShownMessages()[0].text.contains(QStringLiteral("不在任何備份工作")));
    EXPECT_TRUE(window.findChildren<FrmBrowse*>().isEmpty());

    window.OpenVersions(Source() + "file.txt");
    FrmBrowse* dialog = Browser();
    ASSERT_NE(dialog, nullptr);
    auto* versions = dialog->findChild<QTreeWidget*>("lstVersions");
    // The job has one backup, so the file has exactly one version.
    ASSERT_TRUE(QTest::qWaitFor([&] { return versions->topLevelItemCount() == 1; }, 5000));
    EXPECT_TRUE(dialog->findChild<QLabel*>("lblItem")->text().contains("file.txt"));
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnRestoreBeside")->isEnabled());
}

}  // namespace
}  // namespace tessivar::ui

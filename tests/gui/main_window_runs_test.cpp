// The main window running jobs on its worker thread: the toolbar's lock, the stop command,
// the scheduler's tick, what a run leaves in the job list, the log list, the job file and
// the log index, and the exit.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "app/runs/run_notice.h"
#include "app/runs/scheduler_rules.h"
#include "app/services/app_services.h"
#include "engine/disk_wait.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "log/log_index.h"
#include "platform/date_text.h"
#include "platform/fault_plan.h"
#include "popup_script.h"
#include "prompt_script.h"
#include "support/deadline.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_file_dialog_service.h"
#include "support/scripted_message_service.h"
#include "support/tree.h"
#include "ui/frm_log_view.h"
#include "ui/frm_main.h"
#include "ui/program_glyphs.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using namespace std::chrono_literals;

DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, second);
}

// Keeps the notices the window asks for, and activates one as the user would.
struct RecordingNotifier final : app::Notifier {
    void Show(const app::RunNotice& notice) override { shown.push_back(notice); }
    void Click(std::size_t index) const { Activate(shown.at(index).LogFile); }
    std::vector<app::RunNotice> shown;
};

class MainWindowRunsTest : public WindowFixture {
protected:
    JobRecord Job(const std::string& name, DateTime nextRun) {
        return SampleJob(Folder(), name, nextRun);
    }
    void WriteJobs(const std::vector<JobRecord>& jobs) { WriteSampleJobs(Folder(), jobs); }
    std::string Backup(const std::string& name) const { return Folder() + "/out/src-" + name; }

    void Arrange(app::AppServices& services) override {
        services.notifier = &notifier_;
        services.trayAvailable = [this] { return trayAvailable_; };
        services.quit = [this] {
            ++quits_;
            if (onQuit_) {
                onQuit_();
            }
        };
    }
    void BeforeStartUp(FrmMain& window) override {
        window.Runs().SetTestHooks(&faults_, [this] {
            // A source that would not open: hold the run here until the test stops it.
            waiting_ = true;
            testing::WaitUntil([this] { return window_->Runs().StopRequested(); });
            return false;
        });
    }

    QToolButton* Button(int number) const {
        return window_->findChild<QToolButton*>(QStringLiteral("btnTool%1").arg(number));
    }
    void Click(int number) { QTest::mouseClick(Button(number), Qt::LeftButton); }
    void SelectJob(int row) { List("lstJob")->topLevelItem(row)->setSelected(true); }
    // The right click's menu request on a row of a list.
    void RightClickRow(const char* list, int row) {
        QTreeWidget* view = List(list);
        RightClick(view, view->visualItemRect(view->topLevelItem(row)).center());
    }
    // A double click on a row of the job list as the system delivers it.
    void DoubleClickRow(int row) { WindowFixture::DoubleClickRow(List("lstJob"), row); }

    // Lets the window's thread handle what the worker sent until the run has ended.
    void WaitForTheRunToEnd() {
        QElapsedTimer timer;
        timer.start();
        while (window_->Runs().Running() && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_FALSE(window_->Runs().Running());
    }
    void WaitUntilTheRunWaits() {
        ASSERT_TRUE(testing::WaitUntil([this] { return waiting_.load(); }));
    }
    // The looks of the toolbar: "-" disabled, "e" enabled, "S" the stop command.
    std::string Toolbar() const {
        std::string line;
        const app::CommandState commands = window_->Commands();
        for (const app::Command command : app::kCommands) {
            line += commands[command].Stop                             ? 'S'
                    : Button(app::ToolbarNumber(command))->isEnabled() ? 'e'
                                                                       : '-';
        }
        return line;
    }
    std::vector<JobRecord> JobsInFile() const {
        JobTable table;
        ManualClock earlier(At(2000, 1, 1));
        LoadJobFile(table, Folder(), earlier);
        return table.Jobs;
    }
    std::vector<LogRow> Index() const {
        LogList list;
        LoadLog(list, Folder());
        return list.Rows;
    }

    FaultPlan faults_;
    std::atomic<bool> waiting_{false};
    RecordingNotifier notifier_;
    bool trayAvailable_ = false;
    // What the application's quit does besides being counted.
    std::function<void()> onQuit_;
};

TEST_F(MainWindowRunsTest, RunAllBacksUpEveryJobAndRecordsIt) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    // "備份完成後播放背景音樂" ticked.
    settingsFile_ = dir_.filePath(QStringLiteral("settings.ini"));
    QFile ini(settingsFile_);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\nSound=True\n");
    ini.close();
    FrmMain& window = Start();
    Click(1);
    EXPECT_EQ(Toolbar(), "S-----------");
    EXPECT_FALSE(List("lstJob")->isEnabled());
    WaitForTheRunToEnd();

    EXPECT_TRUE(std::filesystem::exists(Backup("a") + "/file.txt"));
    EXPECT_TRUE(std::filesystem::exists(Backup("b") + "/file.txt"));
    EXPECT_EQ(Toolbar(), "e--eeeeeeeee");
    EXPECT_TRUE(List("lstJob")->isEnabled());
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("PicListLogs"))->isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessivar 2006 精簡版 V1.0"));
    // Each job's row shows its run, the job file holds it, the log list and index a row each.
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(List("lstJob")->topLevelItem(row)->text(3),
                  QString::fromStdString(GeneralDateText(clock_.Now())));
    }
    const std::vector<JobRecord> saved = JobsInFile();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].LastRun, clock_.Now());
    EXPECT_EQ(saved[1].NextRun, At(2024, 3, 7, 9));
    EXPECT_EQ(List("lstLog")->topLevelItemCount(), 2);
    ASSERT_EQ(Index().size(), 2u);
    EXPECT_EQ(Index()[1].JobName, "b");
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(sounds_, 1);
    // The scheduler looks again a second later.
    const auto* timJob = window.findChild<QTimer*>(QStringLiteral("timJob"));
    EXPECT_TRUE(timJob->isActive());
    EXPECT_EQ(timJob->interval(), 1000);
}

TEST_F(MainWindowRunsTest, TheRunningCommandStopsTheRunAndNoFurtherJobStarts) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    faults_.Fail(FaultPoint::Open, Folder() + "/src-a/file.txt", EBUSY);
    Start();
    Click(1);
    WaitUntilTheRunWaits();
    EXPECT_EQ(Toolbar(), "S-----------");
    Click(1);  // the stop command
    WaitForTheRunToEnd();
    EXPECT_FALSE(std::filesystem::exists(Backup("b")));
    ASSERT_EQ(List("lstLog")->topLevelItemCount(), 1);
    EXPECT_EQ(List("lstLog")->topLevelItem(0)->text(1), QStringLiteral("備份中斷"));
    EXPECT_TRUE(JobsInFile()[1].LastRun.IsZero());
    EXPECT_EQ(Toolbar(), "e--eeeeeeeee");
}

TEST_F(MainWindowRunsTest, TheSelectedJobAndItsRestoreLockTheirOwnCommands) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    faults_.Fail(FaultPoint::Open, Folder() + "/src-b/file.txt", EBUSY);
    Start();
    EXPECT_EQ(Toolbar(), "e--eeeeeeeee");
    SelectJob(1);
    EXPECT_EQ(Toolbar(), "eeeeeeeeeeee");

    Click(2);
    WaitUntilTheRunWaits();
    EXPECT_EQ(Toolbar(), "-S----------");
    Click(2);
    WaitForTheRunToEnd();
    EXPECT_FALSE(std::filesystem::exists(Backup("a")));

    // The restore brings the backup back into the source folder.
    std::filesystem::create_directories(Backup("b"));
    std::ofstream(Backup("b") + "/restored.txt") << "r";
    waiting_ = false;
    SelectJob(1);
    messages_.QueueAnswer(true);
    Click(3);
    EXPECT_EQ(Toolbar(), "--S---------");
    WaitForTheRunToEnd();
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/src-b/restored.txt"));
    EXPECT_EQ(List("lstLog")->topLevelItemCount(), 2);
    EXPECT_EQ(List("lstLog")->topLevelItem(1)->text(1), QStringLiteral("還原完成"));
    // A restore's row reaches the index at once, as it does from the command line.
    ASSERT_EQ(Index().size(), 2u);
    EXPECT_EQ(Index()[1].Status, "還原完成");
}

// A result lands on the row that shows its job, found by the job's identity: the table's
// entries may have moved, or the job left the table, while the run went on and before the
// list was drawn again. Every row then shows its own job's times.
TEST_F(MainWindowRunsTest, AResultLandsOnTheRowOfItsJobWhateverMovedMeanwhile) {
    struct Case {
        const char* what;
        std::function<void(JobTable&)> meanwhile;
    };
    const Case cases[] = {
        {"the entries swapped", [](JobTable& t) { std::swap(t.Jobs[0], t.Jobs[1]); }},
        {"the job removed", [](JobTable& t) { t.Jobs.erase(t.Jobs.begin()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        waiting_ = false;
        WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 8, 9))});
        faults_.Fail(FaultPoint::Open, Folder() + "/src-a/file.txt", EBUSY);
        FrmMain& window = Start();
        const QTreeWidget* list = List("lstJob");
        const auto cell = [list](int row, JobColumn column) {
            return list->topLevelItem(row)->text(ColumnOf(column)).toStdString();
        };
        const std::string bTimes = cell(1, JobColumn::LastRun) + "|" + cell(1, JobColumn::NextRun);
        SelectJob(0);
        Click(2);
        WaitUntilTheRunWaits();
        c.meanwhile(window.Jobs());
        Click(2);
        WaitForTheRunToEnd();

        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(cell(1, JobColumn::Name), "b");
        EXPECT_EQ(cell(1, JobColumn::LastRun) + "|" + cell(1, JobColumn::NextRun), bTimes)
            << "b did not run";
        for (const JobRecord& job : window.Jobs().Jobs) {
            const int row = job.Name == "a" ? 0 : 1;
            const auto cells = JobListCells(job);
            EXPECT_EQ(cell(row, JobColumn::LastRun), cells[IndexOf(JobColumn::LastRun)])
                << job.Name;
            EXPECT_EQ(cell(row, JobColumn::NextRun), cells[IndexOf(JobColumn::NextRun)])
                << job.Name;
        }
        faults_.Clear();
        window_.reset();
    }
}

// A restore puts the backup over the source folder's files: it asks first, naming the job
// and that folder, and No leaves the folder as it is.
TEST_F(MainWindowRunsTest, TheRestoreAsksFirstAndNoLeavesTheSourceAlone) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("文件", At(2024, 3, 7, 9))});
        const std::string source = Folder() + "/src-文件/";
        std::filesystem::create_directories(Backup("文件"));
        std::ofstream(Backup("文件") + "/file.txt") << "old backup";
        std::ofstream(source + "file.txt") << "newer work";
        std::ofstream(Backup("文件") + "/same.txt") << "same";
        std::ofstream(source + "same.txt") << "same";
        // Edited an hour after the backup: the question counts it.
        tessivar::testing::SetModified(Backup("文件") + "/file.txt", 1700000000);
        tessivar::testing::SetModified(source + "file.txt", 1700003600);
        tessivar::testing::SetModified(Backup("文件") + "/same.txt", 1700000000);
        tessivar::testing::SetModified(source + "same.txt", 1700000000);
        Start();
        const std::size_t before = messages_.ShownMessages().size();
        SelectJob(1);
        messages_.QueueAnswer(yes);
        Click(3);
        WaitForTheRunToEnd();

        ASSERT_EQ(messages_.ShownMessages().size(), before + 1);
        const auto& asked = messages_.ShownMessages().back();
        EXPECT_EQ(asked.kind, app::ScriptedMessageService::Kind::Question);
        EXPECT_TRUE(asked.noByDefault);  // Enter keeps the newer work
        EXPECT_EQ(asked.text, QStringLiteral("您確定要將「文件」的備份還原到「") +
                                  QString::fromStdString(source) +
                                  QStringLiteral("」嗎？\n\n這個資料夾中的檔案將被備份中的檔案取代"
                                                 "（被取代的檔案會先移到資源回收筒）。\n\n"
                                                 "注意：這個資料夾中有 1 個檔案比備份中的還新。"));
        std::ifstream file(source + "file.txt");
        const std::string content((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(content, yes ? "old backup" : "newer work");
        EXPECT_EQ(List("lstLog")->topLevelItemCount(), yes ? 1 : 0);
        EXPECT_EQ(Toolbar(), "eeeeeeeeeeee");
    }
}

// No scheduled run starts while a dialog or popup menu of the window is open: its answer
// was meant for the window as it was. The job that came due meanwhile starts once it closes.
TEST_F(MainWindowRunsTest, NoScheduledRunStartsUnderAnOpenDialogAndTheDueJobStartsOnceItCloses) {
    PopupScript popups;
    using WhileOpen = std::function<void()>;
    struct Case {
        const char* dialog;
        std::function<void(WhileOpen)> open;  // opens it, and closes it without a command
    };
    const std::vector<Case> cases = {
        {"message box",
         [this](WhileOpen action) {
             messages_.WhileOpen(std::move(action));
             SelectJob(0);
             Click(3);  // the restore's question, answered No
         }},
        {"file dialog",
         [this](WhileOpen action) {
             fileDialogs_.WhileOpen(std::move(action));
             Click(9);  // the export's dialog, cancelled
         }},
        {"popup menu",
         [this, &popups](WhileOpen action) {
             popups.WhileOpen(std::move(action));
             RightClickRow("lstJob", 0);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.dialog);
        clock_.Set(At(2024, 3, 6, 10, 0, 0));
        WriteJobs({Job("a", At(2024, 3, 6, 10, 0, 30))});
        FrmMain& window = Start();
        const int rows = List("lstLog")->topLevelItemCount();
        clock_.Advance(60);  // a is due now
        bool ranUnderTheDialog = true;
        test.open([&] {
            window.SchedulerTick();
            ranUnderTheDialog = window.Runs().Running();
        });
        EXPECT_FALSE(ranUnderTheDialog);
        QElapsedTimer timer;
        timer.start();
        while ((List("lstLog")->topLevelItemCount() == rows || window.Runs().Running()) &&
               timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_EQ(List("lstLog")->topLevelItemCount(), rows + 1);
        EXPECT_EQ(List("lstLog")->topLevelItem(rows)->text(0), QStringLiteral("a"));
        EXPECT_EQ(JobsInFile()[0].NextRun, At(2024, 3, 7, 10, 0, 30));
    }
}

// A command chosen in a dialog that opened before a run started does what it says or is
// refused with a message; it never stops the run.
TEST_F(MainWindowRunsTest, ACommandFromADialogOpenedBeforeTheRunIsRefusedNeverTheStop) {
    PopupScript popups;
    using WhileOpen = std::function<void()>;
    struct Case {
        const char* command;
        std::function<void(WhileOpen)> choose;  // opens the dialog and chooses the command
    };
    const auto jobMenuItem = [this, &popups](const char* item) {
        return [this, &popups, item](WhileOpen action) {
            popups.WhileOpen(std::move(action));
            popups.Choose(QString::fromLatin1(item));
            SelectJob(1);
            RightClickRow("lstJob", 1);
        };
    };
    // The item of the log list's menu with this caption, chosen on its first row.
    const auto logMenuItem = [this, &popups](QString caption) {
        return [this, &popups, caption](WhileOpen action) {
            Click(6);  // the log pane
            QString chosen;
            for (const QAction* item :
                 window_->findChild<QMenu*>(QStringLiteral("mnuLogJob"))->actions()) {
                if (item->text() == caption) {
                    chosen = item->objectName();
                }
            }
            List("lstLog")->topLevelItem(0)->setSelected(true);
            popups.WhileOpen(std::move(action));
            popups.Choose(chosen);
            RightClickRow("lstLog", 0);
        };
    };
    const std::vector<Case> cases = {
        {"Yes to the double click's question",
         [this](WhileOpen action) {
             messages_.WhileOpen(std::move(action));
             messages_.QueueAnswer(true);
             DoubleClickRow(1);
         }},
        {"the job menu's run item", jobMenuItem("mnuJobNow")},
        {"the job menu's edit item", jobMenuItem("mnuJobEdit")},
        {"the log menu's clear all", logMenuItem(QStringLiteral("全部清除(&C)..."))},
        {"the log menu's delete", logMenuItem(QStringLiteral("單一刪除(&S)..."))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.command);
        WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
        faults_.Fail(FaultPoint::Open, Folder() + "/src-a/file.txt", EBUSY);
        FrmMain& window = Start();
        waiting_ = false;
        // One earlier run of b, so that the log list has a row.
        SelectJob(1);
        Click(2);
        WaitForTheRunToEnd();
        const int rows = List("lstLog")->topLevelItemCount();

        test.choose([&] { window.RunAllJobs(); });
        ASSERT_TRUE(window.Runs().Running());
        EXPECT_FALSE(window.Runs().StopRequested());
        ASSERT_FALSE(messages_.ShownMessages().empty());
        EXPECT_EQ(messages_.ShownMessages().back().text,
                  QStringLiteral("備份工作正在執行中，請等它結束後再試一次。"));
        EXPECT_EQ(Index().size(), static_cast<std::size_t>(rows));

        WaitUntilTheRunWaits();
        Click(1);  // the stop command
        WaitForTheRunToEnd();
        EXPECT_EQ(List("lstLog")->topLevelItemCount(), rows + 1);
    }
}

// A run's result goes to its own job only: when an import replaced the table during the run,
// the imported jobs are other jobs, even one of the same name in the same row, and the
// result is dropped with a line in the program's log.
TEST_F(MainWindowRunsTest, ARunsResultAfterAnImportIsDroppedNeverPutIntoTheRow) {
    static std::vector<QString> warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.contains(QStringLiteral("left the job list"))) {
                warnings.push_back(text);
            }
        });
    // The stopped job a ran in the first row; the import puts a job of the same name in
    // the second row, in the first, or none of that name.
    const std::vector<std::vector<std::string>> cases = {{"x", "a"}, {"a", "x"}, {"x", "y"}};
    for (const std::vector<std::string>& importedNames : cases) {
        SCOPED_TRACE(importedNames[0] + importedNames[1]);
        warnings.clear();
        WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
        faults_.Fail(FaultPoint::Open, Folder() + "/src-a/file.txt", EBUSY);
        const std::string importFolder = Folder() + "/import";
        std::filesystem::create_directories(importFolder);
        std::vector<JobRecord> imported;
        for (const std::string& name : importedNames) {
            imported.push_back(Job(name, At(2024, 3, 7, 9)));
        }
        WriteSampleJobs(importFolder, imported);
        FrmMain& window = Start();
        waiting_ = false;

        // A run starts while the import's dialog is open; the import then replaces the table.
        fileDialogs_.WhileOpen([&] { window.RunAllJobs(); });
        fileDialogs_.QueueAnswer(QString::fromStdString(importFolder + "/Backup.rtm"));
        Click(10);
        WaitUntilTheRunWaits();
        Click(1);
        WaitForTheRunToEnd();

        ASSERT_EQ(window.Jobs().Jobs.size(), 2u);
        for (std::size_t row = 0; row < 2; ++row) {
            EXPECT_FALSE(window.Jobs().Jobs[row].RunCancelled) << row;
            EXPECT_TRUE(window.Jobs().Jobs[row].LastRun.IsZero()) << row;
        }
        EXPECT_EQ(warnings.size(), 1u);
    }
    qInstallMessageHandler(previous);
}

TEST_F(MainWindowRunsTest, TheSchedulerRunsDueJobsInListOrderAndLooksAgainSoon) {
    // b and c are due, a is not; c was missed earlier than b but comes later in the list.
    WriteJobs({Job("a", At(2024, 3, 6, 10, 30)), Job("b", At(2024, 3, 6, 9, 59)),
               Job("c", At(2024, 3, 6, 8, 0))});
    FrmMain& window = Start();
    window.SchedulerTick();
    EXPECT_EQ(Toolbar(), "SS----------");
    WaitForTheRunToEnd();
    ASSERT_EQ(List("lstLog")->topLevelItemCount(), 2);
    EXPECT_EQ(List("lstLog")->topLevelItem(0)->text(0), QStringLiteral("b"));
    EXPECT_EQ(List("lstLog")->topLevelItem(1)->text(0), QStringLiteral("c"));
    EXPECT_FALSE(std::filesystem::exists(Backup("a")));
    EXPECT_EQ(JobsInFile()[1].NextRun, At(2024, 3, 7, 9, 59));
    const auto* timJob = window.findChild<QTimer*>(QStringLiteral("timJob"));
    EXPECT_TRUE(timJob->isActive());
    EXPECT_EQ(timJob->interval(), app::kSchedulerIdleInterval);  // a is 30 minutes away
    EXPECT_EQ(Index().size(), 2u);

    // Nothing due: the tick runs nothing and looks again in 30 s, or 2 s when a run is near.
    clock_.Advance(29 * 60);
    window.SchedulerTick();
    EXPECT_FALSE(window.Runs().Running());
    EXPECT_EQ(timJob->interval(), app::kSchedulerSoonInterval);
}

// A run missed while the program was off and answered "now" at start-up runs on the
// scheduler's first tick; one answered "later" waits for its next step.
TEST_F(MainWindowRunsTest, AMissedRunAnsweredNowRunsOnTheFirstTick) {
    WriteJobs({Job("now", At(2024, 3, 5, 9)), Job("later", At(2024, 3, 5, 9))});
    PromptScript prompts({QStringLiteral("btnNow"), QStringLiteral("btnLater")});
    FrmMain& window = Start();
    ASSERT_EQ(prompts.Shown(), 2);
    window.SchedulerTick();
    WaitForTheRunToEnd();
    EXPECT_TRUE(std::filesystem::exists(Backup("now") + "/file.txt"));
    EXPECT_FALSE(std::filesystem::exists(Backup("later")));
    EXPECT_EQ(JobsInFile()[0].NextRun, At(2024, 3, 7, 9));
}

TEST_F(MainWindowRunsTest, AStopDuringAScheduledRunLeavesTheNextDueJobForTheNextTick) {
    WriteJobs({Job("a", At(2024, 3, 6, 9)), Job("b", At(2024, 3, 6, 9))});
    faults_.Fail(FaultPoint::Open, Folder() + "/src-a/file.txt", EBUSY, 1);
    FrmMain& window = Start();
    window.SchedulerTick();
    WaitUntilTheRunWaits();
    Click(2);  // either backup command stops a scheduled run
    WaitForTheRunToEnd();
    EXPECT_FALSE(std::filesystem::exists(Backup("b")));
    EXPECT_EQ(SortDueJobs(window.Jobs(), clock_, nullptr).ToRun, std::vector<std::size_t>{1});

    window.SchedulerTick();
    WaitForTheRunToEnd();
    EXPECT_TRUE(std::filesystem::exists(Backup("b") + "/file.txt"));
}

// A run that fails files says so on the desktop, whoever started it, and the notice opens
// its log.
TEST_F(MainWindowRunsTest, ARunThatFailedFilesIsNotifiedAndOpensItsLog) {
    JobRecord gone = Job("gone", At(2024, 3, 6, 9));
    std::filesystem::remove_all(gone.Source.Path);
    WriteJobs({Job("fine", At(2024, 3, 6, 9)), gone});
    FrmMain& window = Start();
    window.SchedulerTick();
    WaitForTheRunToEnd();
    ASSERT_EQ(notifier_.shown.size(), 1u);
    const app::RunNotice notice = notifier_.shown[0];
    EXPECT_EQ(notice.Title, QStringLiteral("Tessivar：排程備份失敗"));
    EXPECT_TRUE(notice.Text.contains(QStringLiteral("「gone」有 1 個檔案備份失敗")))
        << notice.Text.toStdString();
    ASSERT_EQ(Index().size(), 2u);
    EXPECT_EQ(notice.LogFile, Index()[1].LogFile);

    notifier_.Click(0);
    const QList<FrmLogView*> viewers = window.findChildren<FrmLogView*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0]->Viewer().Path(), std::filesystem::canonical(notice.LogFile).string());
    ASSERT_TRUE(QTest::qWaitFor([&viewers] { return !viewers[0]->Loading(); }));
    EXPECT_TRUE(viewers[0]->Viewer().Text().contains(QStringLiteral("gone")));
    EXPECT_TRUE(opened_.empty());

    // Started by hand, the same failure ends with the same notice.
    Click(1);
    WaitForTheRunToEnd();
    ASSERT_EQ(notifier_.shown.size(), 2u);
    EXPECT_EQ(notifier_.shown[1].Title, QStringLiteral("Tessivar：備份失敗"));
    EXPECT_EQ(notifier_.shown[1].Text, notice.Text);
    ASSERT_EQ(Index().size(), 4u);
    EXPECT_EQ(notifier_.shown[1].LogFile, Index()[3].LogFile);
}

// A row whose job's last backup failed files or was stopped is marked, with a tool tip
// saying which; the mark comes back with the log at the next start.
TEST_F(MainWindowRunsTest, AJobWhoseLastRunFailedOrStoppedIsMarkedInTheList) {
    JobRecord gone = Job("gone", At(2024, 3, 7, 9));
    std::filesystem::remove_all(gone.Source.Path);
    WriteJobs({Job("fine", At(2024, 3, 7, 9)), gone, Job("held", At(2024, 3, 7, 9))});
    faults_.Fail(FaultPoint::Open, Folder() + "/src-held/file.txt", EBUSY);
    const QStringList expected = {QString(), QStringLiteral("上次備份有 1 個檔案備份失敗"),
                                  QStringLiteral("上次備份已中斷，有 1 個檔案備份失敗")};
    const auto marks = [this] {
        QStringList tips;
        for (int row = 0; row < List("lstJob")->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = List("lstJob")->topLevelItem(row);
            EXPECT_EQ(item->toolTip(0), item->toolTip(3)) << row;
            tips << item->toolTip(0);
        }
        return tips;
    };
    const auto warns = [this](int row) {
        const QImage warning =
            ListGlyphIcon(Glyph::Warning, List("lstJob")->palette()).pixmap(16).toImage();
        return List("lstJob")->topLevelItem(row)->icon(0).pixmap(16).toImage() == warning;
    };

    Start();
    EXPECT_EQ(marks(), (QStringList{QString(), QString(), QString()}));
    EXPECT_FALSE(warns(1));
    Click(1);
    WaitUntilTheRunWaits();
    Click(1);  // stops the run at "held"
    WaitForTheRunToEnd();
    EXPECT_EQ(marks(), expected);
    EXPECT_FALSE(warns(0));
    EXPECT_TRUE(warns(1));
    EXPECT_TRUE(warns(2));

    Start();
    EXPECT_EQ(marks(), expected);
    // The first column is wide enough for the icon beside the name.
    const QTreeWidget* jobs = List("lstJob");
    EXPECT_GE(
        jobs->columnWidth(0),
        jobs->iconSize().width() + jobs->fontMetrics().horizontalAdvance(QStringLiteral("gone")));

    // A complete backup takes the mark away.
    std::filesystem::create_directories(gone.Source.Path);
    SelectJob(1);
    Click(2);
    WaitForTheRunToEnd();
    EXPECT_EQ(marks(), (QStringList{QString(), QString(), expected[2]}));
}

TEST_F(MainWindowRunsTest, TheLogPaneToggledTwiceRestoresTheExactTitle) {
    WriteJobs({Job("a", At(2024, 3, 7, 9))});
    FrmMain& window = Start();
    Click(1);
    WaitForTheRunToEnd();
    Click(6);
    EXPECT_TRUE(List("lstLog")->isVisible());
    EXPECT_FALSE(List("lstJob")->isVisible());
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Tessivar 2006 精簡版 V1.0 [ 備份紀錄總計：1 筆 ]"));
    EXPECT_TRUE(Button(6)->isChecked());
    Click(6);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessivar 2006 精簡版 V1.0"));
    EXPECT_FALSE(List("lstLog")->isVisible());

    // A run started while the log list shows goes back to the job list.
    Click(6);
    Click(1);
    EXPECT_FALSE(window.LogPaneShown());
    WaitForTheRunToEnd();
}

TEST_F(MainWindowRunsTest, TheSchedulerButtonPausesTheScheduler) {
    FrmMain& window = Start();
    const auto* timJob = window.findChild<QTimer*>(QStringLiteral("timJob"));
    EXPECT_TRUE(timJob->isActive());
    Click(7);
    EXPECT_FALSE(timJob->isActive());
    EXPECT_TRUE(Button(7)->isChecked());
    Click(7);
    EXPECT_TRUE(timJob->isActive());
    EXPECT_FALSE(Button(7)->isChecked());
}

// A screen reader offers the checkable buttons a "Toggle" action, which checks them without
// a click: the command must follow all the same, and the check mark must match the window.
TEST_F(MainWindowRunsTest, TheToggleActionOfAScreenReaderRunsTheCheckableCommands) {
    FrmMain& window = Start();
    const auto toggle = [this](int number) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(Button(number));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->actionInterface(), nullptr);
        ASSERT_TRUE(button->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(6);
    EXPECT_TRUE(window.LogPaneShown());
    EXPECT_TRUE(List("lstLog")->isVisible());
    EXPECT_TRUE(Button(6)->isChecked());
    toggle(6);
    EXPECT_FALSE(window.LogPaneShown());
    EXPECT_TRUE(List("lstJob")->isVisible());
    EXPECT_FALSE(Button(6)->isChecked());

    const auto* timJob = window.findChild<QTimer*>(QStringLiteral("timJob"));
    toggle(7);
    EXPECT_TRUE(window.SchedulerPaused());
    EXPECT_FALSE(timJob->isActive());
    toggle(7);
    EXPECT_FALSE(window.SchedulerPaused());
    EXPECT_TRUE(timJob->isActive());
}

TEST_F(MainWindowRunsTest, EmptyJobListOffersNoRun) {
    FrmMain& window = Start();
    EXPECT_EQ(Toolbar(), "---eeeeeeeee");
    window.RunAllJobs();
    window.RunSelectedJob();
    EXPECT_FALSE(window.Runs().Running());
    EXPECT_EQ(beeps_, 0);
    EXPECT_FALSE(QDir(dir_.filePath(QStringLiteral("Log"))).entryList({"*.Txt"}).size() > 0);
}

// The application's quit closes every window first and gives up when one refuses: after
// the exit command the main window must let itself be closed.
TEST_F(MainWindowRunsTest, ExitLetsTheWindowCloseSoTheEventLoopEnds) {
    trayAvailable_ = true;
    bool closed = false;
    onQuit_ = [this, &closed] { closed = window_->close(); };
    Start();
    EXPECT_FALSE(window_->close());  // closing alone only hides
    window_->show();
    Click(12);
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(closed);
}

// The tray menu's exit ends the program like the exit command, also while a run is under
// way: the run stops and its result is kept.
TEST_F(MainWindowRunsTest, TheTrayMenusExitStopsTheRunSavesAndQuits) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    faults_.Fail(FaultPoint::Open, Folder() + "/src-b/file.txt", EBUSY);
    FrmMain& window = Start();
    Click(1);
    WaitUntilTheRunWaits();
    auto* exit = window.findChild<QAction*>(QStringLiteral("mnuTrayExit"));
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    // The window does not wait for the worker: it ends when the run's end has arrived.
    EXPECT_EQ(quits_, 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return quits_ == 1; }));
    EXPECT_FALSE(window.Runs().Running());
    const std::vector<JobRecord> saved = JobsInFile();
    EXPECT_EQ(saved[0].LastRun, clock_.Now());  // a's result reached the job file
    EXPECT_EQ(Index().size(), 2u);              // and both rows the index
}

// A destination whose writes hang (a slow stick, a share that stopped answering): the exit
// command never waits for the worker on the window's thread. The window goes on answering
// and says it is stopping; once the write in hand returns, the stop is seen, the run's
// result is kept and the program ends.
TEST_F(MainWindowRunsTest, ExitWhileAWriteHangsKeepsTheWindowAnsweringAndEndsWithTheRun) {
    WriteJobs({Job("a", At(2024, 3, 7, 9))});
    const std::string big = Folder() + "/src-a/big.bin";
    std::ofstream(big, std::ios::binary) << std::string(4 * 1024 * 1024, 'x');
    std::atomic<int> writes{0};
    std::atomic<bool> released{false};
    faults_.OnReach(FaultPoint::Write, Backup("a") + "/big.bin", [&] {
        if (writes.fetch_add(1) == 0) {
            testing::WaitUntil([&] { return released.load(); });
        }
    });
    FrmMain& window = Start();
    Click(1);
    ASSERT_TRUE(testing::WaitUntil([&] { return writes.load() == 1; }));

    // During a run the tray's exit is the exit command (the toolbar offers only the stop).
    window.findChild<QAction*>(QStringLiteral("mnuTrayExit"))->trigger();
    EXPECT_EQ(quits_, 0);
    EXPECT_TRUE(window.Runs().Running());
    auto* status = window.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().trimmed(), QStringLiteral("正在停止..."));
    // The window's thread is free: what is queued to it runs while the write still hangs.
    bool answered = false;
    QTimer::singleShot(0, &window, [&answered] { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }));
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(writes.load(), 1);

    released = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return quits_ == 1; }));
    EXPECT_FALSE(window.Runs().Running());
    EXPECT_EQ(writes.load(), 1) << "no chunk was written after the stop was seen";
    EXPECT_FALSE(std::filesystem::exists(Backup("a") + "/big.bin"));
    const std::vector<LogRow> index = Index();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].Status, "備份中斷");
}

// A log-out while a write hangs: the session's save comes back with what has arrived, while
// the worker still hangs, and the window keeps drawing while it waits for the run's end.
TEST_F(MainWindowRunsTest, ALogOutWhileAWriteHangsSavesWhatItHasWithoutTheRun) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    const std::string big = Folder() + "/src-b/big.bin";
    std::ofstream(big, std::ios::binary) << std::string(2 * 1024 * 1024, 'x');
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    faults_.OnReach(FaultPoint::Write, Backup("b") + "/big.bin", [&] {
        reached = true;
        testing::WaitUntil([&] { return released.load(); });
    });
    FrmMain& window = Start();
    Click(1);
    ASSERT_TRUE(testing::WaitUntil([&] { return reached.load(); }));
    // a's result has reached the window (its row is listed). The files go, so that what the
    // save writes is seen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return List("lstLog")->topLevelItemCount() == 1; }));
    ASSERT_TRUE(std::filesystem::remove(Folder() + "/Backup.rtm"));
    ASSERT_TRUE(std::filesystem::remove(LogIndexPath(Folder())));
    bool drawn = false;
    QTimer::singleShot(0, &window, [&drawn] { drawn = true; });

    window.SaveForSessionEnd();
    EXPECT_TRUE(drawn) << "the window's events went on during the wait";
    EXPECT_TRUE(window.Runs().Running()) << "the save did not wait for the worker";
    EXPECT_TRUE(window.Runs().StopRequested());
    const std::vector<JobRecord> saved = JobsInFile();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].LastRun, clock_.Now());  // a's result is saved
    const std::vector<LogRow> index = Index();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].JobName, "a");
    EXPECT_EQ(quits_, 0);  // a log-out may still be cancelled

    released = true;
    WaitForTheRunToEnd();
    EXPECT_EQ(Index().back().Status, "備份中斷");
}

// The tray's run item starts every job as button 1 does; while the run goes on the tip
// names the job and the tray offers neither a second run nor the pause.
TEST_F(MainWindowRunsTest, TheTrayStartsTheRunAndItsTipFollowsIt) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    faults_.Fail(FaultPoint::Open, Folder() + "/src-b/file.txt", EBUSY);
    FrmMain& window = Start();
    auto* runAll = window.findChild<QAction*>(QStringLiteral("mnuTrayRunAll"));
    auto* pause = window.findChild<QAction*>(QStringLiteral("mnuTrayPause"));
    auto* tray = window.findChild<QSystemTrayIcon*>(QStringLiteral("frmSysTray"));
    ASSERT_TRUE(runAll != nullptr && pause != nullptr && tray != nullptr);
    ASSERT_TRUE(runAll->isEnabled());
    runAll->trigger();
    WaitUntilTheRunWaits();
    EXPECT_EQ(window.Runs().State(), app::RunState::RunningAll);
    EXPECT_FALSE(runAll->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    window.RefreshClock();  // the tip follows the run once a second
    EXPECT_TRUE(
        tray->toolTip().endsWith(QString::fromUtf8("\n正在備份：b（已處理 0 個檔案，0 bytes）")))
        << tray->toolTip().toStdString();
    // A run item chosen from a menu opened before the run started does not stop it.
    runAll->setEnabled(true);
    runAll->trigger();
    EXPECT_FALSE(window.Runs().StopRequested());
    Click(1);
    WaitForTheRunToEnd();
    EXPECT_TRUE(runAll->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
}

}  // namespace
}  // namespace tessivar::ui

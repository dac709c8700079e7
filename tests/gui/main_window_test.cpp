/*
 * Tests drive the main window through the shared WindowFixture. Each test writes or withholds a
 * job file in the fixture's folder, calls Start to build the window, then checks the widgets,
 * status panels, prompts recorded by PromptScript, messages recorded by the scripted message
 * service, the job file's bytes and the fixture's quit count. The helpers write the job file in
 * CP950 behind a comment line, so a rewrite can be told from the original, and read it back
 * through LoadJobFile. Arrange counts each tray question and answers it from trayAvailable_. Time
 * comes from the fixture's clock_, which a test moves by hand.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <memory>

#include "app/services/app_services.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/cp950.h"
#include "platform/date_text.h"
#include "platform/system_info.h"
#include "prompt_script.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_message_service.h"
#include "ui/frm_main.h"
#include "ui/status_strip.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using namespace std::chrono_literals;

// Dereferences FromCivil's result without a check, so callers must pass a real date; the time
// defaults to midnight.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, second);
}

// Turns the UTF-8 text of the formatting functions into a QString, so it can be compared with
// panel and cell texts.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A daily job at 09:00 from the given start.
JobRecord DailyJob(std::string name, DateTime nextRun) {
    JobRecord job;
    job.Name = std::move(name);
    // The non-ASCII folder name must survive the CP950 round trip through the job file.
    job.Source.Path = "/home/me/文件";
    // The placeholders stay as written: ListsJobsWithTheirCellTexts expects them unexpanded in the
    // list.
    job.Destination.Path = "/media/backup/<yyyy>-<mm>-<dd>";
    job.Filter = "*.*";
    job.SubFolders = true;
    // An interval of one day shows as "每 1 天備份一次" in the list's interval column.
    job.IntervalDays = 1;
    job.NextRun = nextRun;
    return job;
}

// The shared window, started hidden (a test shows it where that matters), with the media
// disk mounted and the tray's question counted.
class MainWindowTest : public WindowFixture {
protected:
    // With this off, Start leaves the window hidden, so tests that need it exposed call show()
    // themselves.
    MainWindowTest() { showOnStart_ = false; }
    QString JobFilePath() const { return dir_.filePath(QStringLiteral("Backup.rtm")); }

    // The job file as a user might have edited it: a comment line, then one line a job.
    // SaveJobFile never writes the comment, so it shows whether the file was rewritten.
    QByteArray WriteJobFile(const std::vector<JobRecord>& jobs) {
        std::string text = "# 備份設定\r\n";
        for (const JobRecord& job : jobs) {
            text += FormatJobLine(job) + "\r\n";
        }
        // The encoding result is dereferenced unchecked, so every character written must exist in
        // CP950. The bytes are returned so a test can compare them with JobFileBytes later.
        const QByteArray bytes = QByteArray::fromStdString(*EncodeCp950(text));
        QFile file(JobFilePath());
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return bytes;
    }
    QByteArray JobFileBytes() const {
        QFile file(JobFilePath());
        // Returns an empty array when the path cannot be opened (missing, or a directory), so a
        // byte comparison fails instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The jobs as the file now holds them.
    std::vector<JobRecord> JobsInFile() const {
        JobTable table;
        // Uses its own clock at 2000-01-01, earlier than every NextRun these tests write, instead
        // of the window's clock_.
        ManualClock earlier(At(2000, 1, 1));
        LoadJobFile(table, Folder(), earlier);
        return table.Jobs;
    }

    // Both hooks read fixture members, so a test sets trayAvailable_ before Start. Each question
    // to the tray bumps trayQuestions_, which ClosingWithoutTrayMinimises checks.
    void Arrange(app::AppServices& services) override {
        services.trayAvailable = [this] {
            ++trayQuestions_;
            return trayAvailable_;
        };
        services.mounts = &mounts_;
    }

    QTreeWidget* JobList() const { return Find<QTreeWidget>("lstJob"); }
    // Looks up the label "StatusPanel<n>" for the panel's number. The result is used without a
    // null check, so a missing panel crashes rather than fails.
    QString Panel(StatusPanel panel) const {
        return window_->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(PanelNumber(panel)))
            ->text();
    }
    // Gives kJobListColumnCount texts for an existing row. A row past the end has a null item,
    // which stops the loop, so the result is an empty vector.
    std::vector<QString> Row(int row) const {
        std::vector<QString> cells;
        const QTreeWidgetItem* item = JobList()->topLevelItem(row);
        for (int column = 0; item != nullptr && column < kJobListColumnCount; ++column) {
            cells.push_back(item->text(column));
        }
        return cells;
    }

    MountTables mounts_ = ui::MediaDiskMounted(Folder());
    bool trayAvailable_ = false;
    int trayQuestions_ = 0;
};

TEST_F(MainWindowTest, StartsWithoutJobFile) {
    PromptScript prompts;
    FrmMain& window = Start();

    EXPECT_EQ(prompts.Shown(), 0);
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessivar 2006 精簡版 V1.0"));
    EXPECT_EQ(JobList()->topLevelItemCount(), 0);
    EXPECT_EQ(Panel(StatusPanel::JobStatus), QStringLiteral(" 尚未建立備份工作 ..."));
    EXPECT_EQ(Panel(StatusPanel::ComputerName), QLatin1Char(' ') + Q(ApiComputerName()));
    EXPECT_EQ(Panel(StatusPanel::UserName), QLatin1Char(' ') + Q(ApiUserName()));
    // Every panel text carries a leading space. The clock panel shows clock_.Now() in its long
    // form.
    EXPECT_EQ(Panel(StatusPanel::Clock), QLatin1Char(' ') + Q(LongDateTimeText(clock_.Now())));

    // Starting writes the file-type list even with no job file, but does not create the job file.
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("FileType.txt"))));
    EXPECT_FALSE(QFile::exists(JobFilePath()));
    EXPECT_EQ(window.FilterSets().Sets.front().SetName, "所有檔案");
}

// The window starts within the screen's free area and shrinks to half of a 1366-pixel
// screen; the job list then scrolls its columns.
TEST_F(MainWindowTest, TheWindowFitsTheScreenAndShrinks) {
    FrmMain& window = Start();
    // availableGeometry leaves out areas that panels and docks take.
    const QSize available = window.screen()->availableGeometry().size();
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Width 683 is half of 1366.
    const QSize halfScreen(683, 380);
    window.resize(halfScreen);
    // The window manager applies the resize in its own time, so this polls for up to 5 seconds and
    // prints the size it got on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == halfScreen; }, 5000))
        << window.width() << "x" << window.height();
    // A maximum above zero means the columns' widths total more than the viewport at this width.
    EXPECT_GT(JobList()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(MainWindowTest, BuildsListsStatusStripAndToolbar) {
    Start();

    const QTreeWidget* jobs = JobList();
    const QStringList jobCaptions = {"專案名稱",     "來源資料夾",   "目標資料夾", "最後備份時間",
                                     "下次備份時間", "檔案同步",     "檔案回收",   "子目錄",
                                     "備份時間間隔", "拒絕備份日期", "檔案類型"};
    const int jobWidths[] = {150, 180, 180, 180, 180, 80, 80, 60, 120, 120, 80};
    // ASSERT first, so the loop never indexes past jobCaptions or jobWidths.
    ASSERT_EQ(jobs->columnCount(), jobCaptions.size());
    for (int column = 0; column < jobs->columnCount(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(jobs->headerItem()->text(column), jobCaptions[column]);
        EXPECT_EQ(jobs->columnWidth(column), jobWidths[column]);
        // The dates and the three switches are centred.
        EXPECT_EQ(jobs->headerItem()->textAlignment(column) & Qt::AlignHorizontal_Mask,
                  column >= 3 && column <= 7 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    EXPECT_EQ(jobs->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(jobs->selectionBehavior(), QAbstractItemView::SelectRows);

    const auto* log = Find<QTreeWidget>("lstLog");
    EXPECT_TRUE(log->isHidden());
    EXPECT_EQ(log->topLevelItemCount(), 0);
    const QStringList logCaptions = {"備份專案名稱", "狀態",         "總計",         "備份",
                                     "失敗",         "本次備份時間", "下次備份時間", "日誌檔名稱"};
    // Seven widths for eight captions: the eighth column, the log file name, is hidden, so only
    // columns 0 to 6 are checked for width and alignment.
    const int logWidths[] = {280, 75, 65, 65, 65, 165, 165};
    ASSERT_EQ(log->columnCount(), logCaptions.size());
    for (int column = 0; column < log->columnCount(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(log->headerItem()->text(column), logCaptions[column]);
        if (column < 7) {
            EXPECT_EQ(log->columnWidth(column), logWidths[column]);
            EXPECT_EQ(log->headerItem()->textAlignment(column) & Qt::AlignHorizontal_Mask,
                      column == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
        }
    }
    EXPECT_TRUE(log->isColumnHidden(7));

    const auto* progress = Find<QProgressBar>("ProgressBar");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);

    const QStringList tips = {"備份所有的專案",
                              "備份指定專案",
                              "還原指定專案",
                              "新增 / 編輯備份專案",
                              "新增 / 編輯副檔名專案",
                              "顯示 / 關閉備份日誌",
                              "啟動 / 關閉時間排程",
                              "程式選項",
                              "匯出備份設定",
                              "匯入備份設定",
                              "關於本軟體",
                              "結束Tessivar"};
    // Button n carries tips[n-1]. Buttons 1 to 3 (backup all, backup one, restore) start disabled.
    for (int number = 1; number <= 12; ++number) {
        SCOPED_TRACE(number);
        const auto* button = Find<QToolButton>(qPrintable(QStringLiteral("btnTool%1").arg(number)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), tips[number - 1]);
        EXPECT_FALSE(button->icon().isNull());
        // No job yet: the run commands wait for one.
        EXPECT_EQ(button->isEnabled(), number >= 4);
    }
}

TEST_F(MainWindowTest, ClockPanelFollowsTheClockWhileTheProgramRuns) {
    Start();
    // The advance is 3 h 1 min 5 s. From the start of 2024-03-06 10:00:00 that gives 13:01:05, the
    // text expected next.
    clock_.Advance(3 * 3600 + 65);
    const QString later = QLatin1Char(' ') + Q(LongDateTimeText(At(2024, 3, 6, 13, 1, 5)));
    // Nothing but the window's own timer moves the panel on; it ticks once a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel(StatusPanel::Clock) == later; }, 5000))
        << Panel(StatusPanel::Clock).toStdString();
}

TEST_F(MainWindowTest, StatusPanelsShowTextAsWritten) {
    Start();
    // Markup, an entity and an image tag: the panel must show them literally, after its leading
    // space.
    const QString text = QStringLiteral("<b>me</b> &amp; <img src=\"x.png\">");
    for (const StatusPanel panel : kTextPanels) {
        SCOPED_TRACE(PanelNumber(panel));
        window_->Status()->SetPanelText(panel, text);
        auto* label =
            Find<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(PanelNumber(panel))));
        ASSERT_NE(label, nullptr);
        // What a reader gets from the panel: the markup applied, had the label read any.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(),
                  (QLatin1Char(' ') + text).toStdString());
    }
}

TEST_F(MainWindowTest, ListsJobsWithTheirCellTexts) {
    JobRecord sample = DailyJob("文件備份", At(2024, 3, 7, 9, 0, 0));
    sample.Filter = "*.doc;*.xls";
    sample.SyncMode = true;
    sample.IntervalDays = 0;
    sample.IntervalHours = 2;
    // Bit values 2 and 128 show as "週日、週六", Sunday and Saturday.
    sample.ExcludedWeekdays = 2 + 128;
    JobRecord second = DailyJob("相片", At(2024, 3, 8, 0, 0, 0));
    // Only the second job has a last run, so the first row's last-run cell is empty.
    second.LastRun = At(2024, 3, 5, 15, 7, 9);
    second.RecycleDeleted = true;
    WriteJobFile({sample, second});

    PromptScript prompts;
    Start();

    EXPECT_EQ(prompts.Shown(), 0);
    ASSERT_EQ(JobList()->topLevelItemCount(), 2);
    // A morning time shows as 上午 with a zero-padded hour. The switches read 啟動 when on and 關閉 when
    // off, and a zero-day interval with 2 hours reads "每 2 小時備份一次".
    const std::vector<QString> first = {"文件備份",
                                        "/home/me/文件",
                                        "/media/backup/<yyyy>-<mm>-<dd>",
                                        "",
                                        "2024/3/7 上午 09:00:00",
                                        "啟動",
                                        "關閉",
                                        "啟動",
                                        "每 2 小時備份一次",
                                        "週日、週六",
                                        "*.doc;*.xls"};
    EXPECT_EQ(Row(0), first);
    const std::vector<QString> next = Row(1);
    ASSERT_EQ(next.size(), 11u);
    EXPECT_EQ(next[0], QStringLiteral("相片"));
    // 15:07:09 shows in twelve-hour form as 下午 03:07:09.
    EXPECT_EQ(next[3], QStringLiteral("2024/3/5 下午 03:07:09"));
    // A midnight next run shows as the date alone.
    EXPECT_EQ(next[4], QStringLiteral("2024/3/8"));
    EXPECT_EQ(next[5], QStringLiteral("關閉"));
    EXPECT_EQ(next[6], QStringLiteral("啟動"));
    EXPECT_EQ(next[8], QStringLiteral("每 1 天備份一次"));
    // A job with no excluded weekdays shows 未指定.
    EXPECT_EQ(next[9], QStringLiteral("未指定"));

    const QTreeWidgetItem* item = JobList()->topLevelItem(0);
    for (int column = 0; column < kJobListColumnCount; ++column) {
        SCOPED_TRACE(column);
        const bool centred = column >= 3 && column <= 7;
        EXPECT_EQ(item->textAlignment(column) & Qt::AlignHorizontal_Mask,
                  centred ? Qt::AlignHCenter : 0);
        // Filled columns fit their caption and their cells.
        EXPECT_GE(JobList()->columnWidth(column), JobList()->header()->sectionSizeHint(column));
    }
    // Loading the list selects no row.
    EXPECT_TRUE(JobList()->selectedItems().isEmpty());
    EXPECT_EQ(Panel(StatusPanel::JobStatus), QStringLiteral(" 備份工作已經就緒 ..."));
}

TEST_F(MainWindowTest, OneMissedRunAnsweredByTheUser) {
    struct Case {
        const char* button;
        DateTime nextRun;
        bool rewritten;
    };
    // Now is 2024-03-06 10:00; 09:00 of that day has passed too.
    const Case cases[] = {
        {"btnLater", At(2024, 3, 7, 9, 0, 0), true},
        {"btnNow", At(2024, 3, 1, 9, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QByteArray original = WriteJobFile({DailyJob("文件", At(2024, 3, 1, 9, 0, 0))});
        // The script answers the first prompt with the named button.
        PromptScript prompts({QString::fromLatin1(c.button)});
        Start();

        ASSERT_EQ(prompts.Shown(), 1);
        EXPECT_EQ(prompts.Messages()[0],
                  QStringLiteral("Tessivar發現到【文件】在【2024/3/1 上午 09:00:00】"
                                 "時間內並未做備份，您要："));
        EXPECT_EQ(prompts.DefaultButtons()[0], QStringLiteral("btnNow"));
        ASSERT_EQ(window_->Jobs().Jobs.size(), 1u);
        EXPECT_EQ(window_->Jobs().Jobs[0].NextRun, c.nextRun);
        EXPECT_EQ(Row(0).at(4), Q(GeneralDateText(c.nextRun)));
        // Bytes differ from the original only when the file was rewritten, because a rewrite drops
        // the leading comment line.
        EXPECT_EQ(JobFileBytes() != original, c.rewritten);
        const std::vector<JobRecord> stored = JobsInFile();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].NextRun, c.nextRun);
        EXPECT_TRUE(messages_.ShownMessages().empty());
    }
}

TEST_F(MainWindowTest, FirstPromptTimedOutAsksNoMore) {
    const std::vector<JobRecord> jobs = {
        DailyJob("一", At(2024, 3, 1, 9, 0, 0)),
        DailyJob("二", At(2024, 2, 1, 8, 30, 0)),
        DailyJob("三", At(2023, 12, 24, 23, 0, 0)),
    };
    const QByteArray original = WriteJobFile(jobs);
    // An empty answer stands for a prompt that timed out. The later overdue jobs are then never
    // asked about, and none of the three runs or the file changes.
    PromptScript prompts({QString()});
    Start();

    EXPECT_EQ(prompts.Shown(), 1);
    ASSERT_EQ(window_->Jobs().Jobs.size(), 3u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window_->Jobs().Jobs[i].NextRun, jobs[i].NextRun);
        EXPECT_EQ(Row(static_cast<int>(i)).at(4), Q(GeneralDateText(jobs[i].NextRun)));
    }
    EXPECT_EQ(JobFileBytes(), original);
}

TEST_F(MainWindowTest, UnreadableJobFileShowsTheError) {
    // A directory under the job file's name makes the file unreadable.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Backup.rtm")));
    Start();

    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    const auto& shown = messages_.ShownMessages()[0];
    EXPECT_EQ(shown.kind, app::ScriptedMessageService::Kind::Error);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("無法載入設定，錯誤的原因如下：\n\n")))
        << shown.text.toStdString();
    // The reason shown must carry no carriage return.
    EXPECT_FALSE(shown.text.contains(QLatin1Char('\r')));
    EXPECT_EQ(JobList()->topLevelItemCount(), 0);
}

// A left click brings the window back, but only after the icon's own event: removing the
// icon inside it crashed the program. A right click leaves the icon to show its menu.
TEST_F(MainWindowTest, ClosingHidesInTheTrayAndALeftClickBringsItBack) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        bool restores;
    };
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, true},
        {QSystemTrayIcon::Context, false},
        {QSystemTrayIcon::DoubleClick, false},
        {QSystemTrayIcon::MiddleClick, false},
    };
    // With a tray, a close hides the window behind the icon instead of minimising it.
    trayAvailable_ = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        FrmMain& window = Start();
        window.show();
        auto* tray = Find<QSystemTrayIcon>("frmSysTray");
        EXPECT_FALSE(tray->isVisible());

        // close() returns false because the window refused the close.
        EXPECT_FALSE(window.close());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(tray->isVisible());
        EXPECT_EQ(tray->toolTip(), QStringLiteral("Tessivar 2006 精簡版 V1.0"));

        // The signal is emitted directly, as the icon would. The restore must wait for the event
        // loop, which processEvents then runs.
        emit tray->activated(c.reason);
        EXPECT_TRUE(tray->isVisible()) << "the icon went away inside its own event";
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isVisible(), c.restores);
        EXPECT_EQ(tray->isVisible(), !c.restores);
        if (c.restores) {
            EXPECT_FALSE(window.isMinimized());
        }
        // No case quits the program.
        EXPECT_EQ(quits_, 0);
    }
}

TEST_F(MainWindowTest, ClosingWithoutTrayMinimises) {
    FrmMain& window = Start();
    window.show();
    EXPECT_FALSE(window.close());
    // Two refused closes each leave the window minimised. The tray was asked once in all, for the
    // start and both closes.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(Find<QSystemTrayIcon>("frmSysTray")->isVisible());
    EXPECT_EQ(trayQuestions_, 1);
    EXPECT_EQ(quits_, 0);
}

TEST_F(MainWindowTest, ExitButtonWritesTheJobFileAndQuits) {
    const JobRecord job = DailyJob("文件", At(2024, 3, 7, 9, 0, 0));
    WriteJobFile({job});
    Start();

    // btnTool12 is the exit button. The file is rewritten as bare job lines, without the comment
    // line.
    QTest::mouseClick(Find<QToolButton>("btnTool12"), Qt::LeftButton);

    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(JobFileBytes().toStdString(), *EncodeCp950(FormatJobLine(job) + "\r\n"));
}

// The session saves every program before a log-out that the user may still cancel: the
// program must go on as before (a close hides it, it keeps running), and only the session's
// quit that follows a log-out ends it.
TEST_F(MainWindowTest, CancelledLogOutLeavesTheProgramRunningAndTheSessionsQuitEndsIt) {
    const JobRecord job = DailyJob("文件", At(2024, 3, 7, 9, 0, 0));
    WriteJobFile({job});
    FrmMain& window = Start();
    window.show();

    // The save must write the file while the program keeps running: the close that follows is
    // still refused.
    window.SaveForSessionEnd();
    EXPECT_EQ(JobFileBytes().toStdString(), *EncodeCp950(FormatJobLine(job) + "\r\n"));
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());

    // The file is removed so the write on the final close can be seen.
    QFile::remove(JobFilePath());
    // The application's quit as the window's filter sees it before the windows are closed
    // (sent to the test's own application, it would end every later event loop).
    QEvent quit(QEvent::Quit);
    // Calls the filter directly, through QObject where eventFilter is public. After it, close is
    // accepted and writes the file again, yet quits_ stays 0.
    static_cast<QObject&>(window).eventFilter(qApp, &quit);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(JobFileBytes().toStdString(), *EncodeCp950(FormatJobLine(job) + "\r\n"));
    EXPECT_EQ(quits_, 0);
}

TEST_F(MainWindowTest, ALineWithACrInAFieldIsReportedAndTheOtherJobsAreListed) {
    WriteJobFile({DailyJob("文件", At(2024, 3, 7, 9, 0, 0))});
    {
        QFile file(JobFilePath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The source field holds a bare CR. The line is the file's third: the comment is first and
        // the good job second.
        file.write("0\tbroken\t1\t0\t/s\r\t/d\t0\t*.*\t0\t10\t0\t0\t0\t0\t\r\n");
    }
    Start();

    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    const auto& shown = messages_.ShownMessages()[0];
    EXPECT_EQ(shown.kind, app::ScriptedMessageService::Kind::Error);
    // The message names the line number and the job's name and says the line is dropped.
    EXPECT_EQ(shown.text,
              QStringLiteral("備份設定檔第 3 行 (備份專案【broken】) 的欄位含有換行字元 "
                             "(CR)，這一行沒有載入，下次儲存設定時將不再保留。"));
    EXPECT_EQ(JobList()->topLevelItemCount(), 1);
    EXPECT_EQ(JobList()->topLevelItem(0)->text(0), QStringLiteral("文件"));
}

TEST_F(MainWindowTest, ExitShowsWhyTheJobFileCouldNotBeSaved) {
    WriteJobFile({DailyJob("文件", At(2024, 3, 7, 9, 0, 0))});
    Start();
    // A folder takes the job file's name, so the new file cannot be renamed over it.
    ASSERT_TRUE(QFile::remove(JobFilePath()));
    // mkpath leaves a non-empty directory at the job file's path.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Backup.rtm/kept")));

    QTest::mouseClick(Find<QToolButton>("btnTool12"), Qt::LeftButton);

    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    const auto& shown = messages_.ShownMessages()[0];
    EXPECT_EQ(shown.kind, app::ScriptedMessageService::Kind::Error);
    // The reason is errno's number, then its text in parentheses.
    EXPECT_EQ(
        shown.text,
        QStringLiteral("無法儲存設定，錯誤的原因如下：\n\n%1 ( Is a directory )").arg(EISDIR));
    // The save must not remove what stands at the path.
    EXPECT_TRUE(QDir(dir_.path()).exists(QStringLiteral("Backup.rtm/kept")));
    // The program quits even after a failed save.
    EXPECT_EQ(quits_, 1);
}

}  // namespace
}  // namespace tessivar::ui

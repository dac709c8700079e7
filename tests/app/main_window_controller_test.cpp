// The main window's logic without its widgets: the scheduler and open dialogs, results that
// find their job by identity, commands chosen in a dialog while a run goes on, failed saves
// reported after the results, and the missed-run question of a reload.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "jobs/job_file.h"
#include "log/log_index.h"
#include "platform/fault_plan.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_file_dialog_service.h"
#include "support/scripted_message_service.h"
#include "support/scripted_prompt.h"

namespace tessivar::app {
namespace {

using namespace std::chrono_literals;
using testing::kAnswerLater;
using testing::kAnswerNow;
using testing::ScriptedPrompt;

DateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, 0);
}

// Message boxes that record when they open and run an event loop while open, as real
// ones do.
class LoopingMessages final : public MessageService {
public:
    explicit LoopingMessages(std::vector<std::string>& events) : events_(events) {}
    void Information(QWidget*, const QString&) override {}
    void Error(QWidget*, const QString&) override {
        events_.push_back("error");
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
    }
    bool Question(QWidget*, const QString&) override { return false; }
    bool DiscardQuestion(QWidget*, const QString&) override { return false; }
    bool QuestionWithoutIcon(QWidget*, const QString&) override { return false; }
    void About(QWidget*, const QString&, const QString&) override {}

private:
    std::vector<std::string>& events_;
};

// Hands the controller a prompt that forwards to the test's script.
class ForwardingPrompt final : public MissedRunPrompt {
public:
    explicit ForwardingPrompt(MissedRunPrompt& inner) : inner_(inner) {}
    MissedRunAnswer Ask(const MissedRunQuestion& question) override { return inner_.Ask(question); }

private:
    MissedRunPrompt& inner_;
};

class MainWindowControllerTest : public ::testing::Test {
protected:
    std::string Folder() const { return QFile::encodeName(dir_.path()).toStdString(); }
    JobRecord Job(const std::string& name, DateTime nextRun) const {
        return ui::SampleJob(Folder(), name, nextRun);
    }
    void WriteJobs(const std::vector<JobRecord>& jobs) { ui::WriteSampleJobs(Folder(), jobs); }

    MainWindowController& Start(MessageService* messages = nullptr) {
        ControllerServices services;
        services.AppFolder = Folder();
        services.clock = &clock_;
        services.messages = messages != nullptr ? messages : &messages_;
        services.fileDialogs = &fileDialogs_;
        services.missedRunPrompt = [this] { return std::make_unique<ForwardingPrompt>(prompt_); };
        services.otherDialogOpen = [this] { return popupOpen_; };
        controller_ = std::make_unique<MainWindowController>(std::move(services));
        controller_->Runs().SetTestHooks(&faults_, [this] {
            // A source that would not open: the run waits here until the test stops it.
            waiting_ = true;
            while (!controller_->Runs().StopRequested()) {
                std::this_thread::sleep_for(1ms);
            }
            return false;
        });
        QObject::connect(controller_.get(), &MainWindowController::runStarted,
                         [this] { ++runsStarted_; });
        // Each result with the entry its job has in the table now (-1: none).
        QObject::connect(
            controller_.get(), &MainWindowController::resultApplied,
            [this](const RunResult& result) {
                const auto entry = controller_->Session().Find(result.Job.Id);
                events_.push_back(result.Job.Name + "@" + (entry ? std::to_string(*entry) : "-1"));
            });
        controller_->LoadJobs();
        return *controller_;
    }

    // The identity of the job at this entry of the table now.
    JobId IdAt(std::size_t entry) const { return controller_->Jobs().Jobs.at(entry).Id; }
    // The scheduler's timer: running while the scheduler looks at the jobs.
    const QTimer& SchedulerTimer() const {
        return *controller_->findChild<QTimer*>(QStringLiteral("timJob"));
    }

    // The source of job name will not open: its run waits for the stop.
    void HoldJob(const std::string& name) {
        faults_.Fail(FaultPoint::Open, Folder() + "/src-" + name + "/file.txt", EBUSY);
    }
    void WaitUntilTheRunWaits() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return waiting_.load(); }, 5000));
    }
    void WaitForTheRunToEnd() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !controller_->Running(); }, 5000));
    }

    QTemporaryDir dir_;
    ManualClock clock_{At(2024, 3, 6, 10)};
    ScriptedMessageService messages_;
    ScriptedFileDialogService fileDialogs_;
    ScriptedPrompt prompt_;
    FaultPlan faults_;
    std::atomic<bool> waiting_{false};
    bool popupOpen_ = false;
    int runsStarted_ = 0;
    std::vector<std::string> events_;
    std::unique_ptr<MainWindowController> controller_;
};

// A due job never starts under an open dialog or popup menu, whose answer was meant for
// the window as it was; it starts once that has closed.
TEST_F(MainWindowControllerTest, ADueJobWaitsForAnOpenDialogAndStartsWhenItCloses) {
    enum class Opened { CountedDialog, PopupMenu };
    for (const Opened opened : {Opened::CountedDialog, Opened::PopupMenu}) {
        SCOPED_TRACE(static_cast<int>(opened));
        runsStarted_ = 0;
        WriteJobs({Job("a", At(2024, 3, 6, 11))});
        MainWindowController& controller = Start();
        controller.EnableScheduler(true);
        clock_.Set(At(2024, 3, 6, 11, 5));
        {
            std::unique_ptr<OpenDialogs::Scope> dialog;
            if (opened == Opened::CountedDialog) {
                dialog = std::make_unique<OpenDialogs::Scope>(controller.Dialogs());
            } else {
                popupOpen_ = true;
            }
            controller.SchedulerTick();
            EXPECT_EQ(runsStarted_, 0);
            EXPECT_TRUE(SchedulerTimer().isActive());
            popupOpen_ = false;
        }
        if (opened == Opened::PopupMenu) {
            controller.SchedulerTick();  // the timer's next tick
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return runsStarted_ == 1; }, 5000));
        WaitForTheRunToEnd();
        EXPECT_EQ(events_.back(), "a@0");
        events_.clear();
        clock_.Set(At(2024, 3, 6, 10));
    }
}

// A scheduler the user paused stays paused, whatever used to start it again (a run by
// hand, an import, the job editor's end, a tick), until the user lets it go on: then the
// job that fell due meanwhile runs.
TEST_F(MainWindowControllerTest, APausedSchedulerStaysPausedUntilTheUserLetsItGoOn) {
    WriteJobs({Job("a", At(2024, 3, 6, 11)), Job("b", At(2024, 3, 9, 11))});
    MainWindowController& controller = Start();
    controller.EnableScheduler(true);
    std::vector<bool> pausedSignals;
    QObject::connect(&controller, &MainWindowController::schedulerPausedChanged,
                     [&](bool paused) { pausedSignals.push_back(paused); });
    controller.ToggleScheduler();
    ASSERT_TRUE(controller.SchedulerPaused());
    EXPECT_FALSE(SchedulerTimer().isActive());
    clock_.Set(At(2024, 3, 6, 11, 5));  // a is due from now on

    // Every reload asks about a's missed run; "now" keeps it due.
    prompt_ = ScriptedPrompt({kAnswerNow, kAnswerNow});
    const QString imported = QString::fromStdString(Folder() + "/imported.Rtm");
    struct Step {
        const char* what;
        std::function<void()> action;
    };
    const std::vector<Step> steps = {
        {"a run by hand",
         [&] {
             ASSERT_TRUE(
                 controller.StartRun(RunState::RunningSelected, RunKind::Backup, {IdAt(1)}));
             WaitForTheRunToEnd();
         }},
        {"an import",
         [&] {
             ASSERT_TRUE(
                 QFile::copy(QString::fromStdString(Folder() + "/" + kJobFileName), imported));
             fileDialogs_.QueueAnswer(imported);
             ASSERT_EQ(controller.ImportJobs(), TransferOutcome::Done);
         }},
        {"the job editor's end", [&] { controller.JobsEdited(1); }},
        {"a tick", [&] { controller.SchedulerTick(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_TRUE(controller.SchedulerPaused());
        EXPECT_FALSE(SchedulerTimer().isActive());
        QCoreApplication::processEvents();
        EXPECT_EQ(runsStarted_, 1);
        EXPECT_FALSE(controller.Running());
    }
    ASSERT_EQ(controller.Jobs().Jobs.size(), 2u);
    EXPECT_EQ(controller.Jobs().Jobs[0].NextRun, At(2024, 3, 6, 11));

    controller.ToggleScheduler();
    EXPECT_FALSE(controller.SchedulerPaused());
    ASSERT_TRUE(SchedulerTimer().isActive());
    controller.SchedulerTick();
    EXPECT_EQ(runsStarted_, 2);
    WaitForTheRunToEnd();
    EXPECT_EQ(events_.back(), "a@0");
    EXPECT_EQ(pausedSignals, (std::vector<bool>{true, false}));
}

// A result belongs to the job that ran: after the table's rows moved it reaches the job
// in its new row; after the table was read again (an import, the editor) the jobs are
// others, even those of the same name, and the result is dropped.
TEST_F(MainWindowControllerTest, AResultFindsItsJobByIdentityOrIsDropped) {
    enum class Change { RowsSwapped, TableReloaded };
    struct Case {
        Change change;
        std::string applied;  // the result's job and the entry it reached
        std::vector<bool> cancelled;
    };
    const std::vector<Case> cases = {
        {Change::RowsSwapped, "a@1", {false, true}},
        {Change::TableReloaded, "a@-1", {false, false}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.change));
        events_.clear();
        waiting_ = false;
        WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
        HoldJob("a");
        MainWindowController& controller = Start();
        ASSERT_TRUE(controller.StartRun(RunState::RunningSelected, RunKind::Backup, {IdAt(0)}));
        WaitUntilTheRunWaits();
        if (test.change == Change::RowsSwapped) {
            std::swap(controller.Jobs().Jobs[0], controller.Jobs().Jobs[1]);
        } else {
            controller.LoadJobs();
        }
        controller.Runs().RequestStop();
        WaitForTheRunToEnd();

        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0], test.applied);
        ASSERT_EQ(controller.Jobs().Jobs.size(), 2u);
        for (std::size_t row = 0; row < 2; ++row) {
            EXPECT_EQ(controller.Jobs().Jobs[row].RunCancelled, test.cancelled[row]) << row;
        }
        // The job file holds what the table holds.
        JobTable saved;
        LoadJobFile(saved, Folder(), clock_);
        ASSERT_EQ(saved.Jobs.size(), 2u);
        EXPECT_EQ(saved.Jobs[0].Name, controller.Jobs().Jobs[0].Name);
        faults_.Clear();
    }
}

// A run chosen in a dialog that opened before the run started does not stop that run: it
// is refused with a message, and the run goes on.
TEST_F(MainWindowControllerTest, ARunChosenInADialogOpenedBeforeARunIsRefused) {
    WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
    HoldJob("a");
    MainWindowController& controller = Start();
    // The question is open when the run starts; its Yes then asks for a run of b.
    messages_.WhileOpen([&] {
        controller.StartRun(RunState::RunningAll, RunKind::Backup, {IdAt(0), IdAt(1)});
    });
    messages_.QueueAnswer(true);
    if (controller.Messages().Question(nullptr, QStringLiteral("run b?"))) {
        controller.RunChosenInDialog(IdAt(1));
    }
    ASSERT_TRUE(controller.Running());
    EXPECT_FALSE(controller.Runs().StopRequested());
    EXPECT_EQ(messages_.ShownMessages().back().text,
              QStringLiteral("備份工作正在執行中，請等它結束後再試一次。"));
    EXPECT_EQ(controller.CurrentRun(), RunState::RunningAll);

    WaitUntilTheRunWaits();
    controller.Runs().RequestStop();
    WaitForTheRunToEnd();
}

// A job file or log index that cannot be saved after the results is reported once the
// run has ended: a box opened while results arrive would let the next result in through
// its event loop, applied before the one whose box is open.
TEST_F(MainWindowControllerTest, FailedSavesAreShownOnceAfterTheResultsInTheirOrder) {
    struct Case {
        const char* what;
        std::string inTheWay;  // a folder in this file's place: every save fails, even for root
        const char* message;   // how the box starts
    };
    const Case cases[] = {
        {"the job file", std::string("/") + kJobFileName, "無法儲存設定"},
        {"the log index", std::string("/") + kLogFolderName + "/" + kLogIndexFileName,
         "無法寫入備份紀錄的索引檔"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteJobs({Job("a", At(2024, 3, 7, 9)), Job("b", At(2024, 3, 7, 9))});
        std::vector<std::string> boxes;
        struct RecordingMessages final : MessageService {
            LoopingMessages looping;
            std::vector<std::string>& texts;
            RecordingMessages(std::vector<std::string>& events, std::vector<std::string>& shown)
                : looping(events), texts(shown) {}
            void Information(QWidget*, const QString&) override {}
            void Error(QWidget* parent, const QString& text) override {
                texts.push_back(text.toStdString());
                looping.Error(parent, text);
            }
            bool Question(QWidget*, const QString&) override { return false; }
            bool DiscardQuestion(QWidget*, const QString&) override { return false; }
            bool QuestionWithoutIcon(QWidget*, const QString&) override { return false; }
            void About(QWidget*, const QString&, const QString&) override {}
        } recording(events_, boxes);
        MainWindowController& controller = Start(&recording);
        const std::string blocked = Folder() + c.inTheWay;
        std::filesystem::remove(blocked);
        std::filesystem::create_directories(blocked + "/taken");
        events_.clear();

        ASSERT_TRUE(controller.StartRun(RunState::RunningAll, RunKind::Backup, {IdAt(0), IdAt(1)}));
        // Both results are waiting before the first is handled.
        controller.Runs().Wait();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.Running(); }, 5000));
        EXPECT_EQ(events_, (std::vector<std::string>{"a@0", "b@1", "error"}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(c.message, 0), 0u) << boxes[0];
        controller_.reset();
        std::filesystem::remove_all(blocked);
    }
}

// Jobs that fell due while the table was away (in the job editor) are asked about when it
// is read again: "later" moves the next run and keeps it in the job file.
TEST_F(MainWindowControllerTest, AReloadAsksAboutJobsThatFellDueMeanwhile) {
    struct Case {
        MissedRunAnswer answer;
        DateTime nextRun;
    };
    const std::vector<Case> cases = {
        {kAnswerLater, At(2024, 3, 7, 11)},
        {kAnswerNow, At(2024, 3, 6, 11)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer.Later);
        clock_.Set(At(2024, 3, 6, 10));
        prompt_ = ScriptedPrompt({test.answer});
        WriteJobs({Job("a", At(2024, 3, 6, 11)), Job("b", At(2024, 3, 9, 11))});
        MainWindowController& controller = Start();
        EXPECT_TRUE(prompt_.asked.empty());

        clock_.Set(At(2024, 3, 6, 12));
        ASSERT_TRUE(controller.LoadJobs());
        ASSERT_EQ(prompt_.asked.size(), 1u);
        EXPECT_NE(prompt_.asked[0].Message.find("【a】"), std::string::npos);
        EXPECT_EQ(controller.Jobs().Jobs[0].NextRun, test.nextRun);
        JobTable saved;
        LoadJobFile(saved, Folder(), clock_);
        EXPECT_EQ(saved.Jobs[0].NextRun, test.nextRun);
    }
}

}  // namespace
}  // namespace tessivar::app

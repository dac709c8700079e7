// A job whose backup disk is plugged in now and then, in the window's logic: while the
// disk is away the due job waits (no run, no log, no failure, its next run kept, one
// notice), and once the mount table shows the disk and has settled, it runs once. The
// mount table is a file of the test, its changes told to the controller by the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main_window/main_window_controller.h"
#include "jobs/job_file.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_file_dialog_service.h"
#include "support/scripted_message_service.h"

namespace tessivar::app {
namespace {

DateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, 0);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Counts the missed-run questions; every one is left to time out.
class CountingPrompt final : public MissedRunPrompt {
public:
    explicit CountingPrompt(std::vector<std::string>& asked) : asked_(asked) {}
    MissedRunAnswer Ask(const MissedRunQuestion& question) override {
        asked_.push_back(question.Message);
        return MissedRunAnswer{false, true};
    }

private:
    std::vector<std::string>& asked_;
};

// Two daily jobs, both due: "stick" backs up onto a stick listed in fstab, not plugged in,
// and "home" into a folder of the system disk.
class DiskWaitControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mounts_.Mounted = Folder() + "/mounts";
        mounts_.Fstab = Folder() + "/fstab";
        WriteText(mounts_.Fstab, "LABEL=STICK " + stick_ + " vfat noauto,user 0 0\n");
        Unplug();
        JobRecord stick = ui::SampleJob(Folder(), "stick", missed_);
        stick.Destination.Path = stick_ + "/Backup/";
        ui::WriteSampleJobs(Folder(), {stick, ui::SampleJob(Folder(), "home", missed_)});
    }

    std::string Folder() const { return QFile::encodeName(dir_.path()).toStdString(); }
    void Unplug() { WriteText(mounts_.Mounted, "/dev/sda1 / ext4 rw 0 0\n"); }
    void Plug() {
        WriteText(mounts_.Mounted,
                  "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + stick_ + " vfat rw 0 0\n");
    }

    MainWindowController& Start() {
        ControllerServices services;
        services.AppFolder = Folder();
        services.clock = &clock_;
        services.messages = &messages_;
        services.fileDialogs = &fileDialogs_;
        services.missedRunPrompt = [this] { return std::make_unique<CountingPrompt>(asked_); };
        services.mounts = &mounts_;
        controller_ = std::make_unique<MainWindowController>(std::move(services));
        QObject::connect(controller_.get(), &MainWindowController::resultApplied,
                         [this](const RunResult& result) { ran_.push_back(result.Job.Name); });
        QObject::connect(controller_.get(), &MainWindowController::jobWaitingForDisk,
                         [this](const QString& name, const QString& folder) {
                             notices_.push_back((name + "|" + folder).toStdString());
                         });
        controller_->LoadJobs();
        return *controller_;
    }

    // A tick, and the end of the run it started, if any.
    void Tick() {
        controller_->SchedulerTick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !controller_->Running(); }, 5000));
    }

    const JobRecord& StickJob() { return controller_->Jobs().Jobs[0]; }
    std::string Waiting() {
        const std::string* folder = controller_->AwaitedDiskOf(StickJob().Id);
        return folder != nullptr ? *folder : "(not waiting)";
    }

    QTemporaryDir dir_;
    std::string stick_ = Folder() + "/stick";
    MountTables mounts_;
    DateTime missed_ = At(2024, 3, 5, 9);
    ManualClock clock_{At(2024, 3, 6, 10)};
    ScriptedMessageService messages_;
    ScriptedFileDialogService fileDialogs_;
    std::vector<std::string> asked_;
    std::vector<std::string> ran_;
    std::vector<std::string> notices_;
    std::unique_ptr<MainWindowController> controller_;
};

// At start-up neither question nor run is wasted on the stick's job; each tick leaves it
// waiting with nothing written, and only the first one tells the user.
TEST_F(DiskWaitControllerTest, ADueJobWhoseDiskIsAwayWaitsWithoutRunningOrFailing) {
    MainWindowController& controller = Start();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find("【home】"), std::string::npos) << asked_[0];

    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        Tick();
        clock_.Advance(30);
    }
    EXPECT_EQ(ran_, std::vector<std::string>{"home"});
    EXPECT_EQ(notices_, std::vector<std::string>{"stick|" + stick_});
    EXPECT_EQ(Waiting(), stick_);
    EXPECT_EQ(StickJob().NextRun, missed_);
    EXPECT_EQ(StickJob().LastRun, DateTime{});
    ASSERT_EQ(controller.Session().Logs().Rows.size(), 1u);
    EXPECT_EQ(controller.Session().Logs().Rows[0].JobName, "home");
    EXPECT_FALSE(std::filesystem::exists(stick_));
    // The job file keeps the missed run.
    JobTable saved;
    LoadJobFile(saved, Folder(), clock_);
    EXPECT_EQ(saved.Jobs[0].NextRun, missed_);
    // A waiting job does not make the scheduler look every two seconds: the mount table's
    // change wakes it.
    EXPECT_EQ(controller.findChild<QTimer*>(QStringLiteral("timJob"))->interval(), 30000);
}

// Plugged in, the job starts once the mount table has settled, runs once, and its schedule
// moves on as after any run.
TEST_F(DiskWaitControllerTest, AJobStartsOnceItsDiskIsThereAndTheMountTableHasSettled) {
    MainWindowController& controller = Start();
    Tick();
    QSignalSpy marks(&controller, &MainWindowController::diskWaitsChanged);
    Plug();
    controller.MountTableChanged();
    EXPECT_TRUE(controller.findChild<QTimer*>(QStringLiteral("timDiskSettle"))->isActive());
    Tick();  // the scheduler's own tick, while the desktop may still be mounting
    EXPECT_EQ(ran_, std::vector<std::string>{"home"});
    EXPECT_EQ(Waiting(), stick_);

    controller.DiskSettled();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller_->Running(); }, 5000));
    EXPECT_EQ(ran_, (std::vector<std::string>{"home", "stick"}));
    EXPECT_EQ(Waiting(), "(not waiting)");
    EXPECT_EQ(marks.count(), 1);
    EXPECT_GT(StickJob().NextRun, clock_.Now());
    EXPECT_EQ(StickJob().FilesFailed, 0);
    EXPECT_TRUE(std::filesystem::exists(stick_ + "/Backup/src-stick/file.txt"));
    Tick();
    EXPECT_EQ(ran_.size(), 2u);
    EXPECT_EQ(notices_.size(), 1u);
}

// A disk that comes and goes before the mount table settles starts nothing: the job keeps
// waiting in the same waiting period.
TEST_F(DiskWaitControllerTest, ADiskThatComesAndGoesWithinTheSettleTimeStartsNothing) {
    MainWindowController& controller = Start();
    Tick();
    Plug();
    controller.MountTableChanged();
    Unplug();
    controller.MountTableChanged();
    controller.DiskSettled();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller_->Running(); }, 5000));
    EXPECT_EQ(ran_, std::vector<std::string>{"home"});
    EXPECT_EQ(Waiting(), stick_);
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_EQ(StickJob().NextRun, missed_);
    EXPECT_FALSE(std::filesystem::exists(stick_));
}

// With nobody waiting the mount table's changes cost nothing.
TEST_F(DiskWaitControllerTest, AMountTableChangeWithNobodyWaitingStartsNoSettle) {
    MainWindowController& controller = Start();
    controller.MountTableChanged();
    EXPECT_FALSE(controller.findChild<QTimer*>(QStringLiteral("timDiskSettle"))->isActive());
}

}  // namespace
}  // namespace tessivar::app

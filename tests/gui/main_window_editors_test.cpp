// The main window and its editors: the toolbar and the job menu open them, the window takes
// the job file back afterwards, and no editor opens while a run is under way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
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
#include <memory>
#include <thread>

#include "app/runs/run_controller.h"
#include "app/services/app_services.h"
#include "jobs/job_file.h"
#include "platform/fault_plan.h"
#include "prompt_script.h"
#include "support/deadline.h"
#include "support/sample_jobs.h"
#include "ui/frm_main.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

using namespace std::chrono_literals;

DateTime At(int year, int month, int day, int hour = 0) {
    return *DateTime::FromCivil(year, month, day, hour, 0, 0);
}

class MainWindowEditorsTest : public WindowFixture {
protected:
    JobRecord Job(const std::string& name) { return SampleJob(Folder(), name, At(2024, 3, 7, 9)); }
    void WriteJobs(const std::vector<JobRecord>& jobs) { WriteSampleJobs(Folder(), jobs); }

    QToolButton* Button(int number) const {
        return window_->findChild<QToolButton*>(QStringLiteral("btnTool%1").arg(number));
    }
    QTreeWidget* JobList() const {
        return window_->findChild<QTreeWidget*>(QStringLiteral("lstJob"));
    }

    // Runs `inside` once the modal dialog of that name shows, then closes it. A timer
    // looks for it, so that the dialog's own event loop runs undisturbed meanwhile.
    void WhenDialogOpens(const QString& name, std::function<void(QDialog&)> inside) {
        dialogOpened_ = false;
        watcher_ = std::make_unique<QTimer>();
        watcher_->setInterval(10);
        QObject::connect(watcher_.get(), &QTimer::timeout, [this, name, inside] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (dialog != nullptr && widget->objectName() == name && widget->isVisible()) {
                    watcher_->stop();
                    dialogOpened_ = true;
                    inside(*dialog);
                    dialog->done(QDialog::Rejected);
                    return;
                }
            }
        });
        watcher_->start();
    }

    bool dialogOpened_ = false;
    std::unique_ptr<QTimer> watcher_;
};

TEST_F(MainWindowEditorsTest, AfterTheJobEditorTheListShowsTheJobFileAndAPauseHolds) {
    WriteJobs({Job("a")});
    FrmMain& window = Start();
    QTest::mouseClick(Button(7), Qt::LeftButton);  // the scheduler off
    const auto* timJob = window.findChild<QTimer*>(QStringLiteral("timJob"));
    ASSERT_FALSE(timJob->isActive());

    // What the editor wrote is what the window shows afterwards.
    WhenDialogOpens(QStringLiteral("FrmSet"), [this](QDialog&) {
        WriteJobs({Job("a"), Job("b")});
    });
    QTest::mouseClick(Button(4), Qt::LeftButton);
    EXPECT_TRUE(dialogOpened_);
    ASSERT_EQ(JobList()->topLevelItemCount(), 2);
    EXPECT_EQ(JobList()->topLevelItem(1)->text(0), QStringLiteral("b"));
    EXPECT_EQ(window.Jobs().Jobs.size(), 2u);
    // Still paused, as the button shows, until the button is pressed again.
    EXPECT_FALSE(timJob->isActive());
    EXPECT_TRUE(Button(7)->isChecked());
    QTest::mouseClick(Button(7), Qt::LeftButton);
    EXPECT_TRUE(timJob->isActive());
    EXPECT_EQ(timJob->interval(), 1000);
    EXPECT_FALSE(Button(7)->isChecked());
}

// A job that fell due while the job editor was open is asked about when the editor closes,
// as at start-up: "稍後備份" moves its next run, the job file keeps it, and nothing runs.
TEST_F(MainWindowEditorsTest, AJobThatFellDueInTheEditorIsAskedAboutWhenItCloses) {
    WriteJobs({Job("a")});  // due on the 7th at 9:00; the clock says the 6th
    FrmMain& window = Start();
    PromptScript prompts({QStringLiteral("btnLater")});
    WhenDialogOpens(QStringLiteral("FrmSet"), [this](QDialog&) { clock_.Set(At(2024, 3, 7, 10)); });
    QTest::mouseClick(Button(4), Qt::LeftButton);
    EXPECT_TRUE(dialogOpened_);

    ASSERT_EQ(prompts.Shown(), 1);
    EXPECT_TRUE(prompts.Messages()[0].contains(QStringLiteral("【a】")));
    EXPECT_EQ(window.Jobs().Jobs[0].NextRun, At(2024, 3, 8, 9));
    JobTable saved;
    LoadJobFile(saved, Folder(), clock_);
    ASSERT_EQ(saved.Jobs.size(), 1u);
    EXPECT_EQ(saved.Jobs[0].NextRun, At(2024, 3, 8, 9));
    window.SchedulerTick();
    EXPECT_FALSE(window.Runs().Running());
}

TEST_F(MainWindowEditorsTest, TheFileTypeEditorOpensFromTheToolbarAndTheSetsAreReloaded) {
    FrmMain& window = Start();
    WhenDialogOpens(QStringLiteral("frmFFEdit"), [this](QDialog&) {
        std::ofstream(Folder() + "/FileType.txt", std::ios::binary | std::ios::trunc)
            << "Photos\t*.jpg;*.png\r\n";
    });
    QTest::mouseClick(Button(5), Qt::LeftButton);
    EXPECT_TRUE(dialogOpened_);
    ASSERT_EQ(window.FilterSets().Sets.size(), 2u);
    EXPECT_EQ(window.FilterSets().Sets[1].SetName, "Photos");
}

TEST_F(MainWindowEditorsTest, NoEditorOpensWhileARunIsUnderWay) {
    WriteJobs({Job("a")});
    FrmMain& window = Start();
    FaultPlan faults;
    faults.Fail(FaultPoint::Open, Folder() + "/src-a/file.txt", EBUSY);
    std::atomic<bool> waiting{false};
    window.Runs().SetTestHooks(&faults, [&] {
        waiting = true;
        testing::WaitUntil([&] { return window.Runs().StopRequested(); });
        return false;
    });
    QTest::mouseClick(Button(1), Qt::LeftButton);
    ASSERT_TRUE(testing::WaitUntil([&] { return waiting.load(); }));
    EXPECT_FALSE(Button(4)->isEnabled());
    EXPECT_FALSE(Button(5)->isEnabled());
    window.OpenJobEditor(0);  // the job menu's edit item, had it been reachable
    window.EditFileTypes();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(widget->isVisible() && (widget->objectName() == QStringLiteral("FrmSet") ||
                                             widget->objectName() == QStringLiteral("frmFFEdit")));
    }
    window.Runs().RequestStop();
    QElapsedTimer timer;
    timer.start();
    while (window.Runs().Running() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(window.Runs().Running());
}

}  // namespace
}  // namespace tessivar::ui

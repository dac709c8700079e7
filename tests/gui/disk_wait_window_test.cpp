// What the window shows of a job that waits for its disk: the row's icon and tool tip, and
// one desktop notice naming the disk to plug in and the job.
#include <gtest/gtest.h>

#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window_controller.h"
#include "app/run_controller.h"
#include "app/services/app_services.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_message_service.h"
#include "ui/frm_main.h"

namespace tessivar::ui {
namespace {

class RecordingNotifier final : public app::Notifier {
public:
    void Show(const app::RunNotice& notice) override { shown.push_back(notice); }
    std::vector<app::RunNotice> shown;
};

TEST(DiskWaitWindowTest, TheRowShowsTheWaitAndOneNoticeSaysWhichDiskToPlugIn) {
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string stick = folder + "/stick";
    MountTables mounts;
    mounts.Mounted = folder + "/mounts";
    mounts.Fstab = folder + "/fstab";
    std::ofstream(mounts.Mounted) << "/dev/sda1 / ext4 rw 0 0\n";
    std::ofstream(mounts.Fstab) << "LABEL=STICK " + stick + " vfat noauto,user 0 0\n";
    const DateTime missed = *DateTime::FromCivil(2024, 3, 5, 9, 0, 0);
    JobRecord job = SampleJob(folder, "週備份", missed);
    job.Destination.Path = stick + "/Backup/";
    WriteSampleJobs(folder, {job});

    ManualClock clock(*DateTime::FromCivil(2024, 3, 6, 10, 0, 0));
    app::ScriptedMessageService messages;
    RecordingNotifier notifier;
    app::AppServices services;
    services.AppFolder = folder;
    services.clock = &clock;
    services.messages = &messages;
    services.trayAvailable = [] { return false; };
    services.quit = [] {};
    services.promptTick = std::chrono::milliseconds(2);
    services.notifier = &notifier;
    services.mounts = &mounts;
    FrmMain window(std::move(services));
    window.StartUp();
    QTreeWidget* list = window.findChild<QTreeWidget*>(QStringLiteral("lstJob"));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* row = list->topLevelItem(0);
    const QIcon before = row->icon(0);

    window.SchedulerTick();
    window.SchedulerTick();
    const QString tip = QStringLiteral("等待目的地磁碟：") + QString::fromStdString(stick);
    EXPECT_EQ(row->toolTip(0), tip);
    EXPECT_EQ(row->data(0, Qt::AccessibleDescriptionRole).toString(), tip);
    EXPECT_NE(row->icon(0).cacheKey(), before.cacheKey());
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].Text, QStringLiteral("插上「") + QString::fromStdString(stick) +
                                          QStringLiteral("」所在的磁碟後，就會開始備份「週備份」"));
    EXPECT_TRUE(notifier.shown[0].LogFile.empty());
    EXPECT_FALSE(window.Runs().Running());

    // Run by hand it still fails, as the user who pressed the button is told why; its
    // schedule moves on, so it waits no longer.
    list->setCurrentItem(row);
    window.RunSelectedJob();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Runs().Running(); }, 5000));
    EXPECT_EQ(window.Jobs().Jobs[0].FilesFailed, 1);
    window.SchedulerTick();
    EXPECT_NE(list->topLevelItem(0)->toolTip(0), tip);
}

}  // namespace
}  // namespace tessivar::ui

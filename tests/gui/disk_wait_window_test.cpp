// What the window shows of a job that waits for its disk: the row's icon and tool tip, and
// one desktop notice naming the disk to plug in and the job.
#include <gtest/gtest.h>

#include <QFile>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "app/services/app_services.h"
#include "support/sample_jobs.h"
#include "ui/frm_main.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

class RecordingNotifier final : public app::Notifier {
public:
    void Show(const app::RunNotice& notice) override { shown.push_back(notice); }
    std::vector<app::RunNotice> shown;
};

// The shared window, started hidden, with mount tables where the stick is known (in fstab)
// but not mounted.
class DiskWaitWindowTest : public WindowFixture {
protected:
    DiskWaitWindowTest() { showOnStart_ = false; }
    void Arrange(app::AppServices& services) override {
        services.notifier = &notifier_;
        services.mounts = &mounts_;
    }

    RecordingNotifier notifier_;
    MountTables mounts_;
};

TEST_F(DiskWaitWindowTest, TheRowShowsTheWaitAndOneNoticeSaysWhichDiskToPlugIn) {
    const std::string folder = Folder();
    const std::string stick = folder + "/stick";
    mounts_.Mounted = folder + "/mounts";
    mounts_.Fstab = folder + "/fstab";
    std::ofstream(mounts_.Mounted) << "/dev/sda1 / ext4 rw 0 0\n";
    std::ofstream(mounts_.Fstab) << "LABEL=STICK " + stick + " vfat noauto,user 0 0\n";
    const DateTime missed = *DateTime::FromCivil(2024, 3, 5, 9, 0, 0);
    JobRecord job = SampleJob(folder, "週備份", missed);
    job.Destination.Path = stick + "/Backup/";
    WriteSampleJobs(folder, {job});

    FrmMain& window = Start();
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
    ASSERT_EQ(notifier_.shown.size(), 1u);
    EXPECT_EQ(notifier_.shown[0].Text,
              QStringLiteral("插上「") + QString::fromStdString(stick) +
                  QStringLiteral("」所在的磁碟後，就會開始備份「週備份」"));
    EXPECT_TRUE(notifier_.shown[0].LogFile.empty());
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

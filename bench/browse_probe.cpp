// The backup browser's event loop while it lists a large folder, seen from inside. Builds
// the dialog on Qt's offscreen platform over a job whose one backup holds FOLDER (made
// beforehand, with its many files), opens FOLDER in the tree and lets a 10 ms timer on the
// window's thread note the longest gap between its ticks until every row is shown.
//
//   browse_probe BACKUP-ROOT FOLDER
//
// Prints one line of JSON: the rows shown, the time from the opening to the last row, the
// longest gap between ticks and the number of gaps over 100 ms. Exit status 0 when the
// folder was shown whole, 1 otherwise, 2 on bad usage. bench/browse.sh runs it.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <string>

#include "event_loop_gaps.h"
#include "platform/clock.h"
#include "ui/frm_browse.h"

namespace {

constexpr int kLimit = 120'000;  // ms: a listing that takes longer is given up

QTreeWidgetItem* TopRow(QTreeWidget* tree, const QString& name) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name) {
            return tree->topLevelItem(i);
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: browse_probe BACKUP-ROOT FOLDER\n");
        return 2;
    }
    tessivar::bench::UseOffscreenUnlessChosen();
    QApplication application(argc, argv);
    const std::string root = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);

    tessivar::JobRecord job;
    job.Name = "browse-bench";
    job.Source.Path = root + "/no-source/";
    const tessivar::SystemClock clock;
    // Only the tree is used: no restore asks anything.
    tessivar::ui::BrowseServices services;
    services.clock = &clock;
    tessivar::ui::FrmBrowse dialog(job, {tessivar::JobBackup{root, "bench", clock.Now()}},
                                   std::move(services));
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("tvwBackup"));

    tessivar::bench::EventLoopGaps probe;
    bool opened = false;
    QObject::connect(&dialog, &tessivar::ui::FrmBrowse::folderShown, [&](const QString& shown) {
        if (!opened) {
            QTreeWidgetItem* row = TopRow(tree, folder);
            if (row == nullptr) {
                QCoreApplication::exit(1);
                return;
            }
            opened = true;
            probe.Start();
            row->setExpanded(true);
        } else if (shown == folder) {
            probe.Stop();
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(kLimit, [] { QCoreApplication::exit(1); });
    dialog.show();
    const int status = QApplication::exec();
    const qint64 elapsed = opened ? probe.Elapsed() / 1'000'000 : 0;
    QTreeWidgetItem* row = TopRow(tree, folder);
    const int rows = row != nullptr ? row->childCount() : 0;
    std::printf("{\"rows\":%d,\"shown_ms\":%lld,\"longest_gap_ms\":%lld,\"gaps_over_100ms\":%ld}\n",
                rows, static_cast<long long>(elapsed),
                static_cast<long long>(probe.LongestGap() / 1'000'000), probe.SlowGaps());
    return status;
}

// The window's event loop while the run-log viewer opens a large log, seen from inside.
// Opens the log in the real viewer window on Qt's offscreen platform, lets a 10 ms timer on
// the window's thread note the longest gap between its ticks until the whole log is shown,
// and goes on a little after.
//
//   log_view_probe APP_FOLDER LOG_FILE      (LOG_FILE lies in APP_FOLDER/Log)
//
// Prints one line of JSON: the time from the open to the last piece shown, the longest
// gap between ticks, the number of gaps over 100 ms, the lines shown and the process's peak
// resident memory. Exit status 0
// when the whole log was shown, 1 otherwise, 2 on bad usage. bench/window.sh runs it.
#include <sys/resource.h>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <string>

#include "event_loop_gaps.h"
#include "ui/frm_log_view.h"

namespace {

constexpr int kSettle = 500;     // ms the window is shown before the open
constexpr int kTail = 300;       // ms the probe goes on after the last piece
constexpr int kLimit = 600'000;  // ms after which the open is given up

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: log_view_probe APP_FOLDER LOG_FILE\n");
        return 2;
    }
    tessivar::bench::UseOffscreenUnlessChosen();
    QApplication application(argc, argv);
    tessivar::ui::FrmLogView viewer(argv[1], nullptr);
    viewer.show();
    tessivar::bench::EventLoopGaps probe;

    qint64 loadNanoseconds = -1;
    bool opened = false;
    QTimer::singleShot(kSettle, [&] {
        probe.Start();
        opened = viewer.Open(argv[2]);
        if (!opened) {
            QCoreApplication::exit(1);
        }
    });
    // Whether the viewer is still reading, looked at as often as the probe ticks.
    QTimer end;
    end.setInterval(tessivar::bench::EventLoopGaps::kInterval);
    QObject::connect(&end, &QTimer::timeout, [&] {
        if (opened && loadNanoseconds < 0 && !viewer.Loading()) {
            loadNanoseconds = probe.Elapsed();
            QTimer::singleShot(kTail, [] { QCoreApplication::exit(0); });
        }
    });
    end.start();
    QTimer::singleShot(kLimit, [] { QCoreApplication::exit(1); });
    const int status = QApplication::exec();
    probe.Stop();

    const auto* text = viewer.findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
    const int lines = text != nullptr ? text->blockCount() - 1 : 0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"load_seconds\": %.6f, \"longest_gap_ms\": %.3f, \"gaps_over_100ms\": %ld, "
        "\"lines\": %d, \"peak_rss_mib\": %.1f, \"error\": \"%s\"}\n",
        static_cast<double>(loadNanoseconds) / 1e9, static_cast<double>(probe.LongestGap()) / 1e6,
        probe.SlowGaps(), lines, static_cast<double>(usage.ru_maxrss) / 1024.0,
        viewer.Viewer().Error().toStdString().c_str());
    return status == 0 && loadNanoseconds >= 0 && viewer.Viewer().Error().isEmpty() ? 0 : 1;
}

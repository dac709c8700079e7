// The main window's event loop during a run, seen from inside. Builds the real FrmMain on
// Qt's offscreen platform in an application folder of its own, writes a job file with one
// full backup job, starts up, shows the window, a second later clicks "back up every job"
// (btnTool1) and lets a 10 ms timer
// on the window's thread note the longest gap between its ticks until the run has ended.
//
//   window_probe APP_FOLDER SOURCE DESTINATION
//
// Prints one line of JSON: the run's wall time and processor time (all threads) from the
// click to the window's handling of its end, the longest gap between ticks and when it
// ended (seconds after the click), the number of ticks and of gaps over 100 ms, and what
// the run reports (files copied and failed). Exit status 0 when the run ended without
// a message box, 1 otherwise, 2 on bad usage. bench/window.sh runs it.
#include <sys/resource.h>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/runs/run_controller.h"
#include "app/services/app_services.h"
#include "event_loop_gaps.h"
#include "jobs/job_file.h"
#include "platform/clock.h"
#include "support/scripted_message_service.h"
#include "ui/frm_main.h"

namespace {

// The window is shown this long before the click.
constexpr int kSettle = 1000;  // ms
// After the run's end the probe goes on this long, so a slow end of the run is seen too.
constexpr int kTail = 300;  // ms
// A run that takes longer is given up.
constexpr int kLimit = 600'000;  // ms
constexpr const char* kJobName = "window-bench";

// Ends the event loop. Not quit(): that first closes the windows, and the main window
// refuses to close unless its exit command runs.
void Leave() {
    QCoreApplication::exit(0);
}

// Processor time of the whole process (all its threads) so far, in seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_probe APP_FOLDER SOURCE DESTINATION\n");
        return 2;
    }
    tessivar::bench::UseOffscreenUnlessChosen();
    QApplication application(argc, argv);
    const std::string appFolder = argv[1];

    // One full backup whose next run is far ahead, so the scheduler never starts it.
    tessivar::JobRecord job;
    job.Name = kJobName;
    job.Source.Path = WithSlash(argv[2]);
    job.Destination.Path = WithSlash(argv[3]);
    job.Filter = "*.*";
    job.SubFolders = true;
    job.CompareFlags = 0;
    job.IntervalDays = 1;
    job.NextRun = *tessivar::DateTime::FromCivil(2099, 1, 1);
    tessivar::JobTable table;
    table.Jobs.push_back(job);
    const tessivar::JobFileSaveResult saved = tessivar::SaveJobFile(table, appFolder);
    if (!saved.Ok()) {
        std::fprintf(stderr, "window_probe: %s\n", saved.Message.c_str());
        return 1;
    }

    const tessivar::SystemClock clock;
    tessivar::app::ScriptedMessageService messages;
    tessivar::app::AppServices services;
    services.AppFolder = appFolder;
    services.clock = &clock;
    services.messages = &messages;
    services.trayAvailable = [] { return false; };
    services.quit = [] {};
    services.beep = [] {};
    services.playSound = [] {};

    tessivar::ui::FrmMain window(std::move(services));
    window.StartUp();
    window.show();

    tessivar::bench::EventLoopGaps probe;

    qint64 runNanoseconds = -1;
    double cpuAtClick = 0;
    double runCpu = -1;
    bool stopped = false;
    // Connected after the window's own handler, so the run's time includes its end.
    QObject::connect(&window.Runs(), &tessivar::app::RunController::RunFinished,
                     [&](bool wasStopped) {
                         runNanoseconds = probe.Elapsed();
                         runCpu = CpuSeconds() - cpuAtClick;
                         stopped = wasStopped;
                         QTimer::singleShot(kTail, &application, Leave);
                     });
    QTimer::singleShot(kLimit, &application, Leave);

    auto* runAll = window.findChild<QToolButton*>(QStringLiteral("btnTool1"));
    if (runAll == nullptr || !runAll->isEnabled()) {
        std::fprintf(stderr, "window_probe: btnTool1 is missing or disabled\n");
        return 1;
    }
    // Click once the window has been on the screen for a while (painted, its fonts loaded),
    // as a user would, with the probe already ticking.
    QTimer::singleShot(kSettle, [&] {
        cpuAtClick = CpuSeconds();
        probe.Start();
        runAll->click();
    });
    QApplication::exec();
    probe.Stop();

    const tessivar::JobRecord& ran = window.Jobs().Jobs.front();
    std::printf(
        "{\"run_seconds\": %.6f, \"cpu_seconds\": %.6f, \"longest_gap_ms\": %.3f, "
        "\"longest_gap_end_s\": %.3f, \"ticks\": %ld, \"gaps_over_100ms\": %ld, "
        "\"files_copied\": %d, \"files_failed\": %d, \"log_rows\": %d, \"messages\": %zu, "
        "\"stopped\": %s}\n",
        static_cast<double>(runNanoseconds) / 1e9, runCpu,
        static_cast<double>(probe.LongestGap()) / 1e6,
        static_cast<double>(probe.LongestGapEnd()) / 1e9, probe.Ticks(), probe.SlowGaps(),
        ran.FilesCopied, ran.FilesFailed, window.LogRowCount(), messages.ShownMessages().size(),
        stopped ? "true" : "false");
    for (const auto& shown : messages.ShownMessages()) {
        std::fprintf(stderr, "window_probe: message box: %s\n", shown.text.toStdString().c_str());
    }
    const bool ok = runNanoseconds >= 0 && !stopped && messages.ShownMessages().empty();
    return ok ? 0 : 1;
}

// The main window's event loop during a run, seen from inside. Builds the real FrmMain on
// Qt's offscreen platform in an application folder of its own, writes a job file with one
// full backup job, starts up, shows the window, a second later clicks "back up every job"
// (btnTool1) and lets a 10 ms timer on the window's thread note the longest gap between its
// ticks until the run has ended.
//
//   window_probe [--stop | --exit | --estimate] APP_FOLDER SOURCE DESTINATION
//
//   --stop       once half of the source's files are done, clicks btnTool1 again (the stop)
//                and notes the longest gap from that click until the run has ended
//   --exit       once half of the source's files are done, gives the exit command as the
//                tray's menu does (the toolbar's exit is off during a run) and notes the
//                longest gap from then until the program quits
//   --estimate   runs the job twice, the destination emptied between the runs; in the
//                second run, once the files done first reach half of the files the first
//                run found, reads the window's estimate of the time left and compares it
//                with the time the run really took from there
//
// Prints one line of JSON: the run's wall time and processor time (all threads) from the
// click to the window's handling of its end, the longest gap between ticks and when it
// ended (seconds after the click), the number of ticks and of gaps over 100 ms, what the
// run reports (files copied and failed), and the figures of the chosen case. Exit status 0
// when the case went as it should (a plain run ended, a stop stopped it, an exit quit)
// without a message box, 1 otherwise, 2 on bad usage. bench/window.sh runs it.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/runs/run_controller.h"
#include "app/services/app_services.h"
#include "engine/run_estimate.h"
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
// How often the run's progress is read for the half-way point.
constexpr int kWatch = 10;  // ms
constexpr const char* kJobName = "window-bench";

enum class Case { Run, Stop, Exit, Estimate };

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

// The regular files under the folder, the way the job's walk counts them.
std::int64_t CountFiles(const std::string& folder) {
    std::int64_t files = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        files += it->is_regular_file(error) ? 1 : 0;
    }
    return files;
}

// Everything inside the folder goes; the folder stays. Then the page cache is written back,
// so the next run does not pay for this one.
void Empty(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
    sync();
}

double Seconds(qint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

double Milliseconds(qint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
}

std::int64_t FilesDone(const tessivar::RunStats& stats) {
    return static_cast<std::int64_t>(stats.FilesCopied) + stats.FilesUnchanged + stats.FilesFailed;
}

}  // namespace

int main(int argc, char* argv[]) {
    Case probeCase = Case::Run;
    int first = 1;
    if (argc == 5) {
        const std::string option = argv[1];
        probeCase = option == "--stop"       ? Case::Stop
                    : option == "--exit"     ? Case::Exit
                    : option == "--estimate" ? Case::Estimate
                                             : Case::Run;
        first = probeCase == Case::Run ? argc : 2;
    }
    if (argc - first != 3) {
        std::fprintf(stderr,
                     "usage: window_probe [--stop | --exit | --estimate] APP_FOLDER SOURCE "
                     "DESTINATION\n");
        return 2;
    }
    tessivar::bench::UseOffscreenUnlessChosen();
    QApplication application(argc, argv);
    const std::string appFolder = argv[first];
    const std::string source = argv[first + 1];
    const std::string destination = argv[first + 2];

    // One full backup whose next run is far ahead, so the scheduler never starts it.
    tessivar::JobRecord job;
    job.Name = kJobName;
    job.Source.Path = WithSlash(source);
    job.Destination.Path = WithSlash(destination);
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
    // The stop and the exit come once half of the files are done.
    const std::int64_t sourceFiles =
        probeCase == Case::Stop || probeCase == Case::Exit ? CountFiles(source) : 0;

    tessivar::bench::EventLoopGaps probe;
    // From the stop's click or the exit command on.
    tessivar::bench::EventLoopGaps afterAction;
    qint64 actionAt = -1;
    qint64 quitAt = -1;

    const tessivar::SystemClock clock;
    tessivar::app::ScriptedMessageService messages;
    tessivar::app::AppServices services;
    services.AppFolder = appFolder;
    services.clock = &clock;
    services.messages = &messages;
    services.trayAvailable = [] { return false; };
    // The exit command ends the program here, once the run has ended.
    services.quit = [&] {
        quitAt = probe.Elapsed();
        afterAction.Stop();
        Leave();
    };
    services.beep = [] {};
    services.playSound = [] {};

    tessivar::ui::FrmMain window(std::move(services));
    window.StartUp();
    window.show();

    auto* runAll = window.findChild<QToolButton*>(QStringLiteral("btnTool1"));
    if (runAll == nullptr || !runAll->isEnabled()) {
        std::fprintf(stderr, "window_probe: btnTool1 is missing or disabled\n");
        return 1;
    }

    qint64 runNanoseconds = -1;
    double cpuAtClick = 0;
    double runCpu = -1;
    bool stopped = false;
    int runsEnded = 0;
    std::int64_t filesAtAction = -1;
    // The estimate at half-way of the second run.
    std::int64_t expectedFiles = 0;
    std::int64_t filesAtHalf = -1;
    std::int64_t estimatedLeft = -1;
    qint64 halfAt = -1;

    const auto click = [&] {
        cpuAtClick = CpuSeconds();
        probe.Start();
        runAll->click();
    };
    // Connected after the window's own handler, so the run's time includes its end.
    QObject::connect(&window.Runs(), &tessivar::app::RunController::RunFinished,
                     [&](bool wasStopped) {
                         runNanoseconds = probe.Elapsed();
                         runCpu = CpuSeconds() - cpuAtClick;
                         stopped = wasStopped;
                         ++runsEnded;
                         if (probeCase == Case::Exit) {
                             return;  // the window quits once it has handled the end
                         }
                         if (probeCase == Case::Estimate && runsEnded == 1) {
                             // The first run leaves its counts in the log list; the second
                             // copies everything again.
                             QTimer::singleShot(kTail, [&] {
                                 probe.Stop();
                                 Empty(destination);
                                 QTimer::singleShot(kSettle, click);
                             });
                             return;
                         }
                         afterAction.Stop();
                         QTimer::singleShot(kTail, &application, Leave);
                     });
    QTimer::singleShot(kLimit, &application, Leave);

    // Reads the run's progress as the window does and acts at half-way.
    QTimer watch;
    watch.setInterval(kWatch);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window.Runs().Running()) {
            return;
        }
        const tessivar::ProgressState state = window.Runs().Progress().Read();
        const std::int64_t done = FilesDone(state.Stats);
        if ((probeCase == Case::Stop || probeCase == Case::Exit) && filesAtAction < 0 &&
            done * 2 >= sourceFiles) {
            filesAtAction = done;
            actionAt = probe.Elapsed();
            afterAction.Start();
            if (probeCase == Case::Stop) {
                runAll->click();
            } else {
                window.ExitProgram();
            }
        }
        if (probeCase == Case::Estimate && runsEnded == 1 && halfAt < 0 &&
            state.ExpectedFiles > 0 && done * 2 >= state.ExpectedFiles) {
            const tessivar::RunEstimate estimate = tessivar::EstimateRun(state, clock.Now());
            if (estimate.SecondsLeft >= 0) {
                expectedFiles = state.ExpectedFiles;
                filesAtHalf = done;
                estimatedLeft = estimate.SecondsLeft;
                halfAt = probe.Elapsed();
            }
        }
    });
    watch.start();

    // Click once the window has been on the screen for a while (painted, its fonts loaded),
    // as a user would, with the probe already ticking.
    QTimer::singleShot(kSettle, click);
    QApplication::exec();
    probe.Stop();
    afterAction.Stop();
    watch.stop();

    const tessivar::JobRecord& ran = window.Jobs().Jobs.front();
    std::printf(
        "{\"run_seconds\": %.6f, \"cpu_seconds\": %.6f, \"longest_gap_ms\": %.3f, "
        "\"longest_gap_end_s\": %.3f, \"ticks\": %ld, \"gaps_over_100ms\": %ld, "
        "\"files_copied\": %d, \"files_failed\": %d, \"log_rows\": %d, \"messages\": %zu, "
        "\"stopped\": %s",
        Seconds(runNanoseconds), runCpu, Milliseconds(probe.LongestGap()),
        Seconds(probe.LongestGapEnd()), probe.Ticks(), probe.SlowGaps(), ran.FilesCopied,
        ran.FilesFailed, window.LogRowCount(), messages.ShownMessages().size(),
        stopped ? "true" : "false");
    bool ok = messages.ShownMessages().empty();
    switch (probeCase) {
        case Case::Run:
            ok = ok && runNanoseconds >= 0 && !stopped;
            break;
        case Case::Stop:
            // The stop's time runs from its click to the window's handling of the run's end.
            std::printf(", \"files_at_stop\": %lld, \"stop_seconds\": %.6f, \"stop_gap_ms\": %.3f",
                        static_cast<long long>(filesAtAction),
                        actionAt < 0 ? -1.0 : Seconds(runNanoseconds - actionAt),
                        Milliseconds(afterAction.LongestGap()));
            ok = ok && actionAt >= 0 && runNanoseconds >= 0 && stopped;
            break;
        case Case::Exit:
            // The exit's time runs from the command to the program's quit.
            std::printf(", \"files_at_exit\": %lld, \"exit_seconds\": %.6f, \"exit_gap_ms\": %.3f",
                        static_cast<long long>(filesAtAction),
                        actionAt < 0 || quitAt < 0 ? -1.0 : Seconds(quitAt - actionAt),
                        Milliseconds(afterAction.LongestGap()));
            ok = ok && actionAt >= 0 && quitAt >= 0 && stopped;
            break;
        case Case::Estimate: {
            const double realLeft = halfAt < 0 ? -1.0 : Seconds(runNanoseconds - halfAt);
            const double error =
                realLeft > 0 ? std::abs(static_cast<double>(estimatedLeft) - realLeft) / realLeft
                             : -1.0;
            std::printf(
                ", \"expected_files\": %lld, \"files_at_half\": %lld, \"half_s\": %.3f, "
                "\"estimated_left_s\": %lld, \"real_left_s\": %.3f, \"estimate_error\": %.4f",
                static_cast<long long>(expectedFiles), static_cast<long long>(filesAtHalf),
                halfAt < 0 ? -1.0 : Seconds(halfAt), static_cast<long long>(estimatedLeft),
                realLeft, error);
            ok = ok && runsEnded == 2 && halfAt >= 0 && !stopped;
            break;
        }
    }
    std::printf("}\n");
    for (const auto& shown : messages.ShownMessages()) {
        std::fprintf(stderr, "window_probe: message box: %s\n", shown.text.toStdString().c_str());
    }
    return ok ? 0 : 1;
}

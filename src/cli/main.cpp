// quillmere-cli: the jobs of the window program without a window, for cron, systemd
// timers and scripts. It shares the application folder (a portable copy's own folder, else
// the user's data folder), the job file, the logs and the instance lock with the window
// program. Commands that only read run alongside the window program.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/backups_command.h"
#include "cli/command_access.h"
#include "cli/dry_run.h"
#include "cli/due_jobs.h"
#include "cli/item_commands.h"
#include "cli/job_commands.h"
#include "cli/job_file_session.h"
#include "cli/json_output.h"
#include "cli/log_command.h"
#include "cli/terminal_progress.h"
#include "cli/verify_command.h"
#include "engine/job_session.h"
#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "log/run_log.h"
#include "platform/app_folder.h"
#include "platform/instance_lock.h"
#include "platform/memory_trim.h"
#include "platform/path_template.h"

namespace tessivar::cli {
namespace {

enum ExitCode { kOk = 0, kSomeFailed = 1, kBadUsage = 2, kProgramRunning = 3 };

// The signal handler's way to the run's stop flag (an always lock-free atomic), and the
// signal that stopped the run, for the exit status 128 + its number.
StopFlag* g_stopOnSignal = nullptr;
volatile sig_atomic_t g_stopSignal = 0;

extern "C" void RequestStop(int signal) {
    g_stopSignal = signal;
    if (g_stopOnSignal != nullptr) {
        g_stopOnSignal->store(true);
    }
}

void PrintUsage(std::FILE* out, const std::string& appFolder) {
    std::fputs(
        "用法：\n"
        "  quillmere-cli list [--json]       列出所有備份專案\n"
        "  quillmere-cli run 專案名稱 ... [--json]\n"
        "                                    依序執行指定的備份專案\n"
        "  quillmere-cli run --all [--json]  依序執行所有的備份專案\n"
        "  quillmere-cli run --due [--json]  執行已到排程時間的備份專案\n"
        "  quillmere-cli run --dry-run 專案名稱 ...|--all|--due\n"
        "                                    預覽備份：列出會備份（及原因）與同步刪除的項目\n"
        "                                    和總計，不寫入任何檔案\n"
        "  quillmere-cli restore 專案名稱 [--mode 0|1|2|3]\n"
        "                                    還原最新的備份到來源資料夾（0 完整還原，1 比對檔案\n"
        "                                    大小，2 比對檔案時間，3 僅還原遺失的檔案；預設 0）；\n"
        "                                    被取代的檔案先移到資源回收筒\n"
        "  quillmere-cli restore 專案名稱 --item 路徑 [--from 備份] [--beside | --to 資料夾]\n"
        "                     [--dry-run] [--json]\n"
        "                                    只還原一個檔案或資料夾（路徑為來源中的絕對路徑或\n"
        "                                    相對於來源的路徑）：預設從含有它的最新備份還原回\n"
        "                                    原處，內容不同的現有檔案先移到資源回收筒；--from\n"
        "                                    指定備份（資料夾名稱，或日期時間：該時間或之前最新\n"
        "                                    的備份）；--beside 以「名稱 (還原 日期 時間)」存在\n"
        "                                    原檔旁；--to 存到指定的資料夾\n"
        "  quillmere-cli versions 專案名稱 路徑 [--json]\n"
        "                                    列出檔案或資料夾在各備份中的版本（最新的在前）\n"
        "  quillmere-cli verify 專案名稱 [--content] [--json]\n"
        "                                    比對備份與來源的檔案大小與時間（--content 另比對\n"
        "                                    檔案內容）\n"
        "  quillmere-cli backups 專案名稱 [--json]\n"
        "  quillmere-cli prune 專案名稱 [--dry-run] [--json]\n"
        "                                    列出專案的備份版本（最新的在前）與單獨刪除各版本\n"
        "                                    可釋放的容量\n"
        "  quillmere-cli expand 範本         以目前時間展開目標資料夾的日期標記\n"
        "  quillmere-cli log [專案名稱|紀錄檔]\n"
        "                                    以 UTF-8 顯示專案最近一次的備份紀錄（或指定的\n"
        "                                    紀錄檔；不指定時為最近一次備份）\n"
        "  quillmere-cli log 專案名稱 --runs 列出專案過去的執行（最新的在前）\n"
        "  quillmere-cli log 專案名稱 --run N\n"
        "                                    顯示第 N 次執行的紀錄（1 為最新的一次）\n"
        "  quillmere-cli add 專案名稱 --source 資料夾 [--destination 範本] [專案選項]\n"
        "                                    新增備份專案\n"
        "  quillmere-cli set 專案名稱 [--name 新名稱] [專案選項]\n"
        "                                    變更備份專案的指定欄位\n"
        "  quillmere-cli remove 專案名稱 [--yes]\n"
        "                                    移除備份專案（在終端機上先詢問）\n"
        "  quillmere-cli show 專案名稱 [--json]\n"
        "                                    顯示備份專案的所有欄位\n"
        "  quillmere-cli export 檔案 [--yes] 匯出所有的備份專案\n"
        "  quillmere-cli import 檔案         匯入備份專案（原有的設定保存為 Backup.rtm.bak）\n"
        "  quillmere-cli --help              顯示這段說明\n"
        "專案選項：\n"
        "  --mode full|incremental|sync      完整、遞增或同步備份（預設 full）\n"
        "  --compare time,size,new|none      遞增備份的比對方式（預設全部）\n"
        "  --filter 檔案類型 | --filter-set 名稱\n"
        "                                    要備份的檔案類型（預設 *.*）\n"
        "  --exclude | --no-exclude          不備份（或備份）這些檔案類型\n"
        "  --sub-folders | --no-sub-folders  包含子資料夾\n"
        "  --trash | --no-trash              同步刪除的項目移到資源回收筒（同步備份預設開啟）\n"
        "  --every N(m|h|d|w|M)[,...]        每幾分鐘、小時、天、週或月備份一次（預設 10m）\n"
        "  --skip sun,mon,...|1-7|none       不備份的星期\n"
        "  --next 日期時間                   開始備份的日期與時間（2026-12-14T09:30）\n"
        "  --versions on|off                 保留每一次備份的版本（未變更的檔案與前一版共用，\n"
        "                                    不另佔空間；目標資料夾須含日期代碼）\n"
        "  --keep-last N | --keep-days D | --keep-weeks W | --keep-months M | --keep-years Y\n"
        "                                    保留規則（0 到 9999；none 取消該規則）\n"
        "  --keep-free-gb G                  剩餘空間少於 G GB 時，先刪除最舊的版本\n"
        "  --yes                             來源資料夾不存在時仍然儲存\n"
        "選項：\n"
        "  --json                            以 JSON Lines 輸出，每個專案一行\n"
        "  --quiet-if-window-runs            放在指令之前：Tessivar 正在執行時不顯示訊息\n"
        "                                    （仍以結束代碼 3 結束）\n"
        "list、show、export、log、backups、verify、versions、prune --dry-run、run --dry-run 與\n"
        "restore --dry-run "
        "只讀取資料，可與視窗程式同時使用。\n"
        "結束代碼：0 成功（verify：備份與來源相同），1 有檔案備份失敗（verify：有差異或\n"
        "無法讀取；其他指令：無法讀寫檔案），2 用法錯誤、找不到專案或設定不被接受，\n"
        "3 Tessivar 正在執行，130 以 Ctrl-C 中斷\n",
        out);
    if (!appFolder.empty()) {
        std::fprintf(out, "資料夾：%s\n", appFolder.c_str());
    }
}

// Loads the jobs as the window program would, except that nobody answers the missed-run
// question: missed runs stay due, as when the prompt times out. A command that only reads
// leaves the job file as it is.
bool LoadJobs(JobSession& session, bool mayWrite = true) {
    TimeOutMissedRunPrompt prompt;
    const SessionLoad load = mayWrite ? session.Load(prompt) : session.LoadReadOnly();
    for (const std::string& message : load.Messages) {
        PrintCoreMessage(message);
    }
    return load.ErrorCode == 0 && !load.SaveFailed;
}

int List(const std::string& appFolder, bool json) {
    SystemClock clock;
    JobSession session(appFolder, clock);
    if (!LoadJobs(session, false)) {
        return kSomeFailed;
    }
    const JobTable& table = session.Jobs();
    const DueJobGroups due = session.DueJobs();
    if (json) {
        for (std::size_t i = 0; i < table.Jobs.size(); ++i) {
            std::printf("%s\n", JobJson(table.Jobs[i], WaitingFolderOf(due, i)).c_str());
        }
        return kOk;
    }
    if (table.Jobs.empty()) {
        std::puts("尚未建立備份工作");
        return kOk;
    }
    for (const JobRecord& job : table.Jobs) {
        const auto cells = JobListCells(job);
        std::printf("%d. %s\n", job.ListPos, job.Name.c_str());
        // The name heads the entry; every other column follows on a line of its own.
        for (int column = ColumnOf(JobColumn::Name) + 1; column < kJobListColumnCount; ++column) {
            std::printf("   %s：%s\n", kJobListColumns[column].Caption, cells[column].c_str());
        }
        if (const std::string* folder = WaitingFolderOf(due, job.TableIndex)) {
            std::printf("   %s%s\n", kWaitingForDiskLabel, folder->c_str());
        }
    }
    return kOk;
}

// Loads the jobs (mayWrite as LoadJobs takes it) and finds the named one: its entry, or
// nullopt with the exit status to end with.
std::optional<std::size_t> LoadAndFindJob(JobSession& session, std::string_view name, bool mayWrite,
                                          int& status) {
    if (!LoadJobs(session, mayWrite)) {
        status = kSomeFailed;
        return std::nullopt;
    }
    const std::optional<std::size_t> entry = session.FindByName(name);
    if (!entry) {
        ReportNoSuchJob(name);
        status = kBadUsage;
    }
    return entry;
}

// Runs the work with the stop flag wired to Ctrl-C and termination.
class StopOnSignal {
public:
    explicit StopOnSignal(StopFlag& stop) {
        g_stopOnSignal = &stop;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    ~StopOnSignal() { g_stopOnSignal = nullptr; }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;
};

// Everything a run from the command line needs around the job session: the run log, the
// stop flag wired to Ctrl-C, the progress line and what is printed of each job.
class CliRun {
public:
    CliRun(JobSession& session, const Clock& clock, bool json = false)
        : session_(session),
          clock_(clock),
          log_(session.AppFolder(), clock),
          stopOnSignal_(stop_),
          showProgress_(::isatty(STDERR_FILENO) != 0),
          terminal_(progress_, showProgress_, clock),
          json_(json) {
        PrepareRunProcess();
    }

    // Runs the jobs at these entries, printing each one's start and summary; returns the
    // exit status.
    int Run(const std::vector<std::size_t>& entries, const RunPlan& plan) {
        // Nobody reads the snapshot when there is no terminal to show it on.
        const RunEnvironment environment{session_.AppFolder(),
                                         clock_,
                                         log_,
                                         stop_,
                                         showProgress_ ? &progress_ : nullptr,
                                         nullptr,
                                         {},
                                         nullptr};
        RunSequenceHooks hooks;
        hooks.Started = [&](std::size_t position, const JobRecord& job) {
            if (!json_) {
                AnnounceJob(plan.Kind == RunKind::Restore ? "還原" : "備份", job, position + 1,
                            entries.size());
            }
            terminal_.SetJobPosition(position + 1, entries.size());
        };
        hooks.Finished = [&](std::size_t, const RunResult& result) { Print(result); };
        // Its next run must reach the job file, or the job would run again and again.
        const SessionRun run = session_.Run(entries, plan, environment, hooks, PrintCoreMessage);
        TrimWorkingSet();
        notRun_ = run.NotRun;
        return run.AnyFileFailed || run.SaveFailed ? kSomeFailed : kOk;
    }

    bool Stopped() const { return stop_.load(); }
    const std::vector<std::string>& NotRun() const { return notRun_; }

private:
    // The job's place among the command's jobs is shown when there are several.
    static void AnnounceJob(const char* what, const JobRecord& job, std::size_t number,
                            std::size_t count) {
        if (count > 1) {
            std::printf("開始%s「%s」（%zu/%zu）...\n", what, job.Name.c_str(), number, count);
        } else {
            std::printf("開始%s「%s」...\n", what, job.Name.c_str());
        }
        std::fflush(stdout);
    }

    void Print(const RunResult& result) {
        terminal_.Clear();
        if (!result.UnavailableLine.empty()) {
            std::fprintf(stderr, "%s\n", result.UnavailableLine.c_str());
        }
        if (json_) {
            std::printf("%s\n", RunJson(result).c_str());
        } else {
            std::printf("%s\n\n", WithLineFeeds(result.SummaryBlock).c_str());
        }
        std::fflush(stdout);
    }

    static std::string WithLineFeeds(const std::string& text) {
        std::string out;
        out.reserve(text.size());
        for (const char c : text) {
            if (c != '\r') {
                out += c;
            }
        }
        return out;
    }

    JobSession& session_;
    const Clock& clock_;
    RunLog log_;
    StopFlag stop_{false};
    StopOnSignal stopOnSignal_;
    ProgressSnapshot progress_;
    bool showProgress_;
    TerminalProgress terminal_;
    bool json_;
    std::vector<std::string> notRun_;
};

// "--mode" takes one digit: 0 full, 1 sizes, 2 times, 3 missing files only.
std::optional<RestoreMode> RestoreModeArgument(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    return RestoreModeFromNumber(text[0] - '0');
}

// restore --item: one file or folder from one backup.
int RestoreOneItem(const std::string& appFolder, const std::vector<std::string_view>& args,
                   const std::string& workingFolder) {
    const std::optional<ItemRestoreArguments> arguments =
        ParseItemRestoreArguments(args, workingFolder);
    if (!arguments) {
        PrintUsage(stderr, appFolder);
        return kBadUsage;
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    int status = kOk;
    const std::optional<std::size_t> entry =
        LoadAndFindJob(session, arguments->Name, !arguments->DryRun, status);
    if (!entry) {
        return status;
    }
    const std::optional<ItemRestoreRequest> request =
        ResolveItemRestore(session.Jobs().Jobs[*entry], *arguments, clock);
    if (!request) {
        return kBadUsage;
    }
    if (arguments->DryRun) {
        return PreviewItemRestoreJob(session.Jobs().Jobs[*entry], *request, clock) ? kSomeFailed
                                                                                   : kOk;
    }
    CliRun run(session, clock, arguments->Json);
    RunPlan plan;
    plan.Kind = RunKind::Restore;
    plan.Item = *request;
    return run.Run({*entry}, plan);
}

// For a command that only reads: loads the jobs without writing and hands the named one to
// `act`, whose exit status it returns.
int WithJobToRead(const std::string& appFolder, std::string_view name,
                  const std::function<int(const JobRecord& job, const Clock& clock)>& act) {
    SystemClock clock;
    JobSession session(appFolder, clock);
    int status = kOk;
    const std::optional<std::size_t> entry = LoadAndFindJob(session, name, false, status);
    return entry ? act(session.Jobs().Jobs[*entry], clock) : status;
}

int Versions(const std::string& appFolder, const VersionsArguments& arguments) {
    return WithJobToRead(appFolder, arguments.Name, [&](const JobRecord& job, const Clock& clock) {
        return PrintItemVersions(job, arguments, clock) ? kOk : kBadUsage;
    });
}

int Restore(const std::string& appFolder, const std::vector<std::string_view>& args) {
    RestoreMode mode = RestoreMode::Full;
    std::string_view name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mode" && i + 1 < args.size() && RestoreModeArgument(args[i + 1])) {
            mode = *RestoreModeArgument(args[++i]);
        } else if (name.empty() && args[i].rfind("--", 0) != 0) {
            name = args[i];
        } else {
            PrintUsage(stderr, appFolder);
            return kBadUsage;
        }
    }
    if (name.empty()) {
        PrintUsage(stderr, appFolder);
        return kBadUsage;
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    int status = kOk;
    const std::optional<std::size_t> entry = LoadAndFindJob(session, name, true, status);
    if (!entry) {
        return status;
    }
    CliRun run(session, clock);
    RunPlan plan;
    plan.Kind = RunKind::Restore;
    plan.Mode = mode;
    return run.Run({*entry}, plan);
}

int Run(const std::string& appFolder, std::vector<std::string_view> what) {
    // In JSON mode stdout holds one object per run and nothing else.
    const auto jsonFlag = std::find(what.begin(), what.end(), "--json");
    const bool json = jsonFlag != what.end();
    if (json) {
        what.erase(jsonFlag);
    }
    const bool dryRun = TakeDryRunFlag(what);
    if (dryRun && json) {
        std::fputs("預覽備份（--dry-run）沒有 JSON 輸出\n", stderr);
        return kBadUsage;
    }
    if (what.empty()) {
        PrintUsage(stderr, appFolder);
        return kBadUsage;
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    if (!LoadJobs(session, !dryRun)) {
        return kSomeFailed;
    }
    const JobTable& table = session.Jobs();
    std::vector<std::size_t> indexes;
    bool anyWaiting = false;
    if (what.size() == 1 && what[0] == "--all") {
        for (std::size_t i = 0; i < table.Jobs.size(); ++i) {
            indexes.push_back(i);
        }
    } else if (what.size() == 1 && what[0] == "--due") {
        const DueJobGroups due = session.DueJobs();
        if (!json) {
            SayWaitingJobs(table, due.Waiting);
        }
        indexes = due.ToRun;
        anyWaiting = !due.Waiting.empty();
    } else {
        for (const std::string_view name : what) {
            const std::optional<std::size_t> found = session.FindByName(name);
            if (!found) {
                ReportNoSuchJob(name);
                return kBadUsage;
            }
            indexes.push_back(*found);
        }
    }
    if (indexes.empty()) {
        // Said on a terminal only: a timer that looks every minute would fill its journal.
        if (!json && !anyWaiting && ::isatty(STDOUT_FILENO) != 0) {
            std::puts("沒有需要執行的備份專案");
        }
        return kOk;
    }
    if (dryRun) {
        return PreviewJobs(table, indexes, clock) ? kSomeFailed : kOk;
    }

    CliRun run(session, clock, json);
    const int status = run.Run(indexes, RunPlan{});
    if (!run.Stopped()) {
        return status;
    }
    // Interrupted: the caller must not take the run for a complete one.
    if (!run.NotRun().empty()) {
        std::string names;
        for (const std::string& name : run.NotRun()) {
            names += (names.empty() ? "「" : "、「") + name + "」";
        }
        std::fprintf(stderr, "備份已中斷，未執行的備份專案：%s\n", names.c_str());
    }
    return 128 + (g_stopSignal != 0 ? static_cast<int>(g_stopSignal) : SIGINT);
}

int Verify(const std::string& appFolder, const VerifyArguments& arguments) {
    return WithJobToRead(appFolder, arguments.Name, [&](const JobRecord& job, const Clock& clock) {
        return VerifyJobBackup(appFolder, job, arguments, clock) ? kOk : kSomeFailed;
    });
}

// The application folder of this user and installation, made on first use. A move of the
// data into it from beside the executable is said here, once.
AppFolderResult ResolvedAppFolder() {
    AppFolderResult folder = ResolveAppFolder(ExecutableFolder());
    if (!folder.MoveNotice.empty()) {
        std::fprintf(stderr, "%s\n", folder.MoveNotice.c_str());
    }
    return folder;
}

// The application folder; empty after saying why it cannot be had.
std::string AppFolderOrReason() {
    const AppFolderResult folder = ResolvedAppFolder();
    if (folder.ErrorCode != 0) {
        std::fprintf(stderr, "%s\n", AppFolderFailureMessage(folder).c_str());
        return {};
    }
    return folder.Folder;
}

int Main(std::vector<std::string_view> args) {
    // For timers: a refusal because the window program runs is expected there, not news.
    const bool quietIfWindowRuns = !args.empty() && args[0] == "--quiet-if-window-runs";
    if (quietIfWindowRuns) {
        args.erase(args.begin());
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        PrintUsage(stdout, ResolvedAppFolder().Folder);
        return kOk;
    }
    if (args.empty()) {
        PrintUsage(stderr, {});
        return kBadUsage;
    }
    if (args[0] == "expand" && args.size() == 2) {
        SystemClock clock;
        std::printf("%s\n", ExpandPathTemplate(args[1], clock).c_str());
        return kOk;
    }
    // Listing a job's versions only reads too.
    if (args[0] == "backups") {
        const std::string appFolder = AppFolderOrReason();
        if (appFolder.empty()) {
            return kSomeFailed;
        }
        // Relative paths in jobs mean the same as in the window program.
        if (::chdir(appFolder.c_str()) != 0) {
            std::fprintf(stderr, "無法進入程式資料夾 %s\n", appFolder.c_str());
            return kSomeFailed;
        }
        return ListBackups(appFolder, {args.begin() + 1, args.end()});
    }
    // Printing a run log only reads, so it runs beside the window program without the lock.
    if (args[0] == "log") {
        const std::string appFolder = AppFolderOrReason();
        return appFolder.empty() ? kSomeFailed
                                 : PrintRunLog(appFolder, {args.begin() + 1, args.end()});
    }
    const bool list =
        args[0] == "list" && (args.size() == 1 || (args.size() == 2 && args[1] == "--json"));
    const bool run = args[0] == "run" && args.size() >= 2;
    const bool restore = args[0] == "restore" && args.size() >= 2;
    const std::optional<VerifyArguments> verify =
        args[0] == "verify" ? ParseVerifyArguments({args.begin() + 1, args.end()}) : std::nullopt;
    const std::optional<VersionsArguments> versions =
        args[0] == "versions" ? ParseVersionsArguments({args.begin() + 1, args.end()})
                              : std::nullopt;
    const bool jobCommand = IsJobCommand(args[0]) && args.size() >= 2;
    const bool prune = args[0] == "prune" && args.size() >= 2;
    if (!list && !run && !restore && !verify && !versions && !jobCommand && !prune) {
        PrintUsage(stderr, {});
        return kBadUsage;
    }
    const std::string appFolder = AppFolderOrReason();
    if (appFolder.empty()) {
        return kSomeFailed;
    }
    InstanceLock lock;
    if (CommandWrites(args)) {
        const LockAttempt attempt = lock.TryAcquire(appFolder);
        if (attempt.Status == LockStatus::HeldElsewhere) {
            if (!quietIfWindowRuns) {
                std::fputs("Tessivar 正在執行中，請先結束視窗程式再使用命令列。\n", stderr);
            }
            return kProgramRunning;
        }
        if (!attempt.Acquired()) {
            std::fprintf(stderr, "%s\n", LockFailureMessage(appFolder, attempt.ErrorCode).c_str());
            return kSomeFailed;
        }
    }
    // Before the change of folder: folders typed for a job (and the folder a restore goes
    // into) mean what they mean where the command was given.
    if (jobCommand) {
        return RunJobCommand(appFolder, args);
    }
    const std::string workingFolder = CurrentFolder();
    // Relative paths in jobs mean the same as in the window program: relative to the
    // application folder.
    if (::chdir(appFolder.c_str()) != 0) {
        std::fprintf(stderr, "無法進入程式資料夾 %s\n", appFolder.c_str());
        return kSomeFailed;
    }
    if (list) {
        return List(appFolder, args.size() == 2);
    }
    if (verify) {
        return Verify(appFolder, *verify);
    }
    if (versions) {
        return Versions(appFolder, *versions);
    }
    if (prune) {
        return PruneBackups(appFolder, {args.begin() + 1, args.end()});
    }
    if (restore) {
        const std::vector<std::string_view> rest(args.begin() + 1, args.end());
        return RestoresOneItem(rest) ? RestoreOneItem(appFolder, rest, workingFolder)
                                     : Restore(appFolder, rest);
    }
    return Run(appFolder, std::vector<std::string_view>(args.begin() + 1, args.end()));
}

}  // namespace
}  // namespace tessivar::cli

int main(int argc, char** argv) {
    return tessivar::cli::Main(std::vector<std::string_view>(argv + 1, argv + argc));
}

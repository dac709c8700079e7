// quillmere-cli: the jobs of the window program without a window, for cron, systemd
// timers and scripts. It shares the application folder, the job file and the instance
// lock with the window program.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_file.h"
#include "jobs/job_list_text.h"
#include "platform/app_folder.h"
#include "platform/date_text.h"
#include "platform/instance_lock.h"
#include "platform/path_template.h"

namespace tessivar {
namespace {

enum ExitCode { kOk = 0, kSomeFailed = 1, kBadUsage = 2, kProgramRunning = 3 };

void PrintUsage() {
    std::fputs(
        "用法：\n"
        "  quillmere-cli list              列出所有備份專案\n"
        "  quillmere-cli expand TEMPLATE   以目前時間展開目標資料夾的日期標記\n",
        stderr);
}

int List(const std::string& appFolder) {
    InstanceLock lock;
    if (!lock.TryAcquire(appFolder)) {
        std::fputs("Tessivar 正在執行中，請先結束視窗程式再使用命令列。\n", stderr);
        return kProgramRunning;
    }
    JobTable table;
    SystemClock clock;
    // Nobody can answer here: missed runs stay due, as when the prompt times out.
    TimeOutMissedRunPrompt prompt;
    const JobFileLoadResult result = LoadJobFile(table, appFolder, clock, prompt);
    if (!result.ErrorMessage.empty()) {
        std::fprintf(stderr, "%s\n", result.ErrorMessage.c_str());
        return kSomeFailed;
    }
    if (table.Jobs.empty()) {
        std::puts("尚未建立備份工作");
        return kOk;
    }
    for (const JobRecord& job : table.Jobs) {
        const auto cells = JobListCells(job);
        std::printf("%d. %s\n", job.ListPos, job.Name.c_str());
        for (int column = 1; column < kJobListColumnCount; ++column) {
            std::printf("   %s：%s\n", kJobListColumns[column].Caption, cells[column].c_str());
        }
    }
    return kOk;
}

int Run(const std::vector<std::string_view>& args) {
    if (args.empty()) {
        PrintUsage();
        return kBadUsage;
    }
    const std::string appFolder = ExecutableFolder();
    if (args[0] == "list" && args.size() == 1) {
        return List(appFolder);
    }
    if (args[0] == "expand" && args.size() == 2) {
        SystemClock clock;
        std::printf("%s\n", ExpandPathTemplate(args[1], clock).c_str());
        return kOk;
    }
    PrintUsage();
    return kBadUsage;
}

}  // namespace
}  // namespace tessivar

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return tessivar::Run(args);
}

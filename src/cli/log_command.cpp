#include "cli/log_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "cli/log_runs.h"
#include "log/log_index.h"
#include "log/run_log_reader.h"
#include "platform/text_file.h"

namespace tessivar::cli {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The file the argument stands for: the newest run of the job of that name, else a file
// of that path. A row of the list names a file of the Log folder, or nothing is opened: the
// list is a text file anyone may edit.
LogFileChoice LogFileFor(const std::string& appFolder, std::string_view argument) {
    if (const std::optional<std::string> named = LatestRunLogFile(appFolder, argument)) {
        return ChosenLogFile(appFolder, *named);
    }
    if (!argument.empty() && IsRegularFile(std::string(argument))) {
        return {std::string(argument), {}};
    }
    return {};
}

}  // namespace

int PrintRunLog(const std::string& appFolder, const std::vector<std::string_view>& args) {
    if (args.size() == 2 && args[1] == "--runs") {
        return PrintJobRuns(appFolder, args[0]);
    }
    // 0: no run asked for (RunNumber gives 1 or more).
    const int run = args.size() == 3 && args[1] == "--run" ? RunNumber(args[2]).value_or(0) : 0;
    if (args.size() > 1 && run == 0) {
        std::fputs(
            "用法：quillmere-cli log [專案名稱|紀錄檔]\n"
            "      quillmere-cli log 專案名稱 --runs|--run N\n",
            stderr);
        return 2;
    }
    const std::string_view argument = args.empty() ? std::string_view() : args[0];
    const LogFileChoice choice =
        run > 0 ? JobRunLogFile(appFolder, argument, run) : LogFileFor(appFolder, argument);
    if (!choice.Refused.empty()) {
        std::fprintf(stderr, "備份紀錄列出的紀錄檔 %s 不在 %s 資料夾中，不予開啟\n",
                     choice.Refused.c_str(), LogFolderPath(appFolder).c_str());
        return 1;
    }
    const std::optional<std::string>& file = choice.File;
    if (!file) {
        if (run > 0) {
            std::fprintf(stderr, "備份專案「%.*s」沒有第 %d 次執行的紀錄\n",
                         static_cast<int>(argument.size()), argument.data(), run);
        } else if (argument.empty()) {
            std::fputs("尚無備份紀錄\n", stderr);
        } else {
            std::fprintf(stderr, "找不到備份專案「%.*s」的備份紀錄\n",
                         static_cast<int>(argument.size()), argument.data());
        }
        return 2;
    }
    const RunLogText log = ReadRunLogText(*file);
    if (log.ErrorCode != 0) {
        std::fprintf(stderr, "無法讀取 %s：%s\n", file->c_str(), ErrorText(log.ErrorCode).c_str());
        return 1;
    }
    std::fwrite(log.Text.data(), 1, log.Text.size(), stdout);
    return 0;
}

}  // namespace tessivar::cli

#include "cli/log_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "log/run_log_reader.h"
#include "platform/text_file.h"

namespace tessivar::cli {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The file the argument stands for: the newest run of the job of that name, else a file
// of that path.
std::optional<std::string> LogFileFor(const std::string& appFolder, std::string_view argument) {
    if (auto file = LatestRunLogFile(appFolder, argument)) {
        return file;
    }
    if (!argument.empty() && IsRegularFile(std::string(argument))) {
        return std::string(argument);
    }
    return std::nullopt;
}

}  // namespace

int PrintRunLog(const std::string& appFolder, const std::vector<std::string_view>& args) {
    if (args.size() > 1) {
        std::fputs("用法：quillmere-cli log [專案名稱|紀錄檔]\n", stderr);
        return 2;
    }
    const std::string_view argument = args.empty() ? std::string_view() : args[0];
    const std::optional<std::string> file = LogFileFor(appFolder, argument);
    if (!file) {
        if (argument.empty()) {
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

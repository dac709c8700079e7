#include "engine/progress_text.h"

#include "engine/summary.h"

namespace tessivar {

std::pair<std::string, std::string> ProgressLabels(FileOutcome outcome, std::string_view sourcePath,
                                                   std::string_view destinationPath) {
    const auto join = [](std::string_view label, std::string_view path) {
        std::string text(label);
        text.append(path);
        return text;
    };
    switch (outcome) {
        case FileOutcome::Unchanged:
            return {join("比對來源：", sourcePath), join("比對目標 (成功)：", destinationPath)};
        case FileOutcome::Failed:
            return {join("檢查來源：", sourcePath), join("備份目標 (錯誤)：", destinationPath)};
        case FileOutcome::Copied:
            return {join("檢查來源：", sourcePath), join("備份目標 (成功)：", destinationPath)};
        case FileOutcome::RestoreFailed:
            return {join("檢查來源：", sourcePath), join("還原目標 (錯誤)：", destinationPath)};
        case FileOutcome::Restored:
            return {join("檢查來源：", sourcePath), join("還原目標 (成功)：", destinationPath)};
    }
    return {};
}

std::string CopyProgressText(std::int64_t bytesDone, std::int64_t totalBytes) {
    return SizeText(bytesDone, SizeTextMode::Plain) + " / " +
           SizeText(totalBytes, SizeTextMode::Plain);
}

}  // namespace tessivar

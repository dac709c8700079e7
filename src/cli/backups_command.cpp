#include "cli/backups_command.h"

#include <cstdio>

#include "cli/job_file_session.h"
#include "cli/json_writer.h"
#include "engine/summary.h"
#include "engine/version_record.h"
#include "engine/version_size.h"
#include "platform/clock.h"
#include "platform/dated_folders.h"

namespace tessivar::cli {
namespace {

struct StatusWords {
    std::string_view Json;
    std::string_view Text;
};

StatusWords WordsOf(const ListedVersion& version) {
    if (!version.Record) {
        return {"unrecorded", "沒有紀錄 (不是由版本備份建立)"};
    }
    switch (version.Record->Status) {
        case VersionStatus::Complete:
            return {"complete", "完整"};
        case VersionStatus::Failed:
            return {"failed", "有失敗"};
        case VersionStatus::Building:
        case VersionStatus::Incomplete:
            break;
    }
    return {"incomplete", "未完成"};
}

void PrintVersion(const ListedVersion& version, bool json) {
    const VersionSize size = MeasureVersion(version.Folder);
    const StatusWords status = WordsOf(version);
    const VersionRecord* record = version.Record ? &*version.Record : nullptr;
    if (json) {
        JsonObject object;
        object.Text("folder", version.Folder)
            .TextOrNull("started", record != nullptr ? &record->Started : nullptr)
            .Text("status", status.Json)
            .Number("files", size.Files);
        if (record != nullptr) {
            object.Number("bytes_copied", record->BytesCopied);
        } else {
            object.TextOrNull("bytes_copied", nullptr);
        }
        object.Number("bytes_freed", size.BytesFreed);
        std::printf("%s\n", object.Finish().c_str());
        return;
    }
    std::printf("%s\n", version.Folder.c_str());
    if (record != nullptr) {
        std::printf("   開始時間：%s\n", record->Started.c_str());
    }
    std::printf("   狀態：%.*s\n", static_cast<int>(status.Text.size()), status.Text.data());
    std::printf("   檔案：%s\n", GroupedNumber(size.Files).c_str());
    if (record != nullptr) {
        std::printf("   本次複製容量：%s\n",
                    SizeText(record->BytesCopied, SizeTextMode::Both).c_str());
    }
    std::printf("   單獨刪除可釋放：%s\n", SizeText(size.BytesFreed, SizeTextMode::Both).c_str());
}

}  // namespace

int ListBackups(const std::string& appFolder, const std::vector<std::string_view>& args) {
    const bool json = args.size() == 2 && args[1] == "--json";
    if (args.empty() || args.size() > 2 || (args.size() == 2 && !json)) {
        std::fputs("用法：quillmere-cli backups 專案名稱 [--json]\n", stderr);
        return kJobRefused;
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    if (!LoadJobFile(session)) {
        return kJobFileFailed;
    }
    const std::optional<std::size_t> entry = session.FindByName(args[0]);
    if (!entry) {
        ReportNoSuchJob(args[0]);
        return kJobRefused;
    }
    const JobRecord& job = session.Jobs().Jobs[*entry];
    if (!HasDateFields(job.Destination.Path)) {
        if (!json) {
            std::printf("備份專案「%s」的目標資料夾沒有日期代碼，只有一份備份，沒有版本。\n",
                        job.Name.c_str());
        }
        return kJobDone;
    }
    const std::vector<ListedVersion> versions = ListVersions(job);
    if (versions.empty() && !json) {
        std::printf("備份專案「%s」還沒有任何備份版本。\n", job.Name.c_str());
    }
    for (const ListedVersion& version : versions) {
        PrintVersion(version, json);
    }
    return kJobDone;
}

}  // namespace tessivar::cli

/*
 * Implements the backups and prune commands. Each first loads the job file and finds the named job
 * through NamedJob. Backups then lists the job's dated versions, each with its record and its
 * measured size. Prune applies the job's keep rules and prints one decision per version. Output is
 * Traditional Chinese text, or with --json one JSON object per line built by JsonObject. Exit
 * statuses come from the usage checks, from NamedJob's load and lookup, and, for prune, from
 * whether any version could not be removed.
 */
#include "cli/backups_command.h"

#include <cstdio>

#include "cli/job_file_session.h"
#include "cli/json_writer.h"
#include "engine/summary.h"
#include "engine/version_prune.h"
#include "engine/version_record.h"
#include "engine/version_size.h"
#include "platform/clock.h"
#include "platform/dated_folders.h"

namespace tessivar::cli {
namespace {

// A status in two spellings: the stable word for --json output and the word shown to a person.
struct StatusWords {
    std::string_view Json;
    std::string_view Text;
};

// A version without a record is unrecorded. Building, Incomplete and Removing all fall through to
// incomplete, as does any status value outside the switch.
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
        case VersionStatus::Removing:
            break;
    }
    return {"incomplete", "未完成"};
}

// Calls MeasureVersion for every printed version. The JSON line always carries the same keys, with
// started and bytes_copied null when there is no record.
void PrintVersion(const ListedVersion& version, bool json) {
    const VersionSize size = MeasureVersion(version.Folder);
    const StatusWords status = WordsOf(version);
    // A plain pointer rather than the optional, so TextOrNull can take null for a missing record.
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
    // %.*s with an explicit length, because the status text is a string_view that need not end in
    // a null byte.
    std::printf("   狀態：%.*s\n", static_cast<int>(status.Text.size()), status.Text.data());
    std::printf("   檔案：%s\n", GroupedNumber(size.Files).c_str());
    if (record != nullptr) {
        std::printf("   本次複製容量：%s\n",
                    SizeText(record->BytesCopied, SizeTextMode::Both).c_str());
    }
    std::printf("   單獨刪除可釋放：%s\n", SizeText(size.BytesFreed, SizeTextMode::Both).c_str());
}

// The job NAME of the job file; nullopt after saying why not (exit status in *status).
std::optional<JobRecord> NamedJob(const std::string& appFolder, std::string_view name,
                                  int* status) {
    SystemClock clock;
    JobSession session(appFolder, clock);
    if (!LoadJobFile(session)) {
        *status = kJobFileFailed;
        return std::nullopt;
    }
    // The record is returned by copy, because the session that holds the table is destroyed when
    // this function returns.
    const std::optional<std::size_t> entry = session.FindByName(name);
    if (!entry) {
        ReportNoSuchJob(name);
        *status = kJobRefused;
        return std::nullopt;
    }
    return session.Jobs().Jobs[*entry];
}

// The JSON object carries the folder, the action and the rule's key. The text form shows the
// Chinese action word and the rule's human text.
void PrintDecision(std::string_view folder, bool keep, std::string_view key, std::string_view text,
                   bool json) {
    if (json) {
        std::printf("%s\n", JsonObject()
                                .Text("folder", folder)
                                .Text("action", keep ? "keep" : "remove")
                                .Text("rule", key)
                                .Finish()
                                .c_str());
        return;
    }
    std::printf("%s  %.*s（%.*s）\n", keep ? "保留" : "刪除", static_cast<int>(folder.size()),
                folder.data(), static_cast<int>(text.size()), text.data());
}

}  // namespace

int PruneBackups(const std::string& appFolder, const std::vector<std::string_view>& args) {
    bool dryRun = false;
    bool json = false;
    // An empty argument list is bad usage from the start.
    bool usage = !args.empty();
    // Options follow the job name. Each pass sets a flag, and usage becomes false on an unknown
    // word or on a flag given twice. For example, "x --json --json" fails because json is already
    // true on the second pass. An unknown word is bound to json, but the usage check returns
    // before that matters.
    for (std::size_t i = 1; i < args.size(); ++i) {
        bool& flag = args[i] == "--dry-run" ? dryRun : json;
        usage = usage && (args[i] == "--dry-run" || args[i] == "--json") && !flag;
        flag = true;
    }
    if (!usage) {
        std::fputs("用法：quillmere-cli prune 專案名稱 [--dry-run] [--json]\n", stderr);
        return kJobRefused;
    }
    int status = kJobDone;
    const std::optional<JobRecord> job = NamedJob(appFolder, args[0], &status);
    if (!job) {
        return status;
    }
    // Only a note: the prune still runs. With --json the note is left out, so every stdout line
    // stays a JSON object.
    if (!job->Keep.Any() && !json) {
        std::printf("備份專案「%s」沒有設定保留規則，所有版本都會保留。\n", job->Name.c_str());
    }
    // dryRun is passed straight through, and the decisions printed come from this one call either
    // way.
    const PruneOutcome outcome = PruneVersions(*job, dryRun, {}, nullptr);
    for (const KeepDecision& decision : outcome.Decisions) {
        PrintDecision(decision.Folder, decision.Keep, decision.Reason.Key, decision.Reason.Text,
                      json);
    }
    // Folders with no version record of this job are shown as kept, under the unrecorded key.
    for (const std::string& folder : outcome.Unrecorded) {
        PrintDecision(folder, true, "unrecorded", "沒有此專案的版本紀錄，不會刪除", json);
    }
    // Any version that could not be removed gives status 1, but only after every decision has been
    // printed.
    if (outcome.Failed > 0) {
        std::fprintf(stderr, "有 %d 個版本無法刪除。\n", outcome.Failed);
        return kJobFileFailed;
    }
    return kJobDone;
}

int ListBackups(const std::string& appFolder, const std::vector<std::string_view>& args) {
    const bool json = args.size() == 2 && args[1] == "--json";
    // Accepts exactly NAME or NAME --json; any other second word, or a third argument, is bad
    // usage.
    if (args.empty() || args.size() > 2 || (args.size() == 2 && !json)) {
        std::fputs("用法：quillmere-cli backups 專案名稱 [--json]\n", stderr);
        return kJobRefused;
    }
    int status = kJobDone;
    const std::optional<JobRecord> found = NamedJob(appFolder, args[0], &status);
    if (!found) {
        return status;
    }
    const JobRecord& job = *found;
    // A destination without date tokens holds a single backup, so there are no versions to list;
    // this still counts as success.
    if (!HasDateFields(job.Destination.Path)) {
        if (!json) {
            std::printf("備份專案「%s」的目標資料夾沒有日期代碼，只有一份備份，沒有版本。\n",
                        job.Name.c_str());
        }
        return kJobDone;
    }
    const std::vector<ListedVersion> versions = ListVersions(job);
    // With --json an empty list prints nothing at all, so stdout stays parseable.
    if (versions.empty() && !json) {
        std::printf("備份專案「%s」還沒有任何備份版本。\n", job.Name.c_str());
    }
    for (const ListedVersion& version : versions) {
        PrintVersion(version, json);
    }
    return kJobDone;
}

}  // namespace tessivar::cli

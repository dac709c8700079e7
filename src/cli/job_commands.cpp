/*
 * Implements the job-editing commands add, set, remove and show, and hands export and import to
 * their own functions. Add and set parse their options, load the job file through a JobSession and
 * pass the job to ChangeJob. ChangeJob applies the options to the editor's fields in ApplyOptions
 * and to the schedule in ApplySchedule, checks the result with ApplyJobFields, stores it in the
 * table and saves. Remove marks the job deleted and saves; show only reads. Refuse prints a
 * message on stderr and returns kJobRefused; a job file that cannot be read or saved gives
 * kJobFileFailed.
 */
#include "cli/job_commands.h"

#include <algorithm>
#include <cstdio>

#include "cli/confirm.h"
#include "cli/job_file_commands.h"
#include "cli/job_file_session.h"
#include "cli/job_options.h"
#include "cli/json_output.h"
#include "jobs/filter_set_lookup.h"
#include "jobs/filter_sets.h"
#include "jobs/job_list_text.h"
#include "jobs/job_rules.h"
#include "jobs/job_texts.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "schedule/next_run.h"
#include "schedule/schedule_checks.h"
#include "schedule/schedule_texts.h"

namespace tessivar::cli {

namespace {

// The editor beeps at an empty name without a word; a command line has to say it.
constexpr const char* kNameEmpty = "請先輸入一個專案名稱！";

// Prints the message and returns the refusal status, so a caller can refuse in one return
// statement.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kJobRefused;
}

// The filter sets as the editor lists them. Only read: the window program writes the
// default file when there is none, and the built-in sets are the same.
FilterSetTable ReadFilterSets(const std::string& appFolder) {
    FilterSetTable sets;
    std::string bytes;
    // Any read failure, a missing file included, falls back to the bytes of the built-in sets.
    if (ReadFileBytes(FilterSetFilePath(appFolder), bytes) != 0) {
        bytes = DefaultFilterSetBytes();
    }
    LoadFilterSetsFromBytes(sets, bytes);
    return sets;
}

// The schedule page: "設定時間" loads the job's schedule, the options change it, "儲存時間
// 設定" checks and stores it. Empty when stored, else the page's message.
std::optional<std::string> ApplySchedule(const JobOptions& o, DateTime now, JobRecord& job) {
    // The start is the job's current next run unless --next gives a new one; an unparsable --next
    // is refused before anything changes.
    std::optional<DateTime> start = job.NextRun;
    if (o.Next) {
        start = ParseNextRunText(*o.Next);
        if (!start) {
            return kBadDate;
        }
    }
    // The counts are ordered minutes, hours, days, weeks, months, and --every replaces all five at
    // once.
    StepCounts counts = {job.IntervalMinutes, job.IntervalHours, job.IntervalDays,
                         job.IntervalWeeks, job.IntervalMonths};
    if (o.Every) {
        counts = *o.Every;
    }
    // The page has a box for each weekday and for nothing else.
    const int weekdays = o.Skip.value_or(job.ExcludedWeekdays) & 0xFE;
    const CivilDateTime day = start->ToCivil();
    // The step choice is checked against the start's date alone, with its time of day dropped.
    if (const auto refusal =
            CheckStepChoice(counts, weekdays, DateTime::FromCivil(day.year, day.month, day.day))) {
        return refusal->Message;
    }
    // Changes go into a copy, so a refused schedule leaves the job untouched.
    JobRecord candidate = job;
    candidate.IntervalMinutes = counts[0];
    candidate.IntervalHours = counts[1];
    candidate.IntervalDays = counts[2];
    candidate.IntervalWeeks = counts[3];
    candidate.IntervalMonths = counts[4];
    candidate.ExcludedWeekdays = weekdays;
    candidate.NextRun = *start;
    if (const auto refusal = CheckStoredSchedule(ScheduleOf(candidate), now)) {
        return refusal->Message;
    }
    // Once the stored schedule passes its check, the next run is caught up to now. If
    // CatchUpNextRun gives nothing, the start stays as given.
    candidate.NextRun = CatchUpNextRun(ScheduleOf(candidate), now).value_or(candidate.NextRun);
    job = std::move(candidate);
    return std::nullopt;
}

// The options on the job page's fields, as the user would set them in the editor: a mode
// chosen anew ticks its boxes as its option button does; the comparisons belong to an
// incremental job and the trash to a sync. Empty when they fit, else why not.
std::optional<std::string> ApplyOptions(const JobOptions& o, const FilterSetTable& sets,
                                        JobFields& fields) {
    // Each typed text is checked as the editor checks it while it is typed.
    const std::pair<const std::optional<std::string>*, std::pair<std::string*, const char*>>
        texts[] = {
            {&o.Name, {&fields.Name, kFieldName}},
            {&o.Source, {&fields.Source, kFieldSource}},
            {&o.Destination, {&fields.Destination, kFieldDestination}},
            {&o.Filter, {&fields.Filter, kFieldFilter}},
        };
    // Each given text replaces its field only when TypedTextRefusal finds nothing wrong. The first
    // refusal ends the whole apply, and ChangeJob then drops the fields, including any already
    // changed.
    for (const auto& [given, target] : texts) {
        if (*given) {
            if (std::string refusal = TypedTextRefusal(target.second, **given); !refusal.empty()) {
                return refusal;
            }
            *target.first = **given;
        }
    }
    // --filter-set copies the named set's masks after the typed texts, so it overrides a --filter
    // given in the same command.
    if (o.FilterSet) {
        const int set = FindFilterSetByName(sets, *o.FilterSet);
        if (set < 0) {
            return "找不到檔案類型「" + *o.FilterSet + "」";
        }
        fields.Filter = sets.Sets[static_cast<std::size_t>(set)].Masks;
    }
    fields.Exclude = o.Exclude.value_or(fields.Exclude);
    fields.SubFolders = o.SubFolders.value_or(fields.SubFolders);
    // Only a mode different from the current one resets the boxes. Incremental ticks time, size
    // and newer-only; the other modes clear them; only sync turns on the trash. Naming the current
    // mode again leaves the boxes as they are.
    if (o.Mode && *o.Mode != fields.Mode) {
        fields.Mode = *o.Mode;
        const bool incremental = fields.Mode == BackupMode::Incremental;
        fields.CompareTime = fields.CompareSize = fields.NewerOnly = incremental;
        fields.Recycle = fields.Mode == BackupMode::Sync;
    }
    // Applied after the mode, so it overrides the boxes the mode just ticked. new needs time: time
    // plus new passes, while new alone is refused.
    if (o.Compare) {
        if (fields.Mode != BackupMode::Incremental) {
            return std::string("--compare 只適用於遞增備份（--mode incremental）");
        }
        const int flags = *o.Compare;
        if ((flags & kCompareNewOnly) != 0 && (flags & kCompareTime) == 0) {
            return std::string("--compare 的 new 須與 time 一起使用");
        }
        fields.CompareTime = (flags & kCompareTime) != 0;
        fields.CompareSize = (flags & kCompareSize) != 0;
        fields.NewerOnly = (flags & kCompareNewOnly) != 0;
    }
    // Turning the trash off is allowed in any mode; only turning it on requires sync.
    if (o.Trash) {
        if (*o.Trash && fields.Mode != BackupMode::Sync) {
            return std::string("--trash 只適用於同步備份（--mode sync）");
        }
        fields.Recycle = *o.Trash;
    }
    if (o.Versions) {
        // Turned on for a job without rules: the rules the versions page suggests.
        if (*o.Versions && !fields.Versions && !fields.Keep.Any()) {
            fields.Keep = kDefaultKeepRules;
        }
        fields.Versions = *o.Versions;
    }
    // o.Keep is matched to All() by position, and it is applied last, so a given rule overwrites
    // the matching rule, including any defaults just filled in.
    const auto rules = fields.Keep.All();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (o.Keep[i]) {
            *rules[i] = *o.Keep[i];
        }
    }
    return std::nullopt;
}

// Applies the options to the job at editIndex (-1: a new one) and saves the job file.
int ChangeJob(JobSession& session, int editIndex, JobRecord job, const JobOptions& o,
              const Clock& clock) {
    const FilterSetTable sets = ReadFilterSets(session.AppFolder());
    JobFields fields = FieldsOf(job, sets);
    // For a new job the template's name is cleared, so its name can only come from the options.
    if (editIndex < 0) {
        fields.Name.clear();
    }
    if (const auto refusal = ApplyOptions(o, sets, fields)) {
        return Refuse(*refusal);
    }
    const DateTime now = clock.Now();
    // The schedule is only touched when some option changes it; otherwise a job from set keeps the
    // next run Set caught up.
    if (o.ChangesSchedule()) {
        if (const auto refusal = ApplySchedule(o, now, job)) {
            return Refuse(*refusal);
        }
    }
    // ApplyJobFields calls the lambda only when it needs to ask about a missing source, and --yes
    // answers without asking. asked records whether anyone actually answered: a declined question
    // returns quietly, while a question nobody could see prints why.
    bool asked = false;
    const auto sourceMissing = [&] {
        if (o.Yes) {
            return true;
        }
        const Answer answer = AskOnTerminal(kSourceNotFound);
        asked = answer != Answer::NobodyToAsk;
        return answer == Answer::Yes;
    };
    const JobRefusal refusal =
        ApplyJobFields(session.Jobs(), editIndex, fields, sourceMissing, now, job);
    switch (refusal) {
        case JobRefusal::None:
            break;
        case JobRefusal::NameEmpty:
            return Refuse(kNameEmpty);
        case JobRefusal::SourceDeclined:
            return asked ? kJobRefused : Refuse(kSourceNotFound);
        case JobRefusal::DuplicateName:
        case JobRefusal::SourceEmpty:
        case JobRefusal::DestinationEmpty:
        case JobRefusal::NoComparison:
        case JobRefusal::VersionsNeedDateTokens:
        case JobRefusal::VersionsNeedComparison:
        case JobRefusal::KeepCountOutOfRange:
            return Refuse(JobRefusalMessage(refusal));
    }
    std::vector<JobRecord>& jobs = session.Jobs().Jobs;
    if (editIndex < 0) {
        // A new job gets the next table index and a list position equal to the number of jobs not
        // marked deleted. For example, 5 entries with one deleted give TableIndex 5 and ListPos 4.
        job.TableIndex = static_cast<int>(jobs.size());
        job.ListPos = static_cast<int>(
            std::count_if(jobs.begin(), jobs.end(), [](const JobRecord& j) { return !j.Deleted; }));
        jobs.push_back(job);
    } else {
        jobs[static_cast<std::size_t>(editIndex)] = job;
    }
    // The session's table is already changed when the save runs; a failed save gives
    // kJobFileFailed.
    return SaveJobs(session) ? kJobDone : kJobFileFailed;
}

// Loads the job file and finds the named job: its entry, or the exit status that refuses.
struct FoundJob {
    std::optional<std::size_t> Entry;
    int Status = kJobDone;
};

FoundJob LoadAndFind(JobSession& session, std::string_view name) {
    if (!LoadJobFile(session)) {
        return {std::nullopt, kJobFileFailed};
    }
    const std::optional<std::size_t> entry = session.FindByName(name);
    if (!entry) {
        ReportNoSuchJob(name);
        return {std::nullopt, kJobRefused};
    }
    return {entry, kJobDone};
}

int Add(const std::string& appFolder, const std::vector<std::string_view>& args,
        const std::string& workingFolder) {
    // The name must come first and must not look like an option.
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        return Refuse("用法：quillmere-cli add 專案名稱 --source 資料夾 [選項]");
    }
    const ParsedJobOptions parsed =
        ParseJobOptions({args.begin() + 1, args.end()}, false, workingFolder);
    if (!parsed.Error.empty()) {
        return Refuse(parsed.Error);
    }
    JobOptions options = parsed.Options;
    // The name goes in as an option, so it passes the same typed-text check a --name would.
    options.Name = std::string(args[0]);
    SystemClock clock;
    JobSession session(appFolder, clock);
    if (!LoadJobFile(session)) {
        return kJobFileFailed;
    }
    const int status =
        ChangeJob(session, -1, NewJobRecord(HomeFolder(), clock.Now()), options, clock);
    if (status == kJobDone) {
        // ChangeJob pushed the new job at the end, so back() is the job just added.
        std::printf("已新增備份專案「%s」\n", session.Jobs().Jobs.back().Name.c_str());
    }
    return status;
}

int Set(const std::string& appFolder, const std::vector<std::string_view>& args,
        const std::string& workingFolder) {
    // set needs the name and at least one option.
    if (args.size() < 2) {
        return Refuse("用法：quillmere-cli set 專案名稱 選項...");
    }
    const ParsedJobOptions parsed =
        ParseJobOptions({args.begin() + 1, args.end()}, true, workingFolder);
    if (!parsed.Error.empty()) {
        return Refuse(parsed.Error);
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    const FoundJob found = LoadAndFind(session, args[0]);
    if (!found.Entry) {
        return found.Status;
    }
    const std::optional<std::size_t> entry = found.Entry;
    // The editor opens a job with its schedule caught up to now.
    JobRecord job = session.Jobs().Jobs[*entry];
    job.NextRun = CatchUpNextRun(ScheduleOf(job), clock.Now()).value_or(job.NextRun);
    const int status = ChangeJob(session, static_cast<int>(*entry), job, parsed.Options, clock);
    if (status == kJobDone) {
        std::printf("已變更備份專案「%s」\n", session.Jobs().Jobs[*entry].Name.c_str());
    }
    return status;
}

int Remove(const std::string& appFolder, const std::vector<std::string_view>& args) {
    // Accepts exactly NAME or NAME --yes.
    const bool yes = args.size() == 2 && args[1] == "--yes";
    if (args.empty() || args.size() > 2 || (args.size() == 2 && !yes)) {
        return Refuse("用法：quillmere-cli remove 專案名稱 [--yes]");
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    const FoundJob found = LoadAndFind(session, args[0]);
    if (!found.Entry) {
        return found.Status;
    }
    const std::optional<std::size_t> entry = found.Entry;
    JobRecord& job = session.Jobs().Jobs[*entry];
    const std::string name = job.Name;
    if (!yes) {
        // The editor's question.
        switch (AskOnTerminal("您確定要移除【" + name + "】嗎？")) {
            case Answer::Yes:
                break;
            case Answer::No:
                return kJobRefused;
            case Answer::NobodyToAsk:
                return Refuse("要移除備份專案「" + name + "」請加上 --yes");
        }
    }
    // As the editor removes it: marked, and left out when the file is written.
    job.Deleted = true;
    if (!SaveJobs(session)) {
        return kJobFileFailed;
    }
    std::printf("已移除備份專案「%s」\n", name.c_str());
    return kJobDone;
}

std::string YesNo(bool on) {
    return on ? "是" : "否";
}

std::string ModeText(const JobRecord& job) {
    switch (job.Mode()) {
        case BackupMode::Full:
            return "完整備份";
        case BackupMode::Incremental:
            return "遞增備份";
        case BackupMode::Sync:
            return "同步備份";
    }
    // Reached only for a mode value outside the three cases.
    return {};
}

std::string CompareText(int flags) {
    std::string text;
    const std::pair<int, const char*> names[] = {
        {kCompareTime, "比對檔案時間與建立日期"},
        {kCompareSize, "比對檔案大小"},
        {kCompareNewOnly, "比對是否有新加入的檔案"},
    };
    for (const auto& [flag, name] : names) {
        if ((flags & flag) != 0) {
            // Names are joined with 、 in the fixed order time, size, new. Time plus size gives
            // "比對檔案時間與建立日期、比對檔案大小"; no flag gives 未指定.
            text += (text.empty() ? "" : "、") + std::string(name);
        }
    }
    return text.empty() ? "未指定" : text;
}

// "最新 10 個、最近 14 天每天 1 個、..." in the order of the options; "全部保留" without rules.
std::string KeepRulesText(const KeepRules& keep) {
    // Each pair wraps one rule's number, and the pairs are matched to KeepRules::All() by index,
    // so they must stay in that order.
    constexpr std::pair<const char*, const char*> kWords[KeepRules::kCount] = {
        {"最新 ", " 個"},          {"最近 ", " 天每天 1 個"},
        {"最近 ", " 週每週 1 個"}, {"最近 ", " 個月每月 1 個"},
        {"最近 ", " 年每年 1 個"}, {"剩餘空間少於 ", " GB 時先刪除最舊的版本"},
    };
    std::string text;
    const auto rules = keep.All();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Only rules that are set are shown; with just the first set to 10 the text is "最新 10 個".
        if (*rules[i]) {
            text += (text.empty() ? "" : "、") + std::string(kWords[i].first) +
                    std::to_string(**rules[i]) + kWords[i].second;
        }
    }
    return text.empty() ? "全部保留" : text;
}

int Show(const std::string& appFolder, const std::vector<std::string_view>& args) {
    const bool json = args.size() == 2 && args[1] == "--json";
    // Accepts exactly NAME or NAME --json.
    if (args.empty() || args.size() > 2 || (args.size() == 2 && !json)) {
        return Refuse("用法：quillmere-cli show 專案名稱 [--json]");
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    const FoundJob found = LoadAndFind(session, args[0]);
    if (!found.Entry) {
        return found.Status;
    }
    const std::optional<std::size_t> entry = found.Entry;
    const JobRecord& job = session.Jobs().Jobs[*entry];
    // --json prints JobJson alone, without the text columns.
    if (json) {
        std::printf("%s\n", JobJson(job).c_str());
        return kJobDone;
    }
    // The job list's columns, then what only the editor shows.
    const auto cells = JobListCells(job);
    // Captions and cells are paired by column index up to kJobListColumnCount.
    for (std::size_t column = 0; column < kJobListColumnCount; ++column) {
        std::printf("%s：%s\n", kJobListColumns[column].Caption, cells[column].c_str());
    }
    std::printf("備份方式：%s\n", ModeText(job).c_str());
    std::printf("比對方式：%s\n", CompareText(job.CompareFlags).c_str());
    std::printf("排除檔案類型：%s\n", YesNo(job.ExcludeFilter).c_str());
    std::printf("保留備份版本：%s\n", YesNo(job.Versions).c_str());
    std::printf("保留規則：%s\n", KeepRulesText(job.Keep).c_str());
    return kJobDone;
}

}  // namespace

// export and import count as job commands here but are carried out by ExportJobs and ImportJobs.
bool IsJobCommand(std::string_view command) {
    return command == "add" || command == "set" || command == "remove" || command == "show" ||
           command == "export" || command == "import";
}

int RunJobCommand(const std::string& appFolder, const std::vector<std::string_view>& args) {
    // The working folder is read once, so relative paths given to add, set, export and import
    // resolve against where the command was run.
    const std::string workingFolder = CurrentFolder();
    const std::string_view command = args.empty() ? std::string_view() : args[0];
    // rest drops the command word; with no arguments at all it is empty.
    const std::vector<std::string_view> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (command == "add") {
        return Add(appFolder, rest, workingFolder);
    }
    if (command == "set") {
        return Set(appFolder, rest, workingFolder);
    }
    if (command == "remove") {
        return Remove(appFolder, rest);
    }
    if (command == "show") {
        return Show(appFolder, rest);
    }
    if (command == "export") {
        return ExportJobs(appFolder, rest, workingFolder);
    }
    // Anything not matched above goes to ImportJobs, including an empty argument list.
    return ImportJobs(appFolder, rest, workingFolder);
}

}  // namespace tessivar::cli

/*
 * Builds the JSON text for a job, a run and a verification, each as one chained JsonObject that
 * ends in Finish(). Enum values become fixed lower-case words, and absent values go through
 * NumberOrNull or TextOrNull.
 */
#include "cli/json_output.h"

#include "cli/json_writer.h"

namespace tessivar::cli {
namespace {

// The value after the switch covers a mode outside the three named ones.
std::string_view ModeWord(BackupMode mode) {
    switch (mode) {
        case BackupMode::Full:
            return "full";
        case BackupMode::Incremental:
            return "incremental";
        case BackupMode::Sync:
            return "sync";
    }
    return "full";
}

// A verdict outside the four named ones gives an empty word.
std::string_view VerifyStatusWord(const VerifyResult& result) {
    switch (result.Verdict()) {
        case VerifyResult::Status::Match:
            return "match";
        case VerifyResult::Status::Differ:
            return "differ";
        case VerifyResult::Status::Unreadable:
            return "unreadable";
        case VerifyResult::Status::Cancelled:
            return "cancelled";
    }
    return {};
}

}  // namespace

// Cancellation takes precedence over failures; otherwise any single failed file makes the run
// "failed", even when others were copied.
std::string_view RunStatusWord(const RunResult& result) {
    if (result.Job.RunCancelled) {
        return "cancelled";
    }
    return result.Stats.FilesFailed > 0 ? "failed" : "ok";
}

// A null waitingFor comes out as null under "waiting_for_disk".
std::string JobJson(const JobRecord& job, const std::string* waitingFor) {
    JsonObject keep;
    constexpr std::string_view kKeys[KeepRules::kCount] = {"last",   "days",  "weeks",
                                                           "months", "years", "free_gb"};
    // The rules come in KeepRules::All() order, which the keys follow index by index, and each
    // rule's value goes to NumberOrNull.
    const auto rules = job.Keep.All();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        keep.NumberOrNull(kKeys[i], *rules[i]);
    }
    // An empty StableId is written as null rather than as an empty text.
    const std::string* stableId = job.StableId.empty() ? nullptr : &job.StableId;
    JsonObject interval;
    interval.Number("minutes", job.IntervalMinutes)
        .Number("hours", job.IntervalHours)
        .Number("days", job.IntervalDays)
        .Number("weeks", job.IntervalWeeks)
        .Number("months", job.IntervalMonths);
    // CompareFlags is split into three separate booleans, one per bit.
    return JsonObject()
        .Number("position", job.ListPos)
        .Text("name", job.Name)
        .Text("source", job.Source.Path)
        .Text("destination", job.Destination.Path)
        .Text("filter", job.Filter)
        .Boolean("exclude_filter", job.ExcludeFilter)
        .Boolean("sub_folders", job.SubFolders)
        .Text("mode", ModeWord(job.Mode()))
        .Boolean("compare_time", (job.CompareFlags & kCompareTime) != 0)
        .Boolean("compare_size", (job.CompareFlags & kCompareSize) != 0)
        .Boolean("new_files_only", (job.CompareFlags & kCompareNewOnly) != 0)
        .Boolean("recycle_deleted", job.RecycleDeleted)
        .Object("interval", interval)
        .Number("excluded_weekdays", job.ExcludedWeekdays)
        .Time("next_run", job.NextRun)
        .Time("last_run", job.LastRun)
        .TextOrNull("waiting_for_disk", waitingFor)
        .TextOrNull("job_id", stableId)
        .Boolean("versions", job.Versions)
        .Object("keep", keep)
        .Finish();
}

// "ended" is the job's LastRun, and source and backup use WorkPath rather than the configured
// Path.
std::string RunJson(const RunResult& result) {
    const JobRecord& job = result.Job;
    const RunStats& s = result.Stats;
    return JsonObject()
        .Text("job", job.Name)
        .Text("status", RunStatusWord(result))
        .Boolean("ftp_refused", result.FtpRefused)
        .Time("started", job.RunStart)
        .Time("ended", job.LastRun)
        .Time("next_run", job.NextRun)
        .Text("source", job.Source.WorkPath)
        .Text("backup", job.Destination.WorkPath)
        .Number("source_files", s.SourceFiles)
        .Number("folders", s.FoldersTotal)
        .Number("copied", s.FilesCopied)
        .Number("unchanged", s.FilesUnchanged)
        .Number("failed", s.FilesFailed)
        .Number("copied_with_warning", s.FilesCopiedWithWarning)
        .Number("sync_folders_deleted", s.SyncFoldersDeleted)
        .Number("sync_files_deleted", s.SyncFilesDeleted)
        .Number("trashed_folders", s.FoldersRecycled)
        .Number("trashed_files", s.FilesRecycled)
        .Number("bytes_copied", s.BytesCopied)
        .Text("log", result.Row.LogFile)
        .Finish();
}

// The log path comes from the caller, not from the result.
std::string VerifyJson(std::string_view jobName, const VerifyResult& result,
                       std::string_view logPath) {
    const VerifyCounts& c = result.Counts;
    return JsonObject()
        .Text("job", jobName)
        .Text("status", VerifyStatusWord(result))
        .Boolean("content", result.ContentCompared)
        .Time("started", result.Start)
        .Time("ended", result.End)
        .Text("source", result.SourceFolder)
        .Text("backup", result.BackupFolder)
        .Number("compared", c.FilesCompared)
        .Number("identical", c.Identical)
        .Number("missing", c.Missing)
        .Number("extra", c.Extra)
        .Number("differing", c.Differing)
        .Number("unreadable", c.Unreadable)
        .Text("log", logPath)
        .Finish();
}

}  // namespace tessivar::cli

// One backup job and the ordered table of all jobs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "schedule/schedule.h"

namespace tessivar {

// Bits of JobRecord::CompareFlags.
enum CompareFlag : std::int32_t {
    kCompareTime = 1,      // "比對檔案時間與建立日期"
    kCompareSize = 2,      // "比對檔案大小"
    kCompareNewOnly = 16,  // "比對是否有新加入的檔案"
};

enum class BackupMode { Full, Incremental, Sync };

struct JobEndpoint {
    std::string Path;      // as the user entered it; what the job file holds
    std::string WorkPath;  // the folder a run actually uses; never stored
};

// A job's identity within one session of the program: given when the job file is loaded,
// kept by the copies that runs take, never stored. A run's result finds its job by it,
// whatever has happened to the table's order meanwhile.
using JobId = std::uint64_t;

// Which versions of a dated job are kept: the newest Last, the newest of each of the last
// Days days, Weeks ISO weeks, Months months and Years years; and, while the destination has
// less than FreeGb GB free, the oldest go first. A rule that is not set is empty; no rule
// set keeps every version.
inline constexpr int kKeepCountMax = 9999;  // each rule's count is 0 to this

struct KeepRules {
    std::optional<int> Last;
    std::optional<int> Days;
    std::optional<int> Weeks;
    std::optional<int> Months;
    std::optional<int> Years;
    std::optional<int> FreeGb;

    static constexpr std::size_t kCount = 6;
    // The rules in the order they are stored and given: last, days, weeks, months, years,
    // free GB.
    std::array<std::optional<int>*, kCount> All() {
        return {&Last, &Days, &Weeks, &Months, &Years, &FreeGb};
    }
    std::array<const std::optional<int>*, kCount> All() const {
        return {&Last, &Days, &Weeks, &Months, &Years, &FreeGb};
    }

    bool Any() const { return Last || Days || Weeks || Months || Years || FreeGb; }
    bool operator==(const KeepRules&) const = default;
};

struct JobRecord {
    JobId Id = 0;  // 0: not yet given
    bool Deleted = false;
    std::int32_t ListPos = 0;
    std::int32_t TableIndex = 0;
    std::string Name;
    JobEndpoint Source;
    JobEndpoint Destination;
    std::string Filter;
    bool ExcludeFilter = false;
    bool SubFolders = false;
    std::int32_t CompareFlags = 0;
    bool SyncMode = false;
    DateTime NextRun;
    std::int32_t IntervalMinutes = 0;
    std::int32_t IntervalHours = 0;
    std::int32_t IntervalDays = 0;
    std::int32_t IntervalWeeks = 0;
    std::int32_t IntervalMonths = 0;
    std::int32_t ExcludedWeekdays = 0;  // bit 2^n: no run on weekday n (Sunday 1 .. Saturday 7)
    DateTime RunStart;
    DateTime LastRun;
    bool RunCancelled = false;
    std::int32_t FoldersTotal = 0;
    std::int32_t SyncFoldersDeleted = 0;
    std::int32_t FilesCopied = 0;
    std::int32_t SyncFilesDeleted = 0;
    std::int32_t FilesUnchanged = 0;
    std::int32_t FilesFailed = 0;
    std::int32_t FilesCopiedWithWarning = 0;
    std::int64_t BytesCopied = 0;
    bool RecycleDeleted = false;
    // Stored after the text's 17 fields, only for a job that uses them. The stable id names
    // the job in the records of its versions, whatever it is called later; it is made when
    // versions or keep rules are first set, and empty before.
    std::string StableId;
    bool Versions = false;  // every run a dated version sharing unchanged files
    KeepRules Keep;

    // Whether the job has anything to store after the text's 17 fields.
    bool UsesVersionFields() const { return !StableId.empty() || Versions || Keep.Any(); }

    BackupMode Mode() const {
        if (SyncMode) {
            return BackupMode::Sync;
        }
        return CompareFlags != 0 ? BackupMode::Incremental : BackupMode::Full;
    }
};

// The schedule fields of the job, for the next-run rule.
inline Schedule ScheduleOf(const JobRecord& job) {
    return Schedule{
        .NextRun = job.NextRun,
        .IntervalMinutes = job.IntervalMinutes,
        .IntervalHours = job.IntervalHours,
        .IntervalDays = job.IntervalDays,
        .IntervalWeeks = job.IntervalWeeks,
        .IntervalMonths = job.IntervalMonths,
        .ExcludedWeekdays = job.ExcludedWeekdays,
    };
}

// The jobs in file order; row i of the job list shows Jobs[i].
struct JobTable {
    std::vector<JobRecord> Jobs;
};

}  // namespace tessivar

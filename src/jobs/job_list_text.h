// The cell texts of the job list, one row per job.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "jobs/job_record.h"

namespace tessivar {

inline constexpr int kJobListColumnCount = 11;

// The job list's columns, left to right; kJobListColumns and JobListCells follow this order.
enum class JobColumn {
    Name,
    Source,
    Destination,
    LastRun,
    NextRun,
    Sync,
    Recycle,
    SubFolders,
    Interval,
    ExcludedWeekdays,
    FileTypes,
};
static_assert(static_cast<int>(JobColumn::FileTypes) + 1 == kJobListColumnCount);

// The column's place in the list, as the list widget counts it.
constexpr int ColumnOf(JobColumn column) {
    return static_cast<int>(column);
}
// The column's index into kJobListColumns and into the texts of JobListCells.
constexpr std::size_t IndexOf(JobColumn column) {
    return static_cast<std::size_t>(column);
}

struct JobListColumn {
    const char* Caption;
    int Width;  // pixels
    bool Centred;
};

extern const std::array<JobListColumn, kJobListColumnCount> kJobListColumns;

std::string OnOffText(bool on);                          // "啟動" / "關閉"
std::string IntervalText(const JobRecord& job);          // "每 2 小時備份一次"
std::string ExcludedWeekdaysText(const JobRecord& job);  // "週日、週六" or "未指定"
std::string DateCellText(DateTime t);                    // empty for 0

std::array<std::string, kJobListColumnCount> JobListCells(const JobRecord& job);

}  // namespace tessivar

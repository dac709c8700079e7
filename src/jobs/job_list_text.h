// The cell texts of the job list, one row per job.
#pragma once

#include <array>
#include <string>

#include "jobs/job_record.h"

namespace tessivar {

inline constexpr int kJobListColumnCount = 11;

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

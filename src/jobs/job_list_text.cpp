/*
 * Builds the job list's column captions, widths and alignment, and the texts of one row.
 * JobListCells produces the eleven cells in the JobColumn order, using the small helpers here for
 * on/off flags, the interval, the excluded weekdays and the dates.
 */
#include "jobs/job_list_text.h"

#include "platform/date_text.h"

namespace tessivar {

const std::array<JobListColumn, kJobListColumnCount> kJobListColumns = {{
    {"專案名稱", 150, false},
    {"來源資料夾", 180, false},
    {"目標資料夾", 180, false},
    {"最後備份時間", 180, true},
    {"下次備份時間", 180, true},
    {"檔案同步", 80, true},
    {"檔案回收", 80, true},
    {"子目錄", 60, true},
    {"備份時間間隔", 120, false},
    {"拒絕備份日期", 120, false},
    {"檔案類型", 80, false},
}};

std::string OnOffText(bool on) {
    return on ? "啟動" : "關閉";
}

std::string IntervalText(const JobRecord& job) {
    struct Part {
        std::int32_t Count;
        const char* Unit;
    };
    // Parts are written in this order, minutes through months, skipping any count of zero or less.
    // For example, IntervalHours 2 and the rest 0 gives "每 2 小時備份一次"; with every count 0 the text
    // is "每 備份一次".
    const Part parts[] = {{job.IntervalMinutes, " 分"},
                          {job.IntervalHours, " 小時"},
                          {job.IntervalDays, " 天"},
                          {job.IntervalWeeks, " 星期"},
                          {job.IntervalMonths, " 月"}};
    std::string text = "每 ";
    for (const Part& part : parts) {
        if (part.Count > 0) {
            text += std::to_string(part.Count);
            text += part.Unit;
        }
    }
    return text + "備份一次";
}

std::string ExcludedWeekdaysText(const JobRecord& job) {
    std::string text;
    // Only bits 1 to 7 are read, so bit 0 never shows. For example, ExcludedWeekdays 130 (2 + 128)
    // names weekdays 1 and 7, joined by "、".
    for (int weekday = 1; weekday <= 7; ++weekday) {
        if ((job.ExcludedWeekdays & (1 << weekday)) == 0) {
            continue;
        }
        if (!text.empty()) {
            text += "、";
        }
        text += WeekdayAbbreviation(weekday);
    }
    return text.empty() ? "未指定" : text;
}

std::string DateCellText(DateTime t) {
    // A zero date, as for a job that has never run, leaves the cell blank.
    return t.IsZero() ? std::string() : GeneralDateText(t);
}

std::array<std::string, kJobListColumnCount> JobListCells(const JobRecord& job) {
    return {job.Name,
            job.Source.Path,
            job.Destination.Path,
            DateCellText(job.LastRun),
            DateCellText(job.NextRun),
            OnOffText(job.SyncMode),
            OnOffText(job.RecycleDeleted),
            OnOffText(job.SubFolders),
            IntervalText(job),
            ExcludedWeekdaysText(job),
            job.Filter};
}

}  // namespace tessivar

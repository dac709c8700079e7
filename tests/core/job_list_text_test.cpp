/*
 * Checks the text the job list shows for a JobRecord: the interval sentence, the list of excluded
 * weekdays and a whole row of cells. Each test sets only the fields it checks on a default
 * JobRecord and compares the result with exact expected strings.
 */
#include <gtest/gtest.h>

#include "jobs/job_list_text.h"

namespace tessivar {
namespace {

TEST(JobListText, IntervalText) {
    struct Case {
        int Minutes, Hours, Days, Weeks, Months;
        const char* Text;
    };
    // Only positive parts appear, joined with no separator in minute, hour, day, week, month
    // order. Negative minutes are dropped like zero, and all zeros leave nothing between the two
    // fixed ends.
    const Case cases[] = {
        {0, 2, 0, 0, 0, "每 2 小時備份一次"}, {5, 2, 0, 0, 0, "每 5 分2 小時備份一次"},
        {0, 0, 0, 0, 0, "每 備份一次"},       {10, 0, 1, 1, 1, "每 10 分1 天1 星期1 月備份一次"},
        {-5, 0, 3, 0, 0, "每 3 天備份一次"},
    };
    for (const Case& c : cases) {
        JobRecord job;
        job.IntervalMinutes = c.Minutes;
        job.IntervalHours = c.Hours;
        job.IntervalDays = c.Days;
        job.IntervalWeeks = c.Weeks;
        job.IntervalMonths = c.Months;
        EXPECT_EQ(IntervalText(job), c.Text);
    }
}

TEST(JobListText, ExcludedWeekdaysText) {
    struct Case {
        int Bits;
        const char* Text;
    };
    // Bit 2 is Sunday through bit 128 Saturday, so 2|128 names Sunday and Saturday, and 254 sets
    // all seven.
    const Case cases[] = {
        {0, "未指定"},
        {2 | 128, "週日、週六"},
        {4, "週一"},
        {1 | 256, "未指定"},  // bits outside Sunday..Saturday mean nothing
        {254, "週日、週一、週二、週三、週四、週五、週六"},
    };
    for (const Case& c : cases) {
        JobRecord job;
        job.ExcludedWeekdays = c.Bits;
        EXPECT_EQ(ExcludedWeekdaysText(job), c.Text);
    }
}

TEST(JobListText, RowCells) {
    JobRecord job;
    job.Name = "相片";
    job.Source.Path = "/home/u/相片";
    job.Destination.Path = "/mnt/<yyyy>";
    job.SubFolders = true;
    // 15:07:09 shows as an afternoon 03:07:09 on a 12-hour clock, with month and day unpadded.
    job.NextRun = *DateTime::FromCivil(2006, 3, 5, 15, 7, 9);
    job.IntervalDays = 1;
    job.Filter = "*.jpg";
    job.ExcludeFilter = true;
    const auto cells = JobListCells(job);
    const std::array<std::string, kJobListColumnCount> expected = {
        "相片", "/home/u/相片",    "/mnt/<yyyy>", "",     "2006/3/5 下午 03:07:09", "關閉", "關閉",
        "啟動", "每 1 天備份一次", "未指定",      "*.jpg"};
    EXPECT_EQ(cells, expected);
}

}  // namespace
}  // namespace tessivar

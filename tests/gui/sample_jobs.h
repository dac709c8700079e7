// Jobs for the window tests, on real folders of the test's application folder: each backs
// up a source folder of its own, holding one file, into out/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/job_file.h"
#include "jobs/job_record.h"

namespace tessivar::ui {

// A daily job named name, its source folder.../src-NAME/ with file.txt, its next run given.
inline JobRecord SampleJob(const std::string& folder, const std::string& name, DateTime nextRun) {
    const std::string source = folder + "/src-" + name + "/";
    std::filesystem::create_directories(source);
    std::ofstream(source + "file.txt") << name;
    JobRecord job;
    job.Name = name;
    job.Source.Path = source;
    job.Destination.Path = folder + "/out/";
    job.Filter = "*.*";
    job.SubFolders = true;
    job.IntervalDays = 1;
    job.NextRun = nextRun;
    return job;
}

inline void WriteSampleJobs(const std::string& folder, const std::vector<JobRecord>& jobs) {
    JobTable table;
    table.Jobs = jobs;
    ASSERT_TRUE(SaveJobFile(table, folder).Ok());
}

}  // namespace tessivar::ui

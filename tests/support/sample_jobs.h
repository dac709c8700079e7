// Jobs for the tests of the window and of its controller, on real folders of the test's
// application folder: each backs up a source folder of its own, holding one file, into out/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/job_file.h"
#include "jobs/job_record.h"
#include "platform/mount_points.h"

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

// The disks as the window tests see them: one is mounted on /media, where the sample jobs
// back up, so that none of them waits for its disk on a machine that has none there.
inline MountTables MediaDiskMounted(const std::string& folder) {
    MountTables tables;
    tables.Mounted = folder + "/test-mounts";
    tables.Fstab = folder + "/test-fstab";
    std::ofstream(tables.Mounted) << "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media ext4 rw 0 0\n";
    std::ofstream(tables.Fstab) << "";
    return tables;
}

inline void WriteSampleJobs(const std::string& folder, const std::vector<JobRecord>& jobs) {
    JobTable table;
    table.Jobs = jobs;
    ASSERT_TRUE(SaveJobFile(table, folder).Ok());
}

}  // namespace tessivar::ui

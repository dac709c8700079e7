// `quillmere --versions PATH`, from the file manager: which job's source holds the path
// and what the item is in it, and what is said when no job's does.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/job_record.h"

namespace tessivar::app {

struct JobItem {
    std::size_t Entry = 0;  // the job's place in the table
    std::string Item;       // relative to its source
};

// The job whose source holds the path (absolute); of jobs whose sources lie one inside
// the other, the one with the deepest source, whose backups hold the item nearest.
std::optional<JobItem> JobHoldingPath(const JobTable& jobs, std::string_view path);

QString NotInAnyJobText(const std::string& path);

// The path as given on the command line, made absolute against the folder the program
// was started in.
std::string AbsolutePath(const std::string& path, const std::string& startFolder);

}  // namespace tessivar::app

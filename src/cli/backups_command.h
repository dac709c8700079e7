// quillmere-cli backups NAME [--json] and prune NAME [--dry-run] [--json]: the versions of a job whose destination has date
// tokens, newest first, with what each holds and what removing it alone would free. Only
// reads, so it runs beside the window program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivar::cli {

// The arguments after "backups". Exit status 0, or 2 for bad usage or an unknown job, 1
// when the job file cannot be read.
int ListBackups(const std::string& appFolder, const std::vector<std::string_view>& args);

// quillmere-cli prune NAME [--dry-run] [--json]: applies the job's keep rules now; every
// version is listed with keep or remove and the rule that decides it. Exit status 0, 1 when
// a version could not be removed (or the job file read), 2 for bad usage or an unknown job.
int PruneBackups(const std::string& appFolder, const std::vector<std::string_view>& args);

}  // namespace tessivar::cli

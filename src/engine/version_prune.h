// Removing the versions a job's keep rules no longer keep. A version goes by first taking a
// hidden name beside its dated one, then its tree and last its record; a removal that is cut
// short leaves only the hidden folder, which the next pruning of the job finishes. Where a
// renamed folder would lose what it holds, the version's record says removing instead before
// its tree goes, which keeps a cut-short removal from looking like a version. Where the
// job asks for free space, the oldest versions the rules kept go next, until there is enough
// or only the newest three complete ones are left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/keep_rules.h"
#include "jobs/job_record.h"
#include "platform/mount_points.h"

namespace tessivar {

class RunLog;

struct PruneOutcome {
    std::vector<KeepDecision> Decisions;  // every recorded version, newest first
    std::vector<std::string> Unrecorded;  // folders without a record: never touched
    int Removed = 0;
    int Failed = 0;  // versions that could not be (wholly) removed
};

// dryRun: decides and lists, removes nothing. justMade: the version the current run made.
// log: where each removal is written (nullptr: nowhere). mounts: where the mount table is
// read (nullptr: the system's).
PruneOutcome PruneVersions(const JobRecord& job, bool dryRun, std::string_view justMade,
                           RunLog* log, const MountTables* mounts = nullptr);

}  // namespace tessivar

// The rules by which a job is made or changed, shared by the job editor and the command
// line so that both store the same job for the same input: a new job's defaults, what a
// typed text may hold, and the checks of "套　用" in their order.
#pragma once

#include <functional>
#include <string>

#include "jobs/filter_sets.h"
#include "jobs/job_record.h"
#include "platform/date_time.h"

namespace tessivar {

// Why a typed text cannot be stored in the job file (a TAB, CR or LF, or a character
// outside code page 950), naming the field by its caption; empty when it can.
std::string TypedTextRefusal(const char* fieldCaption, const std::string& text);

// The destination a new job suggests: the home folder's Backup folder.
std::string DefaultDestination(const std::string& homeFolder);

// A new job as the editor fills it in: its name, the default destination, all files,
// every ten minutes from 01:00 today, caught up to now.
JobRecord NewJobRecord(const std::string& homeFolder, DateTime now);

// The masks the editor stores for a job's filter when the user leaves it alone: the masks
// of the filter set it matches, else the filter in lower case (as the editor shows it).
std::string FilterAsShown(const FilterSetTable& filterSets, const std::string& filter);

// What the job page holds when its changes are applied.
struct JobFields {
    std::string Name;
    std::string Source;
    std::string Destination;
    std::string Filter;  // the masks to store: a chosen set's masks or the typed text
    bool Exclude = false;
    bool SubFolders = false;
    BackupMode Mode = BackupMode::Full;
    bool CompareTime = false;
    bool CompareSize = false;
    bool NewerOnly = false;  // counts only with CompareTime
    bool Recycle = false;    // counts only for a sync
    // The versions page: kept as they are by a page that does not show them.
    bool Versions = false;
    KeepRules Keep;
};

// The keep rules a job gets when versions are turned on and it has none.
inline constexpr KeepRules kDefaultKeepRules{10, 14, 8, 12, 0, std::nullopt};

// A new stable id: 32 hexadecimal digits from the system's random source.
std::string NewStableJobId();

// The job page's fields for a stored job, as the editor shows them when it opens the job.
JobFields FieldsOf(const JobRecord& job, const FilterSetTable& filterSets);

enum class JobRefusal {
    None,
    NameEmpty,
    DuplicateName,
    SourceEmpty,
    SourceDeclined,  // the source folder does not exist and the user would not go on
    DestinationEmpty,
    NoComparison,
    VersionsNeedDateTokens,  // versions or keep rules on a destination without a date token
    VersionsNeedComparison,  // versions of a full backup
    KeepCountOutOfRange,
};

// The message of a refusal; empty for NameEmpty (the editor only beeps) and for
// SourceDeclined (the question was the message).
const char* JobRefusalMessage(JobRefusal refusal);

// Checks the fields in the editor's order and, when they pass, stores them into the job:
// names and paths trimmed, the folders ending in "/", the comparisons of an incremental
// job, the versions and keep rules (with a stable id once either is used), the next run
// caught up to now. The job is that of table entry editIndex, or a new
// one for -1; its name may equal no other job's in any letter case. When the source
// folder does not exist, sourceMissing is asked whether to go on. On a refusal the job is
// unchanged.
JobRefusal ApplyJobFields(const JobTable& table, int editIndex, const JobFields& fields,
                          const std::function<bool()>& sourceMissing, DateTime now, JobRecord& job);

}  // namespace tessivar

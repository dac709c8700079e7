/*
 * Turns the fields of the job edit window into a job record and back, and builds new jobs with
 * their defaults. ApplyJobFields checks the fields in a fixed order, so the first failing check
 * decides which JobRefusal comes back. It works on a copy and only writes the job once every check
 * has passed. JobRefusalMessage maps each refusal to its message, and TypedTextRefusal gives the
 * message for a typed text that the job file could not store.
 */
#include "jobs/job_rules.h"

#include <cstdio>
#include <random>

#include "jobs/filter_set_lookup.h"
#include "jobs/job_texts.h"
#include "platform/cp950.h"
#include "platform/dated_folders.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/text_case.h"
#include "schedule/next_run.h"

namespace tessivar {

namespace {

// The schedule's next run caught up to now; unchanged when the schedule has none.
DateTime CaughtUp(const JobRecord& job, DateTime now) {
    // When the schedule has no next run, value_or keeps the NextRun the job already has.
    return CatchUpNextRun(ScheduleOf(job), now).value_or(job.NextRun);
}

}  // namespace

// Returns an empty string when the text can be stored. TAB, CR and LF are checked first, so a text
// holding both a TAB and a character outside code page 950 is refused for the TAB.
std::string TypedTextRefusal(const char* fieldCaption, const std::string& text) {
    const std::string field = std::string("「") + fieldCaption + "」";
    if (text.find_first_of("\t\r\n") != std::string::npos) {
        return field + "不可含有定位字元或換行字元 (TAB、CR、LF)。";
    }
    // Raw bytes kept from the job file go back into it as they were: they pass.
    std::string bad;
    if (!EncodeCp950Lossless(text, &bad)) {
        return field + "不可含有 Big5 (字碼頁 950) 無法儲存的字元「" + bad + "」。";
    }
    return std::string();
}

std::string NewStableJobId() {
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // The 9-byte buffer holds at most eight hex digits plus the terminator, so each of the
        // four parts is eight characters and the id is 32.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        id += part;
    }
    return id;
}

std::string DefaultDestination(const std::string& homeFolder) {
    return AddBackslash(homeFolder) + "Backup/";
}

JobRecord NewJobRecord(const std::string& homeFolder, DateTime now) {
    JobRecord job;
    // TableIndex -1 marks a record that has no table row yet.
    job.TableIndex = -1;
    job.Name = kNewJobName;
    job.Destination.Path = DefaultDestination(homeFolder);
    job.Filter = "*.*";
    job.IntervalMinutes = 10;
    const CivilDateTime today = now.ToCivil();
    // The first try is 01:00 today, then caught up to now. If that civil time cannot be built, the
    // try starts from now.
    job.NextRun = DateTime::FromCivil(today.year, today.month, today.day, 1, 0, 0).value_or(now);
    job.NextRun = CaughtUp(job, now);
    return job;
}

std::string FilterAsShown(const FilterSetTable& filterSets, const std::string& filter) {
    const int set = FindFilterSetByMasks(filterSets, filter);
    // A filter matching a known filter set is shown as that set's masks text; any other filter is
    // shown lowercased.
    return set >= 0 ? filterSets.Sets[static_cast<std::size_t>(set)].Masks : LowerCaseText(filter);
}

JobFields FieldsOf(const JobRecord& job, const FilterSetTable& filterSets) {
    JobFields fields;
    fields.Name = job.Name;
    fields.Source = job.Source.Path;
    fields.Destination = job.Destination.Path;
    fields.Filter = FilterAsShown(filterSets, job.Filter);
    fields.Exclude = job.ExcludeFilter;
    fields.SubFolders = job.SubFolders;
    fields.Mode = job.Mode();
    fields.CompareTime = (job.CompareFlags & kCompareTime) != 0;
    fields.CompareSize = (job.CompareFlags & kCompareSize) != 0;
    // "Newer files only" is a refinement of the time comparison: without it, it is cleared.
    fields.NewerOnly = fields.CompareTime && (job.CompareFlags & kCompareNewOnly) != 0;
    fields.Recycle = job.RecycleDeleted;
    fields.Versions = job.Versions;
    fields.Keep = job.Keep;
    return fields;
}

// None, NameEmpty and SourceDeclined map to an empty text, so no message comes from here for them.
const char* JobRefusalMessage(JobRefusal refusal) {
    switch (refusal) {
        case JobRefusal::DuplicateName:
            return kDuplicateName;
        case JobRefusal::SourceEmpty:
            return kSourceEmpty;
        case JobRefusal::DestinationEmpty:
            return kDestinationEmpty;
        case JobRefusal::NoComparison:
            return kNoComparison;
        case JobRefusal::VersionsNeedDateTokens:
            return kVersionsNeedDateTokens;
        case JobRefusal::VersionsNeedComparison:
            return kVersionsNeedComparison;
        case JobRefusal::KeepCountOutOfRange:
            return kKeepCountOutOfRange;
        case JobRefusal::None:
        case JobRefusal::NameEmpty:
        case JobRefusal::SourceDeclined:
            return "";
    }
    return "";
}

// editIndex is the row left out of the duplicate-name check; a negative value matches no row. The
// name check is case-insensitive and also covers rows marked Deleted. Because job is only assigned
// at the end, any refusal leaves it exactly as it was.
JobRefusal ApplyJobFields(const JobTable& table, int editIndex, const JobFields& fields,
                          const std::function<bool()>& sourceMissing, DateTime now,
                          JobRecord& job) {
    JobRecord result = job;
    result.Name = TrimBlanks(fields.Name);
    if (result.Name.empty()) {
        return JobRefusal::NameEmpty;
    }
    for (std::size_t index = 0; index < table.Jobs.size(); ++index) {
        if (static_cast<int>(index) != editIndex &&
            SameTextIgnoringCase(table.Jobs[index].Name, result.Name)) {
            return JobRefusal::DuplicateName;
        }
    }
    // An empty source would become "/" once the separator is added: the whole disk.
    if (TrimBlanks(fields.Source).empty()) {
        return JobRefusal::SourceEmpty;
    }
    result.Source.Path = AddBackslash(TrimBlanks(fields.Source));
    result.Destination.Path = TrimBlanks(fields.Destination);
    // The sourceMissing callback is only asked when the folder does not exist, and a null callback
    // refuses. This happens before the empty-destination check, so the user may be asked about the
    // source even when the destination is empty.
    if (!FolderExists(result.Source.Path) && !(sourceMissing && sourceMissing())) {
        return JobRefusal::SourceDeclined;
    }
    if (result.Destination.Path.empty()) {
        return JobRefusal::DestinationEmpty;
    }
    result.Destination.Path = AddBackslash(result.Destination.Path);

    // Flags are rebuilt from scratch, and only Incremental sets any, so Full and Sync jobs store
    // 0. For example, time, newer-only and size give 1 + 16 + 2 = 19. NewerOnly counts only
    // together with CompareTime.
    result.CompareFlags = 0;
    if (fields.Mode == BackupMode::Incremental) {
        if (fields.CompareTime) {
            result.CompareFlags += kCompareTime;
            if (fields.NewerOnly) {
                result.CompareFlags += kCompareNewOnly;
            }
        }
        if (fields.CompareSize) {
            result.CompareFlags += kCompareSize;
        }
        // An incremental job without a comparison would be a full one.
        if (result.CompareFlags == 0) {
            return JobRefusal::NoComparison;
        }
    }
    // Versions and keep rules both need date tokens in the destination, and this check looks at
    // the destination after its separator was added.
    if ((fields.Versions || fields.Keep.Any()) && !HasDateFields(result.Destination.Path)) {
        return JobRefusal::VersionsNeedDateTokens;
    }
    // Sync jobs pass this check; only Full is refused.
    if (fields.Versions && fields.Mode == BackupMode::Full) {
        return JobRefusal::VersionsNeedComparison;
    }
    for (const std::optional<int>* count : fields.Keep.All()) {
        // Each rule that is set must be between 0 and 9999; for example, 10000 is refused. Rules
        // that are not set are not checked.
        if (*count && (**count < 0 || **count > kKeepCountMax)) {
            return JobRefusal::KeepCountOutOfRange;
        }
    }
    result.Versions = fields.Versions;
    result.Keep = fields.Keep;
    // A stable id is made only once, and it stays even if versions and keep rules are later
    // cleared.
    if (result.StableId.empty() && (result.Versions || result.Keep.Any())) {
        result.StableId = NewStableJobId();
    }
    result.SubFolders = fields.SubFolders;
    result.SyncMode = fields.Mode == BackupMode::Sync;
    // Recycling deleted files only applies to Sync jobs; for any other mode it is cleared.
    result.RecycleDeleted = result.SyncMode && fields.Recycle;
    result.Filter = fields.Filter;
    result.ExcludeFilter = fields.Exclude;
    // NextRun is caught up to now using the result's schedule fields.
    result.NextRun = CaughtUp(result, now);
    job = std::move(result);
    return JobRefusal::None;
}

}  // namespace tessivar

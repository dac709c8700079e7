// Verifying a job's backup: its backup folder (the newest backup, FindLatestBackup) is
// compared with the source, through the job's
// file-type filter, folder by folder. Reads only: nothing is written into either tree,
// no link is followed, no FIFO or device is opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_stats.h"
#include "jobs/job_record.h"
#include "platform/clock.h"
#include "platform/fault_plan.h"

namespace tessivar {

enum class VerifyOutcome {
    Identical,   // the copy matches its source file
    Missing,     // a source file or folder has no copy
    Extra,       // a file the filter would take, or a folder, that the source does not hold
    Differing,   // the copy differs (see VerifyDifference)
    Unreadable,  // a file or folder of either tree could not be read
};

enum class VerifyDifference {
    None,
    Kind,        // a file against a link, a folder or a special entry
    Size,        // the sizes differ
    Time,        // the modification times differ as a run's incremental comparison sees it
    Content,     // same size and time, other bytes (only with the content comparison)
    LinkTarget,  // two links pointing elsewhere (only with the content comparison)
    Attributes,  // same bytes, other extended attributes or access lists (content comparison)
};

// One item's verdict. The paths are valid during the call only. SourcePath is empty for an
// extra item, BackupPath names the copy (or where it should be).
struct VerifyItem {
    VerifyOutcome Outcome = VerifyOutcome::Identical;
    bool Folder = false;
    std::string_view SourcePath;
    std::string_view BackupPath;
    VerifyDifference Difference = VerifyDifference::None;
    // Unreadable: the side that could not be read, and errno.
    bool BackupSide = false;
    int Error = 0;

    // The path the item is known by: the source's, else the backup's.
    std::string_view Path() const { return SourcePath.empty() ? BackupPath : SourcePath; }
    // The path that could not be read, for an unreadable item.
    std::string_view UnreadablePath() const { return BackupSide ? BackupPath : SourcePath; }
};

// Receives every item's verdict on the calling thread, in name order within a folder.
class VerifySink {
public:
    virtual ~VerifySink() = default;
    virtual void OnItem(const VerifyItem& item) = 0;
};

// Files compared = the source files the filter takes; each ends identical, missing,
// differing or unreadable. Missing, extra and unreadable count folders as well: a folder
// missing from the backup counts once and its files count as missing; an extra folder
// counts once (what it holds is not listed); a folder that cannot be listed counts once
// and its files are not compared.
struct VerifyCounts {
    std::int64_t FilesCompared = 0;
    std::int64_t Identical = 0;
    std::int64_t Missing = 0;
    std::int64_t Extra = 0;
    std::int64_t Differing = 0;
    std::int64_t Unreadable = 0;
};

struct VerifyResult {
    std::string SourceFolder;  // the job's source, as entered
    std::string BackupFolder;  // the backup folder compared with it
    bool ContentCompared = false;
    bool Stopped = false;
    VerifyCounts Counts;
    DateTime Start;
    DateTime End;

    enum class Status {
        Match,       // nothing differs, everything was read
        Differ,      // something is missing, extra or different
        Unreadable,  // nothing differs, but something could not be read
        Cancelled,   // stopped before the end
    };
    Status Verdict() const {
        if (Stopped) {
            return Status::Cancelled;
        }
        if (Counts.Missing > 0 || Counts.Extra > 0 || Counts.Differing > 0) {
            return Status::Differ;
        }
        return Counts.Unreadable > 0 ? Status::Unreadable : Status::Match;
    }
    bool Matches() const { return Verdict() == Status::Match; }
};

struct VerifyOptions {
    // Compare the bytes of files (and the targets of links) whose size and time agree, and
    // the extended attributes and access lists a copy carries.
    bool Content = false;
    // Failures a test arranges (opening and listing folders, reading files); none in a real
    // verification.
    const FaultPlan* Faults = nullptr;
};

// Compares the job's backup with its source. sink may be null.
VerifyResult VerifyBackup(const JobRecord& job, VerifyOptions options, const Clock& clock,
                          const StopFlag& stop, VerifySink* sink);

}  // namespace tessivar

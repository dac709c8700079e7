// The record of one version of a job that keeps versions, and where a job's versions are.
//
// A version is the job's backup folder of one period (the destination's date tokens
// expanded, then the source folder's name): /b/2026-12-14/Docs. Its record is a small file
// beside it, never inside it, so that a restore or a verification of the version never
// meets it: /b/2026-12-14/.Docs.quillmere-version. While a new version is being made its
// folder is /b/2026-12-14/.Docs.quillmere-building, and it takes its dated name only once
// the run is over; a folder under that hidden name is never a version. Where renaming a
// folder loses what it holds (see platform/folder_rename.h) the version is made under its
// dated name instead, and its record saying "building" is what keeps it from being taken
// for a version until the run is over. A version removed there first gets a record saying
// "removing".
//
// The record is UTF-8 text of our own, one "key=value" a line, LF line ends, the first line
// "quillmere-version 1". In a value "%", CR and LF are written "%25", "%0D" and "%0A".
//   job           the job's stable id
//   status        building (the version is still being made), complete, failed (some
//                 file failed), incomplete (a run in place was stopped), removing (its
//                 removal has begun)
//   started, ended  ISO 8601 with the UTC offset
//   files, copied, unchanged, failed, shared   counts of the run that wrote the version
//   bytes_copied, bytes_shared
//   base          the version whose unchanged files this one shares; absent for none
//   stale         one line per file that failed to copy and was taken from the base
//                 version instead, relative to the version's folder
// Keys a reader does not know are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"

namespace tessivar {

enum class VersionStatus { Building, Complete, Failed, Incomplete, Removing };

struct VersionRecord {
    std::string JobId;
    VersionStatus Status = VersionStatus::Building;
    std::string Started;
    std::string Ended;
    std::int64_t Files = 0;
    std::int64_t Copied = 0;
    std::int64_t Unchanged = 0;
    std::int64_t Failed = 0;
    std::int64_t Shared = 0;
    std::int64_t BytesCopied = 0;
    std::int64_t BytesShared = 0;
    std::string Base;
    std::vector<std::string> Stale;
};

std::string FormatVersionRecord(const VersionRecord& record);
// Empty when the text is no record (its first line is not ours).
std::optional<VersionRecord> ParseVersionRecord(std::string_view text);

// The folder without its trailing "/" (but "/" itself), the form versions are named in.
std::string WithoutTrailingSlash(std::string folder);

// folder: a version's folder, with or without a trailing "/".
std::string VersionRecordPath(std::string_view folder);
std::string VersionBuildingPath(std::string_view folder);

std::optional<VersionRecord> ReadVersionRecord(std::string_view folder);

// The dated folder holds no whole backup: its record says it is still being made or is
// being removed. Such a folder is never a version, nor a backup to restore or browse.
bool IsHalfMadeVersion(std::string_view folder);
// 0, or the errno; written through a temporary file and flushed.
int WriteVersionRecord(std::string_view folder, const VersionRecord& record);

// A dated backup folder of the job: its record when it has one.
struct ListedVersion {
    std::string Folder;  // without a trailing "/"
    std::optional<VersionRecord> Record;
};

// The job's versions, newest first: the dated backup folders whose record names the job,
// and those without a record (made before the job kept versions, or by hand). A folder
// whose record names another job, and a half-made one, is left out.
std::vector<ListedVersion> ListVersions(const JobRecord& job);

// A version of the job that a run began and did not finish: the folder that holds its tree
// (its hidden folder, or the dated folder itself where it is made in place), and the dated
// folder it was being made for (whose record names the job).
struct UnfinishedVersion {
    std::string Building;
    std::string Folder;
    bool InPlace() const { return Building == Folder; }
};

// The job's unfinished versions, newest first: hidden folders whose record names the job
// and whose dated folder does not exist (or whose record still says building), then dated
// folders whose record names the job and says building.
std::vector<UnfinishedVersion> UnfinishedVersions(const JobRecord& job);

// A version being removed is first renamed to this hidden name beside its dated one, so that
// an interrupted removal never leaves a half-removed folder that looks like a version.
std::string RemovingFolderPath(std::string_view folder);
// The job's versions whose removal was cut short (Building: the hidden folder, or the dated
// one whose record says removing), newest first.
std::vector<UnfinishedVersion> InterruptedRemovals(const JobRecord& job);

}  // namespace tessivar

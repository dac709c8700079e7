/*
 * Reads and writes the small record file kept beside each version, and finds a job's versions and
 * unfinished work on disk. A record is formatted as "key=value" lines under a fixed first line,
 * with "%", CR and LF escaped, and is parsed back leniently. Path helpers derive the hidden
 * sibling names (record, building, removing) from a dated folder by putting a dot before its name
 * and a suffix after it. DatedFoldersOf lists the job's dated folders with their records.
 * ListVersions, UnfinishedVersions and InterruptedRemovals filter that listing, or hidden sibling
 * folders, by the record's job id and status.
 */
#include "engine/version_record.h"

#include <charconv>

#include "engine/summary.h"
#include "platform/dated_folders.h"
#include "platform/file_system.h"
#include "platform/path_template.h"
#include "platform/text_file.h"

namespace tessivar {
namespace {

constexpr std::string_view kFirstLine = "quillmere-version 1";
constexpr std::string_view kRecordSuffix = ".quillmere-version";
constexpr std::string_view kBuildingSuffix = ".quillmere-building";
constexpr std::string_view kRemovingSuffix = ".quillmere-removing";

// Used both ways: formatting writes the word for a status, and parsing maps a word back. A word
// not in the table leaves the status as it was.
constexpr std::pair<VersionStatus, std::string_view> kStatusWords[] = {
    {VersionStatus::Building, "building"}, {VersionStatus::Complete, "complete"},
    {VersionStatus::Failed, "failed"},     {VersionStatus::Incomplete, "incomplete"},
    {VersionStatus::Removing, "removing"},
};

// Escaping "%" as well keeps a literal "%0A" in a value intact: "a%0Ab" becomes "a%250Ab", and
// Unescaped reads "%25" as "%" and then copies "0Ab" unchanged.
std::string Escaped(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // substr clamps at the end, so a trailing "%2" or "%" is copied as it is.
        const std::string_view code = value.substr(i, 3);
        if (code == "%25" || code == "%0D" || code == "%0A") {
            out += code == "%25" ? '%' : code == "%0D" ? '\r' : '\n';
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// A value that does not parse leaves 0; parsing stops at the first non-digit, so "12x" gives 12.
std::int64_t Count(std::string_view value) {
    std::int64_t count = 0;
    std::from_chars(value.data(), value.data() + value.size(), count);
    return count;
}

// The folder's parent (with its "/") and its own name.
std::pair<std::string, std::string> SplitFolder(std::string_view folder) {
    // Trailing slashes go, but "/" alone is kept: "/b/2026-12-14/Docs/" gives {"/b/2026-12-14/",
    // "Docs"}, and a bare "Docs" gives an empty parent.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos) {
        return {std::string(), std::string(folder)};
    }
    return {std::string(folder.substr(0, slash + 1)), std::string(folder.substr(slash + 1))};
}

// The pattern of the job's backup folders, as a run names them.
std::string VersionPattern(const JobRecord& job) {
    return PathTemplatePattern(job.Destination.Path) + LastPathComponent(job.Source.Path);
}

}  // namespace

std::string WithoutTrailingSlash(std::string folder) {
    // The size check keeps "/" from becoming an empty string.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string FormatVersionRecord(const VersionRecord& r) {
    std::string text(kFirstLine);
    text += '\n';
    const auto line = [&text](std::string_view key, std::string_view value) {
        text.append(key).append("=").append(Escaped(value)).append("\n");
    };
    line("job", r.JobId);
    // A status that is missing from the table writes no status line, and parsing such a record
    // then yields Incomplete.
    for (const auto& [status, word] : kStatusWords) {
        if (status == r.Status) {
            line("status", word);
        }
    }
    line("started", r.Started);
    line("ended", r.Ended);
    const std::pair<std::string_view, std::int64_t> counts[] = {
        {"files", r.Files},
        {"copied", r.Copied},
        {"unchanged", r.Unchanged},
        {"failed", r.Failed},
        {"shared", r.Shared},
        {"bytes_copied", r.BytesCopied},
        {"bytes_shared", r.BytesShared},
    };
    for (const auto& [key, value] : counts) {
        line(key, std::to_string(value));
    }
    // An empty base writes no line, and a parsed record without one keeps Base empty, so the value
    // survives the round trip.
    if (!r.Base.empty()) {
        line("base", r.Base);
    }
    for (const std::string& stale : r.Stale) {
        line("stale", stale);
    }
    return text;
}

std::optional<VersionRecord> ParseVersionRecord(std::string_view text) {
    const std::size_t firstEnd = text.find('\n');
    // With no newline, firstEnd is npos and substr takes the whole text, so the bare first line
    // alone parses as a record with default fields.
    if (text.substr(0, firstEnd) != kFirstLine) {
        return std::nullopt;
    }
    VersionRecord r;
    r.Status = VersionStatus::Incomplete;  // a record that names no status vouches for nothing
    std::int64_t* const counts[] = {&r.Files,  &r.Copied,      &r.Unchanged,  &r.Failed,
                                    &r.Shared, &r.BytesCopied, &r.BytesShared};
    constexpr std::string_view countKeys[] = {"files",  "copied",       "unchanged",   "failed",
                                              "shared", "bytes_copied", "bytes_shared"};
    std::size_t start = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // After the last line, start passes text.size() and the loop ends.
        start = end + 1;
        // The split is at the first "=", so a value may itself contain "=".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string value = Unescaped(line.substr(equals + 1));
        if (key == "job") {
            r.JobId = value;
        } else if (key == "status") {
            for (const auto& [status, word] : kStatusWords) {
                if (word == value) {
                    r.Status = status;
                }
            }
        } else if (key == "started") {
            r.Started = value;
        } else if (key == "ended") {
            r.Ended = value;
        } else if (key == "base") {
            r.Base = value;
        } else if (key == "stale") {
            r.Stale.push_back(value);
        } else {
            // A key matching none of these falls through here without effect, which is how unknown
            // keys are ignored.
            for (std::size_t i = 0; i < std::size(countKeys); ++i) {
                if (key == countKeys[i]) {
                    *counts[i] = Count(value);
                }
            }
        }
    }
    return r;
}

std::string VersionRecordPath(std::string_view folder) {
    const auto [parent, name] = SplitFolder(folder);
    // "/b/2026-12-14/Docs" gives "/b/2026-12-14/.Docs.quillmere-version".
    return parent + "." + name + std::string(kRecordSuffix);
}

std::string VersionBuildingPath(std::string_view folder) {
    const auto [parent, name] = SplitFolder(folder);
    return parent + "." + name + std::string(kBuildingSuffix);
}

std::optional<VersionRecord> ReadVersionRecord(std::string_view folder) {
    std::string bytes;
    // A record that cannot be read is treated the same as one that is not a record: no record.
    if (ReadFileBytes(VersionRecordPath(folder), bytes) != 0) {
        return std::nullopt;
    }
    return ParseVersionRecord(bytes);
}

int WriteVersionRecord(std::string_view folder, const VersionRecord& record) {
    return WriteFileAtomically(VersionRecordPath(folder), FormatVersionRecord(record));
}

namespace {

bool IsHalfMade(const VersionRecord& record) {
    return record.Status == VersionStatus::Building || record.Status == VersionStatus::Removing;
}

// Every dated folder of the job with its record, if any, newest first.
std::vector<ListedVersion> DatedFoldersOf(const JobRecord& job) {
    std::vector<ListedVersion> folders;
    // A destination without date fields has no dated folders, so the job has no versions.
    if (!HasDateFields(job.Destination.Path)) {
        return folders;
    }
    const auto exists = [](const std::string& folder) { return FolderExists(folder); };
    for (DatedFolder& folder : DatedFoldersNewestFirst(VersionPattern(job), exists)) {
        // The path is normalized first, so the record is found however the listing spelled the
        // folder.
        ListedVersion version{WithoutTrailingSlash(std::move(folder.Path)), std::nullopt};
        version.Record = ReadVersionRecord(version.Folder);
        folders.push_back(std::move(version));
    }
    return folders;
}

// The job's dated folders whose record names it and says `status`, as unfinished work
// done in place.
std::vector<UnfinishedVersion> InPlaceWithStatus(const JobRecord& job, VersionStatus status) {
    std::vector<UnfinishedVersion> found;
    // An empty stable id never matches, even against a record whose job id is empty.
    if (job.StableId.empty()) {
        return found;
    }
    for (ListedVersion& folder : DatedFoldersOf(job)) {
        if (folder.Record && folder.Record->JobId == job.StableId &&
            folder.Record->Status == status) {
            // The same path in both fields makes InPlace() true.
            found.push_back({folder.Folder, folder.Folder});
        }
    }
    return found;
}

}  // namespace

bool IsHalfMadeVersion(std::string_view folder) {
    const std::optional<VersionRecord> record = ReadVersionRecord(folder);
    return record && IsHalfMade(*record);
}

std::vector<ListedVersion> ListVersions(const JobRecord& job) {
    std::vector<ListedVersion> versions = DatedFoldersOf(job);
    // Folders without a record stay; those whose record names another job, or says building or
    // removing, go.
    std::erase_if(versions, [&job](const ListedVersion& version) {
        return version.Record &&
               (version.Record->JobId != job.StableId || IsHalfMade(*version.Record));
    });
    return versions;
}

namespace {

// The job's hidden folders of one kind (a suffix) beside its dated ones, with the dated
// folder each stands for; only where that folder's record names the job.
std::vector<UnfinishedVersion> HiddenBesideVersions(const JobRecord& job, std::string_view suffix) {
    std::vector<UnfinishedVersion> found;
    if (!HasDateFields(job.Destination.Path) || job.StableId.empty()) {
        return found;
    }
    const std::string pattern = VersionPattern(job);
    const std::size_t slash = pattern.rfind('/');
    // The hidden pattern puts a dot before the last component and appends the suffix; with no "/",
    // slash+1 wraps to 0 and the dot leads the whole pattern.
    const std::string hidden =
        pattern.substr(0, slash + 1) + "." + pattern.substr(slash + 1) + std::string(suffix);
    const auto exists = [](const std::string& folder) { return FolderExists(folder); };
    for (DatedFolder& folder : DatedFoldersNewestFirst(hidden, exists)) {
        UnfinishedVersion version;
        version.Building = WithoutTrailingSlash(std::move(folder.Path));
        const auto [parent, name] = SplitFolder(version.Building);
        // The dot and suffix are stripped: ".Docs.quillmere-building" (24 chars, suffix 19) gives
        // substr(1, 4), which is "Docs".
        version.Folder = parent + name.substr(1, name.size() - 1 - suffix.size());
        const std::optional<VersionRecord> record = ReadVersionRecord(version.Folder);
        // The record is read at the dated name, since it is kept beside the dated folder, not
        // beside the hidden one.
        if (record && record->JobId == job.StableId) {
            found.push_back(std::move(version));
        }
    }
    return found;
}

}  // namespace

std::vector<UnfinishedVersion> UnfinishedVersions(const JobRecord& job) {
    std::vector<UnfinishedVersion> unfinished = HiddenBesideVersions(job, kBuildingSuffix);
    // A run killed between the record's last write and the rename leaves a complete record
    // beside a folder that is still hidden.
    std::erase_if(unfinished, [](const UnfinishedVersion& version) {
        // A hidden folder is dropped when no record exists, or when the record has moved past
        // building and the dated folder exists. A complete record whose dated folder is still
        // missing is kept.
        const std::optional<VersionRecord> record = ReadVersionRecord(version.Folder);
        return !record ||
               (record->Status != VersionStatus::Building && FolderExists(version.Folder));
    });
    // Folders made in place come after the hidden ones, each newest first within its group.
    for (UnfinishedVersion& inPlace : InPlaceWithStatus(job, VersionStatus::Building)) {
        unfinished.push_back(std::move(inPlace));
    }
    return unfinished;
}

std::string RemovingFolderPath(std::string_view folder) {
    const auto [parent, name] = SplitFolder(folder);
    return parent + "." + name + std::string(kRemovingSuffix);
}

std::vector<UnfinishedVersion> InterruptedRemovals(const JobRecord& job) {
    // A hidden removing folder is taken whatever its record's status; the in-place ones must say
    // removing.
    std::vector<UnfinishedVersion> removals = HiddenBesideVersions(job, kRemovingSuffix);
    for (UnfinishedVersion& inPlace : InPlaceWithStatus(job, VersionStatus::Removing)) {
        removals.push_back(std::move(inPlace));
    }
    return removals;
}

}  // namespace tessivar

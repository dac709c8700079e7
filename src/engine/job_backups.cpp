/*
 * Lists a job's backups as they lie in its destination and picks one of them by name or by time. A
 * destination with date fields is matched through its template's pattern followed by the source's
 * folder name; any other destination gives the single folder BackupFolder names. Each whole folder
 * found, newest first, becomes a JobBackup carrying its folder, the name shown to the user and the
 * time its run started. FindBackupByName and NewestBackupAtOrBefore search that list.
 */
#include "engine/job_backups.h"

#include "engine/summary.h"
#include "engine/version_record.h"
#include "platform/dated_folders.h"
#include "platform/file_system.h"
#include "platform/path_template.h"

namespace tessivar {
namespace {

// Only one trailing slash is removed, and "/" stays "/".
std::string WithoutTrailingSlash(std::string_view path) {
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return std::string(path);
}

// "Backup" for "/home/ann/Backup/".
std::string LastFolderName(std::string_view path) {
    const std::string trimmed = WithoutTrailingSlash(path);
    const std::size_t slash = trimmed.rfind('/');
    // With no slash the whole trimmed text is the name.
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::vector<JobBackup> ListJobBackups(const JobRecord& job, const Clock& clock) {
    // The source's folder name is appended as text after the expansion, as a run does.
    const std::string name = LastPathComponent(job.Source.Path);
    const bool dated = HasDateFields(job.Destination.Path);
    const std::string pattern =
        dated ? PathTemplatePattern(job.Destination.Path) + name : BackupFolder(job, clock);
    const std::string fixedPart = FolderBeforeFirstField(job.Destination.Path);
    std::vector<JobBackup> backups;
    // A version still being made or removed in place is no backup.
    const auto whole = [](const std::string& path) {
        return FolderExists(path) && !IsHalfMadeVersion(path);
    };
    for (DatedFolder& folder : DatedFoldersNewestFirst(pattern, whole)) {
        JobBackup backup;
        backup.Folder = WithoutTrailingSlash(folder.Path);
        if (dated) {
            // Between the fixed folder and the source's name: what the fields made.
            const std::size_t end = backup.Folder.size() - name.size();
            backup.Name = WithoutTrailingSlash(backup.Folder.substr(
                fixedPart.size(), end > fixedPart.size() ? end - fixedPart.size() : 0));
        } else {
            // Undated: every backup found takes the expanded destination's last folder name.
            backup.Name = LastFolderName(ExpandPathTemplate(job.Destination.Path, clock));
        }
        // The time the folder's name gives, when it gives one, else its modification time.
        backup.Started = folder.NamedTime.value_or(folder.Modified);
        backups.push_back(std::move(backup));
    }
    return backups;
}

std::optional<JobBackup> FindBackupByName(const std::vector<JobBackup>& backups,
                                          std::string_view wanted) {
    const std::string folder = WithoutTrailingSlash(wanted);
    for (const JobBackup& backup : backups) {
        // Name is compared as given; Folder is compared after one trailing slash is dropped.
        if (backup.Name == wanted || backup.Folder == folder) {
            return backup;
        }
    }
    return std::nullopt;
}

std::optional<JobBackup> NewestBackupAtOrBefore(const std::vector<JobBackup>& backups,
                                                DateTime moment) {
    const JobBackup* best = nullptr;
    for (const JobBackup& backup : backups) {
        // Strict ">" keeps the first of equal start times, which in a newest-first list is the one
        // listed earlier.
        if (backup.Started <= moment && (best == nullptr || backup.Started > best->Started)) {
            best = &backup;
        }
    }
    return best != nullptr ? std::optional<JobBackup>(*best) : std::nullopt;
}

}  // namespace tessivar

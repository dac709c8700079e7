#include "engine/backup_location.h"

#include "engine/summary.h"
#include "engine/version_record.h"
#include "platform/dated_folders.h"
#include "platform/file_system.h"
#include "platform/path_template.h"

namespace tessivar {

LatestBackup FindLatestBackup(const JobRecord& job, const Clock& clock) {
    LatestBackup latest;
    latest.Dated = HasDateFields(job.Destination.Path);
    if (!latest.Dated) {
        latest.Folder = BackupFolder(job, clock);
        latest.Found = FolderExists(latest.Folder);
        return latest;
    }
    // The source's folder name is appended as text after the expansion, as a run does.
    const std::string name = LastPathComponent(job.Source.Path);
    // A version still being made or removed in place is no backup to restore or verify.
    const std::optional<std::string> newest = NewestDatedFolder(
        PathTemplatePattern(job.Destination.Path) + name, [](const std::string& folder) {
            return FolderExists(folder) && !IsHalfMadeVersion(folder);
        });
    if (!newest) {
        latest.Folder = job.Destination.Path + name;
        return latest;
    }
    latest.Folder = newest->substr(0, newest->size() - 1);
    latest.Found = true;
    return latest;
}

std::string DestinationFolderToOpen(const JobRecord& job, const Clock& clock) {
    const LatestBackup latest = FindLatestBackup(job, clock);
    if (!latest.Dated) {
        return ExpandPathTemplate(job.Destination.Path, clock);
    }
    if (!latest.Found) {
        return FolderBeforeFirstField(job.Destination.Path);
    }
    // The dated folder itself, where the user sees the backup's folder.
    const std::size_t slash = latest.Folder.rfind('/');
    return slash == std::string::npos ? latest.Folder : latest.Folder.substr(0, slash + 1);
}

}  // namespace tessivar

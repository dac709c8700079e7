#include "engine/job_walk.h"

#include <cerrno>

#include "platform/file_system.h"
#include "platform/mount_points.h"
#include "platform/path_rules.h"

namespace tessivar {

void WalkJob(const JobRecord& job, RunStats& stats, WalkServices services, WalkRules rules) {
    RunReporter& reporter = services.Reporter;
    if (PathKindOf(job.Source.Path) == PathKind::Ftp ||
        PathKindOf(job.Destination.Path) == PathKind::Ftp) {
        // An ftp address is no local path: nothing is made or read on the local disk.
        reporter.Beep();
        reporter.FtpRefused(PathKindOf(job.Source.Path) == PathKind::Ftp ? job.Source.Path
                                                                         : job.Destination.Path);
    } else if (const std::optional<std::string> backupMount =
                   reporter.Restore()
                       ? UnmountedMountPointOf(job.Source.WorkPath, services.Mounts != nullptr
                                                                        ? *services.Mounts
                                                                        : MountTables{})
                       : std::nullopt) {
        // A restore from a stick that is not plugged in: what lies there is no backup.
        reporter.Beep();
        reporter.BackupUnavailable(AddBackslash(job.Source.WorkPath),
                                   std::string(walk_text::kMountPoint) + *backupMount +
                                       std::string(walk_text::kBackupNotMounted));
    } else if (const std::optional<std::string> mountPoint = UnmountedMountPointOf(
                   job.Destination.WorkPath,
                   services.Mounts != nullptr ? *services.Mounts : MountTables{})) {
        // A stick that is not plugged in: its folder lies on the system disk.
        reporter.DestinationUnavailable(AddBackslash(job.Destination.WorkPath),
                                        std::string(walk_text::kMountPoint) + *mountPoint +
                                            std::string(walk_text::kNothingMounted),
                                        true);
    } else if (FolderExists(job.Source.WorkPath)) {
        BackupWalk walk(job, stats, std::move(services), rules);
        walk.WalkFolder(job.Source.WorkPath, job.Destination.WorkPath);
    } else {
        reporter.Beep();
        if (reporter.Restore()) {
            // Nothing to restore from is a failed restore, never a complete one.
            reporter.BackupUnavailable(AddBackslash(job.Source.WorkPath),
                                       walk_text::kBackupMissing);
        } else {
            reporter.Folder(ItemOutcome::FolderUnreadable, job.Source.WorkPath, ENOENT);
        }
    }
}

}  // namespace tessivar

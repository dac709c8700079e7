#include "engine/run_preview.h"

#include "engine/item_restore.h"
#include "engine/job_walk.h"
#include "engine/run_reporter.h"
#include "engine/summary.h"
#include "engine/version_run.h"
#include "platform/path_template.h"

namespace tessivar {

PreviewResult PreviewJob(const JobRecord& original, const PreviewEnvironment& env) {
    PreviewResult result;
    if (env.Stop.load()) {
        return result;
    }
    result.Ran = true;
    JobRecord job = original;
    job.Source.WorkPath = job.Source.Path;
    job.Destination.WorkPath = BackupFolder(job, env.RunClock);
    result.BackupFolder = job.Destination.WorkPath;
    // A new version starts empty and shares what is unchanged since the earlier one: what a
    // run would copy is what differs from that version, and there is nothing to remove.
    if (const std::optional<VersionPreview> version =
            PreviewVersion(job, job.Destination.WorkPath)) {
        job.Destination.WorkPath = version->Base;
        job.CompareFlags = version->CompareFlags;
        job.SyncMode = false;
    }

    RunReporter reporter(result.Stats, nullptr, nullptr, env.Items, false);
    // Nothing is copied, so there is nothing to wait for before a second attempt.
    WalkJob(job, result.Stats,
            WalkServices{reporter, env.Stop, nullptr, [] { return true; },
                         std::chrono::milliseconds(0), std::string(), 0,
                         ExpandPathTemplate(job.Destination.Path, env.RunClock), env.Faults},
            WalkRules::ForPreview(job));
    result.Stopped = env.Stop.load();
    return result;
}

PreviewResult PreviewItemRestore(const JobRecord& job, const ItemRestoreRequest& request,
                                 const PreviewEnvironment& env) {
    PreviewResult result;
    if (env.Stop.load()) {
        return result;
    }
    result.Ran = true;
    result.BackupFolder = ItemDestination(job, request);
    RunReporter reporter(result.Stats, nullptr, nullptr, env.Items, true);
    WalkItem(
        job, result.Stats,
        WalkServices{reporter, env.Stop, nullptr, [] { return true; }, std::chrono::milliseconds(0),
                     std::string(), 0, std::string(), env.Faults},
        true, ItemInBackup(request), result.BackupFolder);
    result.Stopped = env.Stop.load();
    return result;
}

}  // namespace tessivar

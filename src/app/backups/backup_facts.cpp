/*
 * Turns each backup's version record into the status and size texts the browser's list shows.
 * ReadBackupFacts keeps the backups' order, one entry each, and FactsOfBackup maps each record; a
 * missing record gives both texts empty.
 */
#include "app/backups/backup_facts.h"

#include "engine/summary.h"

namespace tessivar::app {

BackupFacts FactsOfBackup(const std::optional<VersionRecord>& record) {
    if (!record) {
        return {};
    }
    BackupFacts facts;
    switch (record->Status) {
        case VersionStatus::Complete:
            facts.Status = "完整";
            break;
        case VersionStatus::Failed:
            facts.Status = "有失敗";
            break;
        case VersionStatus::Building:
        // Building, incomplete and removing all read as not finished.
        case VersionStatus::Incomplete:
        case VersionStatus::Removing:
            facts.Status = "未完成";
            break;
    }
    // The size adds the bytes copied into this version to those it shares.
    facts.Size = SizeText(record->BytesCopied + record->BytesShared, SizeTextMode::Scaled);
    return facts;
}

std::vector<BackupFacts> ReadBackupFacts(const std::vector<JobBackup>& backups) {
    std::vector<BackupFacts> facts;
    facts.reserve(backups.size());
    for (const JobBackup& backup : backups) {
        facts.push_back(FactsOfBackup(ReadVersionRecord(backup.Folder)));
    }
    return facts;
}

}  // namespace tessivar::app

/*
 * Keeps the options menu's ticks and restore mode in memory and passes persistence to the settings
 * store and the autostart entry. ReadOptions must come first so that the ticks hold the stored
 * values. Toggle, ClickLogCleanup and ChooseRestore then change the state in memory, and
 * StoreOptions writes it back. The autostart entry and the log-cleanup offer are the exceptions:
 * they write at once.
 */
#include "app/options/options_menu_rules.h"

namespace tessivar::app {

void OptionsMenuRules::ReadOptions() {
    ticks_ = store_.Read();
    RefreshAutostart();
}

bool OptionsMenuRules::StoreOptions() const {
    return store_.Store(ticks_);
}

void OptionsMenuRules::Toggle(ProgramOption option) {
    switch (option) {
        case ProgramOption::Sound:
        case ProgramOption::StartHidden:
        case ProgramOption::AutoDeleteLogs:
            ticks_[option] = !ticks_[option];
            return;
        case ProgramOption::Autostart:
            // The tick decides the direction; the results of Remove and Write are ignored, and
            // RefreshAutostart then sets the tick from whether the entry exists, so a failed write
            // leaves it unticked.
            if (ticks_[option]) {
                autostart_.Remove();
            } else {
                autostart_.Write();
            }
            RefreshAutostart();
            return;
    }
}

void OptionsMenuRules::ClickLogCleanup(const TextQuestion& ask, const Refusal& refuse) {
    bool& ticked = ticks_[ProgramOption::AutoDeleteLogs];
    if (ticked) {
        ticked = false;
        return;
    }
    // Cancelling leaves both the age and the tick as they were.
    if (const std::optional<int> days = LogAgeQuestion::Ask(ticks_.LogAgeDays, ask, refuse)) {
        ticks_.LogAgeDays = *days;
        ticked = true;
    }
}

bool OptionsMenuRules::ShouldOfferLogCleanup(std::uintmax_t logFolderBytes) const {
    return logFolderBytes > kLogCleanupOfferBytes && !ticks_[ProgramOption::AutoDeleteLogs] &&
           !store_.LogCleanupOffered();
}

bool OptionsMenuRules::OfferLogCleanup(std::uintmax_t logFolderBytes,
                                       const std::function<bool(const QString&)>& ask) {
    if (!ShouldOfferLogCleanup(logFolderBytes)) {
        return false;
    }
    // Noted before asking, so that a No answer is not followed by the same question on a later
    // start.
    store_.NoteLogCleanupOffered();
    if (!ask(LogCleanupQuestion())) {
        return false;
    }
    ticks_[ProgramOption::AutoDeleteLogs] = true;
    // Stored at once rather than at exit; the result of the store is not checked.
    StoreOptions();
    return true;
}

QString OptionsMenuRules::LogCleanupQuestion() const {
    return QStringLiteral("備份紀錄資料夾已超過 1 GB。要開啟「") +
           Caption(ProgramOption::AutoDeleteLogs) +
           QStringLiteral("」嗎？\n\n開啟後，每次程式啟動時會刪除 %1 天前的備份紀錄。")
               .arg(ticks_.LogAgeDays);
}

bool OptionsMenuRules::ChooseRestore(int index) {
    const std::optional<RestoreMode> mode = RestoreModeFromNumber(index);
    // The index must name a restore mode and one of the submenu's items; choosing the item already
    // ticked changes nothing and gives false.
    if (!mode || index >= kRestoreItemCount || RestoreTicked(index)) {
        return false;
    }
    restoreMode_ = *mode;
    return true;
}

}  // namespace tessivar::app

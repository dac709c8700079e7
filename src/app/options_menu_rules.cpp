/*
 * Keeps the options menu's ticks in memory between reading them from store_ and storing them back.
 * Sound and StartHidden flip in memory only. Autostart acts on autostart_ first and then refreshes
 * its tick rather than flipping it. A restore mode is chosen by its number.
 */
#include "app/options_menu_rules.h"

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
            ticks_[option] = !ticks_[option];
            return;
        case ProgramOption::Autostart:
            // The current tick picks the action: ticked removes the autostart entry, unticked
            // writes it.
            if (ticks_[option]) {
                autostart_.Remove();
            } else {
                autostart_.Write();
            }
            RefreshAutostart();
            return;
    }
}

bool OptionsMenuRules::ChooseRestore(int index) {
    const std::optional<RestoreMode> mode = RestoreModeFromNumber(index);
    // Refused when the number maps to no mode, lies at or past kRestoreItemCount, or is already
    // ticked; restoreMode_ then stays as it was.
    if (!mode || index >= kRestoreItemCount || RestoreTicked(index)) {
        return false;
    }
    restoreMode_ = *mode;
    return true;
}

}  // namespace tessivar::app

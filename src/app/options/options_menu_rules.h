// The rules of the options menu (toolbar button 8): the ticked options and the restore
// submenu. The widget menu only shows these ticks and forwards the clicks.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "app/options/autostart_entry.h"
#include "app/options/log_age_question.h"
#include "app/options/program_options.h"
#include "engine/restore_mode.h"

namespace tessivar::app {

inline constexpr const char* kOptionsMenuName = "mnuOptions";
inline constexpr const char* kRestoreMenuCaption = "還原選項";
inline constexpr const char* kRestoreMenuName = "mnuRestore";
inline constexpr int kRestoreItemCount = 4;
// A Log folder larger than this gets the offer to delete old logs automatically.
inline constexpr std::uintmax_t kLogCleanupOfferBytes = std::uintmax_t{1} << 30;
// Items mnuResAll(0) to mnuResAll(3); item i sets the restore mode numbered i.
inline constexpr std::array<const char*, kRestoreItemCount> kRestoreCaptions = {
    "完整還原 -- 僅還原不比對",
    "遞增還原 -- 比對檔案大小",
    "遞增還原 -- 比對檔案時間",
    "遞增還原 -- 僅還原遺失的檔案",
};

class OptionsMenuRules {
public:
    OptionsMenuRules(SettingsStore store, AutostartEntry autostart)
        : store_(std::move(store)), autostart_(std::move(autostart)) {}

    // At start-up: sound and start hidden from the settings store; autostart from whether
    // its entry exists.
    void ReadOptions();
    // At exit: the ticks into the settings store (and when an offer turns one on).
    bool StoreOptions() const;

    bool Ticked(ProgramOption option) const { return ticks_[option]; }
    // The option's menu caption (the deletion of old logs names their age).
    QString Caption(ProgramOption option) const { return OptionCaption(option, ticks_); }
    // The age in days of the logs that the deletion of old logs removes.
    int LogAgeDays() const { return ticks_.LogAgeDays; }
    // A click on a ticked option. Sound, start hidden and the deletion of old logs only change
    // their tick; autostart writes or removes its entry at once, and its tick then shows
    // whether the entry exists.
    void Toggle(ProgramOption option);
    // The menu's click on the deletion of old logs: when it is off, asks for the age in days
    // (see LogAgeQuestion) and turns it on with the age given, or leaves it off when the user
    // cancels; when it is on, turns it off and keeps the age for the next time.
    void ClickLogCleanup(const TextQuestion& ask, const Refusal& refuse);
    // The autostart tick again from the entry (it may have been removed by other means).
    void RefreshAutostart() { ticks_[ProgramOption::Autostart] = autostart_.Exists(); }

    // At start-up, when the Log folder holds more than 1 GiB, the automatic deletion of old
    // logs is off and has never been offered: asks (ask gets the question; true is Yes),
    // notes that it was offered, and on Yes ticks it and stores the options at once. True
    // when it was turned on.
    bool OfferLogCleanup(std::uintmax_t logFolderBytes,
                         const std::function<bool(const QString&)>& ask);
    QString LogCleanupQuestion() const;

    RestoreMode CurrentRestoreMode() const { return restoreMode_; }
    bool RestoreTicked(int index) const { return index == RestoreModeNumber(restoreMode_); }
    // A click on restore item index: ticks it alone and makes it the restore mode. False
    // when it was ticked already (nothing changes) or index is out of range.
    bool ChooseRestore(int index);

private:
    bool ShouldOfferLogCleanup(std::uintmax_t logFolderBytes) const;

    SettingsStore store_;
    AutostartEntry autostart_;
    OptionValues ticks_;
    RestoreMode restoreMode_ = RestoreMode::Full;
};

}  // namespace tessivar::app

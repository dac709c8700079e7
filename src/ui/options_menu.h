// The options menu of toolbar button 8: the ticked options and the restore submenu.
// Its rules live in app::OptionsMenuRules; this menu shows their ticks and forwards clicks.
#pragma once

#include <QMenu>
#include <array>
#include <cstdint>
#include <functional>

#include "app/options/options_menu_rules.h"
#include "app/seams/message_service.h"

class QAction;

namespace tessivar::ui {

class OptionsMenu final : public QMenu {
    Q_OBJECT

public:
    // The messages ask for the age of old logs when their deletion is turned on.
    OptionsMenu(app::OptionsMenuRules rules, app::MessageService* messages, QWidget* parent);

    const app::OptionsMenuRules& Rules() const { return rules_; }

    // At start-up: the ticks from the settings store and the autostart entry.
    void ReadOptions();
    // At start-up: the offer to delete old logs automatically, once (see OptionsMenuRules).
    void OfferLogCleanup(std::uintmax_t logFolderBytes,
                         const std::function<bool(const QString&)>& ask);
    // At exit: the ticks into the settings store.
    void StoreOptions() const;
    // Opens the menu under the button that was clicked, without waiting for a choice.
    void PopUpBelow(const QWidget* button);

private:
    void ClickLogCleanup();
    void ShowTicks();

    app::OptionsMenuRules rules_;
    app::MessageService* messages_;
    std::array<QAction*, app::kProgramOptionCount> optionItems_{};
    std::array<QAction*, app::kRestoreItemCount> restoreItems_{};
};

}  // namespace tessivar::ui

/*
 * Builds a menu from app::kProgramOptions and the restore captions, keeps the actions in arrays
 * indexed by option and by restore slot, and leaves every decision to OptionsMenuRules. Each
 * click, the settings load and the autostart refresh call into the rules first and then ShowTicks,
 * which sets every tick and option caption again from the rules.
 */
#include "ui/options_menu.h"

#include <QAction>
#include <QActionGroup>
#include <utility>

#include "app/main_window/command_state.h"
#include "ui/main_window_texts.h"

namespace tessivar::ui {

OptionsMenu::OptionsMenu(app::OptionsMenuRules rules, app::MessageService* messages,
                         QWidget* parent)
    : QMenu(parent), rules_(std::move(rules)), messages_(messages) {
    setObjectName(QString::fromLatin1(app::kOptionsMenuName));
    // The accessible name is the options button's tooltip.
    setAccessibleName(QString::fromUtf8(ToolButtonOf(app::Command::Options).ToolTip));

    for (const app::ProgramOptionDef& def : app::kProgramOptions) {
        QAction* item = addAction(rules_.Caption(def.Option));
        item->setObjectName(QString::fromLatin1(def.ActionName));
        item->setCheckable(true);
        const app::ProgramOption option = def.Option;
        // Log cleanup goes through the dialog path, which may leave it unchanged; every other
        // option just toggles.
        connect(item, &QAction::triggered, this, [this, option] {
            if (option == app::ProgramOption::AutoDeleteLogs) {
                ClickLogCleanup();
            } else {
                rules_.Toggle(option);
            }
            ShowTicks();
        });
        optionItems_[static_cast<std::size_t>(option)] = item;
    }

    QMenu* restore = addMenu(QString::fromUtf8(app::kRestoreMenuCaption));
    restore->setObjectName(QString::fromLatin1(app::kRestoreMenuName));
    restore->setAccessibleName(restore->title());
    auto* group = new QActionGroup(restore);
    // In the exclusive group, checking one restore item unchecks the others; ShowTicks still sets
    // them from the rules.
    group->setExclusive(true);
    for (int index = 0; index < app::kRestoreItemCount; ++index) {
        const auto slot = static_cast<std::size_t>(index);
        QAction* item = restore->addAction(QString::fromUtf8(app::kRestoreCaptions[slot]));
        item->setObjectName(QStringLiteral("mnuResAll%1").arg(index));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, index] {
            rules_.ChooseRestore(index);
            ShowTicks();
        });
        restoreItems_[slot] = item;
    }

    // The autostart entry may have been added or removed elsewhere since the last look.
    connect(this, &QMenu::aboutToShow, this, [this] {
        // The autostart state is read again before each showing, so the tick matches the desktop's
        // current entry.
        rules_.RefreshAutostart();
        ShowTicks();
    });
    ShowTicks();
}

void OptionsMenu::ReadOptions() {
    rules_.ReadOptions();
    ShowTicks();
}

void OptionsMenu::OfferLogCleanup(std::uintmax_t logFolderBytes,
                                  const std::function<bool(const QString&)>& ask) {
    // The ticks are redrawn only when the rules report a change.
    if (rules_.OfferLogCleanup(logFolderBytes, ask)) {
        ShowTicks();
    }
}

void OptionsMenu::StoreOptions() const {
    rules_.StoreOptions();
}

void OptionsMenu::PopUpBelow(const QWidget* button) {
    // The point is the button's bottom-left corner in screen coordinates; popup returns at once.
    popup(button->mapToGlobal(QPoint(0, button->height())));
}

void OptionsMenu::ClickLogCleanup() {
    QWidget* parent = parentWidget();
    // Both callbacks use the menu's parent widget, so the question and the error are shown over
    // the window, not over the menu.
    rules_.ClickLogCleanup(
        [this, parent](const QString& question, const QString& initial) {
            return messages_->AskText(parent, question, initial);
        },
        [this, parent](const QString& text) { messages_->Error(parent, text); });
}

void OptionsMenu::ShowTicks() {
    for (const app::ProgramOptionDef& def : app::kProgramOptions) {
        QAction* item = optionItems_[static_cast<std::size_t>(def.Option)];
        item->setChecked(rules_.Ticked(def.Option));
        // The caption is set again as well, because the rules may change it with the option's
        // state.
        item->setText(rules_.Caption(def.Option));
    }
    for (int index = 0; index < app::kRestoreItemCount; ++index) {
        restoreItems_[static_cast<std::size_t>(index)]->setChecked(rules_.RestoreTicked(index));
    }
}

}  // namespace tessivar::ui

// Reads the popup menus that open while a test runs and picks an item of each: the items
// as the user saw them (name, caption, enabled, ticked), then the scripted item is chosen
// the way a user would, the menu closing first; "" or a script that has run out closes
// the menu without a choice.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class PopupScript final : public QObject {
public:
    struct Item {
        QString name;
        QString caption;
        bool enabled = false;
        bool checked = false;
        bool separator = false;
    };
    struct Shown {
        QString menu;
        std::vector<Item> items;

        const Item* Find(const QString& name) const {
            for (const Item& item : items) {
                if (item.name == name) {
                    return &item;
                }
            }
            return nullptr;
        }
    };

    explicit PopupScript(std::deque<QString> choices = {}) : choices_(std::move(choices)) {
        qApp->installEventFilter(this);
    }
    ~PopupScript() override { qApp->removeEventFilter(this); }

    const std::vector<Shown>& Menus() const { return shown_; }
    // The item to choose in the next menu that has none scripted yet.
    void Choose(QString item) { choices_.push_back(std::move(item)); }
    // Done once, while the next menu is open, before its item is chosen.
    void WhileOpen(std::function<void()> action) { whileOpen_ = std::move(action); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr || event->type() != QEvent::Show) {
            return false;
        }
        Shown shown{menu->objectName(), {}};
        for (QAction* action : menu->actions()) {
            shown.items.push_back({action->objectName(), action->text(), action->isEnabled(),
                                   action->isChecked(), action->isSeparator()});
        }
        shown_.push_back(shown);
        QString choice;
        if (!choices_.empty()) {
            choice = choices_.front();
            choices_.pop_front();
        }
        QTimer::singleShot(0, menu, [this, target = QPointer<QMenu>(menu), choice] {
            if (target == nullptr) {
                return;
            }
            if (whileOpen_) {
                const auto action = std::exchange(whileOpen_, nullptr);
                action();
            }
            QAction* chosen = choice.isEmpty() ? nullptr : target->findChild<QAction*>(choice);
            target->close();
            if (chosen != nullptr && chosen->isEnabled()) {
                chosen->trigger();
            }
        });
        return false;
    }

private:
    std::function<void()> whileOpen_;
    std::deque<QString> choices_;
    std::vector<Shown> shown_;
};

// The access keys of what a dialog shows: each button and box (the "?" help buttons
// aside) and each label that leads to a field, by key. An empty key is a control without
// one.
#pragma once

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>
#include <map>

namespace tessivar::ui {

inline std::multimap<QString, QString> ShownAccessKeys(const QWidget* dialog) {
    std::multimap<QString, QString> keys;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text() != QStringLiteral("?")) {
            keys.emplace(QKeySequence::mnemonic(button->text()).toString(), button->objectName());
        }
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && label->buddy() != nullptr) {
            keys.emplace(QKeySequence::mnemonic(label->text()).toString(), label->objectName());
        }
    }
    return keys;
}

// Each control shown has a key, and no two share one.
inline void ExpectOwnAccessKeys(const QWidget* dialog) {
    const std::multimap<QString, QString> keys = ShownAccessKeys(dialog);
    EXPECT_GT(keys.size(), 8u);
    for (const auto& [key, control] : keys) {
        EXPECT_FALSE(key.isEmpty()) << control.toStdString() << " has no key";
        EXPECT_EQ(keys.count(key), 1u)
            << key.toStdString() << " is shared by " << control.toStdString();
    }
}

}  // namespace tessivar::ui

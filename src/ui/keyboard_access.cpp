/*
 * Gives a dialog's named controls access keys and a Tab order. Each control is found under a root
 * by object name; buttons and labels have a bracketed key mark added to their caption, and
 * successive names in a list are linked with QWidget::setTabOrder.
 */
#include "ui/keyboard_access.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace tessivar::ui {

namespace {

// Searches all descendants by object name. Debug builds stop on a name that is not found;
// otherwise the result is null.
QWidget* Child(const QWidget* root, const char* objectName) {
    auto* widget = root->findChild<QWidget*>(QString::fromUtf8(objectName));
    Q_ASSERT_X(widget != nullptr, "keyboard access", objectName);
    return widget;
}

}  // namespace

// A full-width colon is tried before an ASCII one, and only one trailing colon moves after the
// mark. For example, "Name:" with N becomes "Name(&N):", and "Browse" with B becomes "Browse(&B)".
QString WithAccessKey(const QString& caption, char key) {
    const QString mark = QStringLiteral("(&") + QLatin1Char(key) + QLatin1Char(')');
    for (const QChar colon : {QChar(0xFF1A), QChar(':')}) {
        if (caption.endsWith(colon)) {
            return caption.chopped(1) + mark + colon;
        }
    }
    return caption + mark;
}

void AddAccessKeys(const QWidget* root, std::initializer_list<AccessKey> keys) {
    for (const AccessKey& key : keys) {
        QWidget* widget = Child(root, key.ObjectName);
        // A widget that is neither a button nor a label, or a null result, keeps its text.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(WithAccessKey(button->text(), key.Key));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(WithAccessKey(label->text(), key.Key));
        }
    }
}

void ChainTabOrder(const QWidget* root, std::initializer_list<const char*> objectNames) {
    QWidget* previous = nullptr;
    for (const char* name : objectNames) {
        QWidget* widget = Child(root, name);
        // A name that is not found leaves previous null, so the next control is not linked to the
        // one before the gap.
        if (previous != nullptr && widget != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

}  // namespace tessivar::ui

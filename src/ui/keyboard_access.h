// Keyboard access for dialogs: access keys shown the way Traditional Chinese programs show
// them, and a Tab order that follows the layout.
#pragma once

#include <QString>
#include <initializer_list>

class QWidget;

namespace tessivar::ui {

// The caption with its access key in brackets at the end, before a closing colon:
// "來源資料夾：" with S becomes "來源資料夾(&S)：".
QString WithAccessKey(const QString& caption, char key);

struct AccessKey {
    const char* ObjectName;
    char Key;
};

// Gives each named button or label under root its access key (a label passes it on to its
// buddy).
void AddAccessKeys(const QWidget* root, std::initializer_list<AccessKey> keys);

// Tab goes through the named controls under root in this order.
void ChainTabOrder(const QWidget* root, std::initializer_list<const char*> objectNames);

}  // namespace tessivar::ui

#include "app/main_window/list_keys.h"

namespace tessivar::app {

ListKey JobListKeyAction(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's Enter comes with the keypad flag; it says nothing about the user's intent.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return held == Qt::NoModifier ? ListKey::Run : ListKey::None;
        case Qt::Key_Menu:
            return held == Qt::NoModifier ? ListKey::Menu : ListKey::None;
        case Qt::Key_F10:
            return held == Qt::ShiftModifier ? ListKey::Menu : ListKey::None;
        default:
            return ListKey::None;
    }
}

}  // namespace tessivar::app

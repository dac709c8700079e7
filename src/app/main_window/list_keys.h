// The keys of the job list beyond moving through it: Enter asks to run the selected job,
// as a double click does; Shift+F10 and the Menu key open the list's menu, as a right
// click does.
#pragma once

#include <Qt>

namespace tessivar::app {

enum class ListKey { None, Run, Menu };

ListKey JobListKeyAction(int key, Qt::KeyboardModifiers modifiers);

}  // namespace tessivar::app

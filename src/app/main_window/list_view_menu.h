// The four views of a list and the popup-menu items that choose them, shared by the job
// list and the run-log list.
#pragma once

#include <array>

namespace tessivar::app {

// The list wrapper's view numbers.
enum class ListView : int { LargeIcons = 0, Details = 1, SmallIcons = 2, List = 3 };

struct ViewMenuItem {
    const char* Caption;
    ListView View;
};

// In menu order. Choosing one ticks it and unticks the other three.
inline constexpr std::array<ViewMenuItem, 4> kViewMenuItems = {{
    {"大圖示(&G)...", ListView::LargeIcons},
    {"小圖示(&M)...", ListView::SmallIcons},
    {"清單(&L)...", ListView::List},
    {"詳細資料(&D)...", ListView::Details},
}};

// Toggles its own tick; grid lines are on exactly while it is ticked.
inline constexpr const char* kGridLinesCaption = "顯示格線(&H)...";

}  // namespace tessivar::app

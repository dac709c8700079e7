// The title of the main window and of every message box.
#pragma once

namespace tessivar::app {

inline constexpr const char* kProgramTitle = "Tessivar 2006 精簡版 V1.0";

}  // namespace tessivar::app

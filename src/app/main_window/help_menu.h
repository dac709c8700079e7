// The help menu of toolbar button 11. The program has no mail address or web site of its
// own: the mail and web items open the help page shipped with the program.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tessivar::app {

enum class HelpAction { HelpPage, About };

struct HelpMenuItem {
    const char* Caption;
    const char* ObjectName;
    HelpAction Action;
};

inline constexpr std::array<HelpMenuItem, 4> kHelpMenuItems = {{
    {"寫信給我", "mnuHelpMail", HelpAction::HelpPage},
    {"我的網站( 主站 )", "mnuHelpSite", HelpAction::HelpPage},
    {"我的網站( 鏡像 )", "mnuHelpMirror", HelpAction::HelpPage},
    {"關於本軟體", "mnuHelpAbout", HelpAction::About},
}};

// The program title that the About box shows.
inline constexpr const char* kAboutProgramTitle = "Tessivar精簡版";

// The shipped help page: help/index.html beside the executable (the build folder and a
// copied application folder), else share/tessivar/help/index.html of an installed
// prefix. Nothing when neither exists.
std::optional<std::string> HelpPagePath(const std::string& programFolder);

}  // namespace tessivar::app

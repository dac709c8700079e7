/*
 * Finds the shipped help page through ShippedFile, relative to the program folder.
 */
#include "app/main_window/help_menu.h"

#include "platform/app_folder.h"

namespace tessivar::app {

std::optional<std::string> HelpPagePath(const std::string& programFolder) {
    return ShippedFile(programFolder, "help/index.html");
}

}  // namespace tessivar::app

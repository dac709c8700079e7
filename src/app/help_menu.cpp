/*
 * Returns the help index path, trying help/ under the app folder before ../share/tessivar/help/.
 * The error_code overload turns a failed check into a skip rather than a throw.
 */
#include "app/help_menu.h"

#include <filesystem>
#include <system_error>

namespace tessivar::app {

namespace fs = std::filesystem;

std::optional<std::string> HelpPagePath(const std::string& appFolder) {
    const fs::path folder(appFolder);
    for (const fs::path& candidate :
         {folder / "help" / "index.html",
          folder / ".." / "share" / "tessivar" / "help" / "index.html"}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && !error) {
            return candidate.lexically_normal().string();
        }
    }
    return std::nullopt;
}

}  // namespace tessivar::app

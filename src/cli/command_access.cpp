/*
 * Decides from the command word and its arguments whether a command writes the application
 * folder's data.
 */
#include "cli/command_access.h"

#include <algorithm>

namespace tessivar::cli {

bool CommandWrites(const std::vector<std::string_view>& args) {
    if (args.empty()) {
        return false;
    }
    const std::string_view command = args[0];
    // A preview writes nothing.
    if (command == "run" || command == "restore" || command == "prune") {
        // These three write unless --dry-run appears anywhere after the command word; for example,
        // "prune X --dry-run" only reads.
        return std::find(args.begin() + 1, args.end(), "--dry-run") == args.end();
    }
    return command == "add" || command == "set" || command == "remove" || command == "import";
}

}  // namespace tessivar::cli

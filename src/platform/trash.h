// Moving items to the user's trash (the freedesktop.org Trash) instead of deleting them.
// Names are taken as raw bytes, so names that are not UTF-8 work. An item the trash cannot
// take stays where it is: nothing here ever deletes.
#pragma once

#include <string_view>

namespace tessivar {

// Why this thread's last trash call failed; None after a success.
enum class TrashError : int {
    None = 0,
    // Nothing was tried: an empty path, or a root.
    Refused = 1,
    // The path does not exist.
    NotFound = 2,
    // No usable trash for the item: a system-internal mount such as a tmpfs, or a trash
    // folder on another file system than the item.
    Unavailable = 3,
    // Anything else (permission, I/O error).
    Failed = 4,
};

TrashError LastTrashError();

// Moves a file, or a symbolic link itself (never its target), to the trash; true on
// success. A path ending in "/" goes to ApiFolderRecycle.
bool ApiFileRecycle(std::string_view path);

// Moves a folder with everything it holds to the trash as one item; one trailing "/" is
// ignored and the owner is given write permission on the folder first (as clearing its
// read-only attribute does), since a folder can only be moved into the trash when it may
// be written. False, touching nothing, for an empty path and for a root.
bool ApiFolderRecycle(std::string_view path);

}  // namespace tessivar

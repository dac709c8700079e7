// Moving items to the user's trash (the freedesktop.org Trash) instead of deleting them.
// Names are taken as raw bytes, so names that are not UTF-8 work. An item the trash cannot
// take stays where it is: nothing here ever deletes.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// Moves a file, or a symbolic link itself (never its target), to the trash; true on
// success. False for an empty path, a missing one, and an item with no usable trash (on a
// system-internal mount such as a tmpfs, or whose trash folder would be on another file
// system). A path ending in "/" goes to ApiFolderRecycle.
bool ApiFileRecycle(std::string_view path);

// Moves a folder with everything it holds to the trash as one item; one trailing "/" is
// ignored and the owner is given write permission on the folder first (as clearing its
// read-only attribute does), since a folder can only be moved into the trash when it may
// be written. False, touching nothing, for an empty path and for a root.
bool ApiFolderRecycle(std::string_view path);

// Why the last ApiFileRecycle or ApiFolderRecycle of this thread failed, in GIO's words;
// empty after a success.
const std::string& LastRecycleError();

// Whether that failure was the trash refusing the item: its file system has no trash this
// user may use (a tmpfs, a file system without a trash folder). Any other failure (the
// item missing, no permission) is false.
bool LastRecycleRefused();

}  // namespace tessivar

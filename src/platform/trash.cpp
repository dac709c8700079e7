#include "platform/trash.h"

#include <gio/gio.h>

#include <string>

#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace tessivar {

namespace {

thread_local std::string lastRecycleError;
thread_local bool lastRecycleRefused = false;

// Hands one path, as its bytes, to GIO. GIO renames the item into the trash folder of its
// own file system or refuses; it never copies and deletes.
bool MoveToTrash(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error) != FALSE;
    if (error != nullptr && error->message != nullptr) {
        lastRecycleError = error->message;
    }
    // GIO says "not supported" where the item's file system has no trash it may use.
    lastRecycleRefused =
        error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) != FALSE;
    g_clear_error(&error);
    g_object_unref(file);
    return moved;
}

}  // namespace

const std::string& LastRecycleError() {
    return lastRecycleError;
}

bool LastRecycleRefused() {
    return lastRecycleRefused;
}

bool ApiFileRecycle(std::string_view path) {
    lastRecycleError.clear();
    lastRecycleRefused = false;
    if (!path.empty() && path.back() == kPathSeparator) {
        return ApiFolderRecycle(path);
    }
    // GIO would read an empty path as the current folder.
    if (path.empty()) {
        return false;
    }
    return MoveToTrash(std::string(path));
}

bool ApiFolderRecycle(std::string_view path) {
    lastRecycleError.clear();
    lastRecycleRefused = false;
    if (path.empty() || IsRootPath(path)) {
        return false;
    }
    std::string folder(path);
    if (folder.back() == kPathSeparator) {
        folder.pop_back();
    }
    // A failure here is left for the move to report.
    SetPathAttributes(folder, kAttributeNormal);
    return MoveToTrash(folder);
}

}  // namespace tessivar

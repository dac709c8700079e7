/*
 * Decides where the program's data lives and makes that folder. ResolveAppFolder gathers the
 * executable folder, whether the effective ids may write there, $XDG_DATA_HOME, the home folder
 * and whether ../share/tessivar exists. ChooseAppFolder then prefers a writable executable folder
 * that is neither a system location nor an installation, and otherwise builds a per-user path. A
 * per-user folder is made with mode 0700, and an installation that still keeps a job file beside
 * itself has that data moved there by MoveAppData. A deferred or failed move keeps the executable
 * folder for this run. ShippedFile looks for read-only files beside the executable, then under the
 * prefix's share/tessivar.
 */
#include "platform/app_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/app_data_move.h"
#include "platform/system_error_text.h"

namespace tessivar {
namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool IsWritableFolder(const std::string& folder) {
    // The effective ids decide, as they do for the files written there later.
    return !folder.empty() && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Makes the folder and any missing parent; 0 or the errno of the failure.
int MakeFolders(const std::string& folder) {
    // The search starts at index 1 so the leading "/" is not a part. Each prefix up to a slash is
    // made in turn, ending with the whole path: "/a/b" makes "/a", then "/a/b". The mode 0700
    // applies only to folders made here.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // mkdir also reports EEXIST for a file of that name, so stat confirms that the whole path is a
    // folder, and ENOTDIR is returned otherwise.
    struct stat made {};
    if (::stat(folder.c_str(), &made) != 0) {
        return errno;
    }
    return S_ISDIR(made.st_mode) ? 0 : ENOTDIR;
}

std::string WithoutTrailingSlashes(std::string folder) {
    // A lone "/" is kept, so the root never becomes empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) {
        return home;
    }
    // A $HOME that is set but empty falls through to the password database.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

std::string ExecutableFolder() {
    std::string buffer(PATH_MAX, '\0');
    // readlink writes no terminating NUL, and a length that fills the whole buffer may be cut
    // short, so such a length is refused.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(length));
    const std::size_t slash = buffer.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    // An executable directly in the root gives "/", not an empty string.
    return slash == 0 ? "/" : buffer.substr(0, slash);
}

std::string CurrentFolder() {
    std::string buffer(4096, '\0');
    // The buffer doubles on ERANGE until the path fits; any other error gives an empty result.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    // getcwd writes a NUL-terminated string, so the buffer is cut at the first NUL.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool IsSystemLocation(const std::string& folder) {
    static constexpr std::array<std::string_view, 10> kSystemFolders = {
        "/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/opt", "/etc", "/var", "/snap"};
    // Empty or root counts as a system location, so it is never chosen as a portable folder.
    if (folder.empty() || folder == "/") {
        return true;
    }
    for (const std::string_view system : kSystemFolders) {
        // The match must end at a whole component: "/usr/local" matches "/usr", while "/optional"
        // does not match "/opt".
        if (folder.compare(0, system.size(), system) == 0 &&
            (folder.size() == system.size() || folder[system.size()] == '/')) {
            return true;
        }
    }
    return false;
}

bool IsInstallationFolder(const std::string& executableFolder) {
    const std::size_t slash = executableFolder.find_last_of('/');
    if (slash == std::string::npos || executableFolder == "/") {
        return false;
    }
    // Example: "/home/u/.local/bin" checks for "/home/u/.local/share/tessivar".
    const std::string shared = executableFolder.substr(0, slash) + "/share/tessivar";
    struct stat found {};
    return ::stat(shared.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

std::string ChooseAppFolder(const AppFolderInputs& inputs) {
    if (inputs.ExecutableFolderWritable && !inputs.Installed &&
        !IsSystemLocation(inputs.ExecutableFolder)) {
        return inputs.ExecutableFolder;
    }
    // A relative $XDG_DATA_HOME is invalid and must be ignored.
    if (!inputs.XdgDataHome.empty() && inputs.XdgDataHome.front() == '/') {
        // Example: $XDG_DATA_HOME "/x/" gives "/x/tessivar".
        return WithoutTrailingSlashes(inputs.XdgDataHome) + "/tessivar";
    }
    if (!inputs.Home.empty() && inputs.Home.front() == '/') {
        return WithoutTrailingSlashes(inputs.Home) + "/.local/share/tessivar";
    }
    return {};
}

AppFolderResult ResolveAppFolder(const std::string& executableFolder, const FaultPlan* faults) {
    AppFolderResult result;
    const AppFolderInputs inputs{executableFolder, IsWritableFolder(executableFolder),
                                 EnvironmentValue("XDG_DATA_HOME"), HomeFolder(),
                                 IsInstallationFolder(executableFolder)};
    result.Folder = ChooseAppFolder(inputs);
    if (result.Folder.empty()) {
        result.ErrorCode = ENOENT;
        return result;
    }
    // Portable only when the chosen folder is the executable's own; then no folder is made and
    // nothing is moved.
    result.Portable = result.Folder == executableFolder;
    if (result.Portable) {
        return result;
    }
    // A failure to make the folder is kept in ErrorCode, with Folder still naming it, unless the
    // move branch below replaces both.
    result.ErrorCode = MakeFolders(result.Folder);
    // An installation that was taken for a portable copy kept its data beside itself.
    const bool keptBeside = inputs.Installed && inputs.ExecutableFolderWritable &&
                            !IsSystemLocation(executableFolder) &&
                            AppDataAwaitsMove(executableFolder, result.Folder);
    if (!keptBeside) {
        return result;
    }
    // When the folder could not be made, no move is tried. The error is reported as a failed move,
    // since Status defaults to Failed, so the notice names the folder and the run stays in the
    // executable folder.
    AppDataMove move;
    if (result.ErrorCode == 0) {
        move = MoveAppData(executableFolder, result.Folder, faults);
    } else {
        move.ErrorCode = result.ErrorCode;
        move.Item = result.Folder;
    }
    switch (move.Status) {
        case AppDataMoveStatus::Moved:
            result.MoveNotice = "Tessivar 的資料 (備份專案、檔案類型與備份紀錄) 已從 " +
                                executableFolder + " 搬到 " + result.Folder +
                                "，以後都存放在這裡；移除程式不會刪除這些資料。";
            return result;
        case AppDataMoveStatus::Deferred:
            // Another copy still runs there: this start stays with it, and says nothing.
            break;
        case AppDataMoveStatus::Failed:
            result.MoveNotice = "Tessivar 的資料無法從 " + executableFolder + " 搬到 " +
                                result.Folder + "：" + move.Item + "：" +
                                SystemErrorText(move.ErrorCode) + "。資料沒有變動，這次仍使用 " +
                                executableFolder + "。";
            break;
    }
    // Both Deferred and Failed end here. The executable folder is used as a portable one, and
    // ErrorCode is cleared so that a failure to make the per-user folder is not reported a second
    // time.
    result.Folder = executableFolder;
    result.Portable = true;
    result.ErrorCode = 0;
    return result;
}

std::string AppFolderFailureMessage(const AppFolderResult& result) {
    return "無法建立資料夾 " + result.Folder + "：" + SystemErrorText(result.ErrorCode);
}

std::optional<std::string> ShippedFile(const std::string& executableFolder,
                                       const std::string& relativePath) {
    // The root is treated as empty so that no path begins with "//". For "/usr/bin" the candidates
    // are "/usr/bin/X" and "/usr/share/tessivar/X"; for "/" they are "/X" and "/share/tessivar/X".
    const std::string folder = executableFolder == "/" ? std::string() : executableFolder;
    const std::size_t slash = folder.find_last_of('/');
    const std::string prefix = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    for (const std::string& candidate :
         {folder + "/" + relativePath, prefix + "/share/tessivar/" + relativePath}) {
        struct stat found {};
        // Only a regular file counts; a folder of that name is skipped.
        if (::stat(candidate.c_str(), &found) == 0 && S_ISREG(found.st_mode)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace tessivar

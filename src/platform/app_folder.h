// The application folder: where the job file, the filter sets, the logs and the lock live,
// and the installation folder that holds the read-only files shipped with the program.
#pragma once

#include <optional>
#include <string>

#include "platform/fault_plan.h"

namespace tessivar {

// The user's home folder: $HOME, else the password database's; empty when neither tells.
std::string HomeFolder();

// The folder of the running executable, without a trailing separator; empty when the
// system cannot tell.
std::string ExecutableFolder();

// The process's current folder; empty when the system cannot tell.
std::string CurrentFolder();

// What decides where the data lives.
struct AppFolderInputs {
    std::string ExecutableFolder;
    bool ExecutableFolderWritable = false;
    std::string XdgDataHome;  // $XDG_DATA_HOME as set; empty when unset
    std::string Home;         // the user's home folder
    bool Installed = false;   // ../share/tessivar lies beside the executable's folder
};

// True for folders of the system's own installation (/usr, /opt, /bin ...), where data is
// never kept even when the user (root) may write there.
bool IsSystemLocation(const std::string& folder);

// True when the folder's parent holds share/tessivar: the executable was installed into a
// prefix (/usr, /usr/local, ~/.local ...), not copied or built there.
bool IsInstallationFolder(const std::string& executableFolder);

// The executable's folder for a portable copy (writable, not a system location, not an
// installation); else the per-user data folder: $XDG_DATA_HOME/tessivar when that is an absolute
// path, otherwise
// ~/.local/share/tessivar. Empty when neither can be told.
std::string ChooseAppFolder(const AppFolderInputs& inputs);

struct AppFolderResult {
    std::string Folder;     // the folder in use, without a trailing separator
    bool Portable = false;  // the executable's own folder
    int ErrorCode = 0;      // errno when the per-user folder could not be made
    // Said once: the data an installation kept beside its executable moved into the
    // per-user folder, or why it could not (then Folder is still the old one).
    std::string MoveNotice;
};

// Chooses the folder for this process and user and makes the per-user folder (and its
// parents) on first start, readable by the user alone. An installation whose executable's
// folder still holds a job file, while the per-user folder holds none, moves that data
// into the per-user folder first.
AppFolderResult ResolveAppFolder(const std::string& executableFolder,
                                 const FaultPlan* faults = nullptr);

// The message for a per-user folder that cannot be made, with the system's reason.
std::string AppFolderFailureMessage(const AppFolderResult& result);

// A read-only file shipped with the program: beside the executable (the build folder and
// a portable copy), else in share/tessivar of the installation's prefix. Nothing when
// neither exists.
std::optional<std::string> ShippedFile(const std::string& executableFolder,
                                       const std::string& relativePath);

}  // namespace tessivar

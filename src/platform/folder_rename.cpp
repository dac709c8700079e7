#include "platform/folder_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace tessivar {
namespace {

// File systems whose folder renames lose content (see the header); a trial may miss the
// cloud mount's fault, which depends on how far its uploads have got.
constexpr std::string_view kLosesContentOnRename[] = {"fuse.fusefat", "fuse.rclone"};

constexpr std::string_view kTrialContent = "quillmere";

bool WriteTrialFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, kTrialContent.data(), kTrialContent.size()) ==
                         static_cast<ssize_t>(kTrialContent.size());
    return ::close(fd) == 0 && written;
}

bool ReadsTrialContent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[32] = {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got >= 0 && std::string_view(buffer, static_cast<std::size_t>(got)) == kTrialContent;
}

// Removes the trial folder and its one file, whichever name it has.
void RemoveTrial(const std::string& folder) {
    ::unlink((folder + "/trial").c_str());
    ::rmdir(folder.c_str());
}

}  // namespace

bool FolderRenameKeepsContent(const std::string& parent, const std::string& trialName,
                              const MountTables& tables) {
    const std::string type = FileSystemTypeOf(parent, tables);
    for (const std::string_view known : kLosesContentOnRename) {
        if (type == known) {
            return false;
        }
    }
    std::string base = parent;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    const std::string before = base + "." + trialName + ".quillmere-trial";
    const std::string after = before + "-renamed";
    // What a run killed during an earlier trial left.
    RemoveTrial(before);
    RemoveTrial(after);
    if (::mkdir(before.c_str(), 0700) != 0) {
        return true;
    }
    if (!WriteTrialFile(before + "/trial")) {
        RemoveTrial(before);
        return true;
    }
    const bool renamed = ::rename(before.c_str(), after.c_str()) == 0;
    const bool kept = renamed && ReadsTrialContent(after + "/trial");
    RemoveTrial(renamed ? after : before);
    return kept;
}

}  // namespace tessivar

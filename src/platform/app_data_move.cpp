#include "platform/app_data_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/instance_lock.h"

namespace tessivar {
namespace {

namespace fs = std::filesystem;

// What the data folder holds besides the lock. The job file comes last: its arrival in the
// new folder marks the move done.
constexpr const char* kDataItems[] = {"FileType.txt", "Log", "Backup.rtm.bak", "Backup.rtm"};

bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// path.old, else path.old2, path.old3 ...: a name nothing holds yet.
std::string FreeOldName(const std::string& path) {
    std::string name = path + ".old";
    for (int number = 2; Exists(name); ++number) {
        name = path + ".old" + std::to_string(number);
    }
    return name;
}

int FlushFileSystemOf(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// The steps taken so far, undone in reverse order when a later one fails.
class MoveSteps {
public:
    void Renamed(std::string from, std::string to) {
        steps_.push_back({std::move(from), std::move(to), false});
    }
    void Copied(std::string original, std::string copy) {
        steps_.push_back({std::move(original), std::move(copy), true});
    }

    void Undo() {
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            if (step->Copy) {
                std::error_code ignored;
                fs::remove_all(step->To, ignored);
            } else {
                ::rename(step->To.c_str(), step->From.c_str());
            }
        }
        steps_.clear();
    }

    // The originals of the copies, once every copy is safely in place.
    void RemoveCopiedOriginals() {
        for (const Step& step : steps_) {
            if (step.Copy) {
                std::error_code ignored;
                fs::remove_all(step.From, ignored);
            }
        }
    }

    bool AnyCopy() const {
        for (const Step& step : steps_) {
            if (step.Copy) {
                return true;
            }
        }
        return false;
    }

private:
    struct Step {
        std::string From;
        std::string To;
        bool Copy;
    };
    std::vector<Step> steps_;
};

// Copies a file or a folder (links as links) under a temporary name beside target, then
// renames it into place; 0 or the errno of the failure.
int CopyInto(const std::string& source, const std::string& target, const FaultPlan* faults) {
    const std::string partial = target + ".moving";
    std::error_code error;
    fs::remove_all(partial, error);
    fs::copy(source, partial, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (const int injected = InjectedFault(faults, FaultPoint::Write, source); injected != 0) {
        error = std::error_code(injected, std::generic_category());
    }
    if (!error && ::rename(partial.c_str(), target.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return error.value() != 0 ? error.value() : EIO;
    }
    return 0;
}

}  // namespace

bool AppDataAwaitsMove(const std::string& from, const std::string& to) {
    return Exists(from + "/Backup.rtm") && !Exists(to + "/Backup.rtm");
}

AppDataMove MoveAppData(const std::string& from, const std::string& to, const FaultPlan* faults) {
    AppDataMove result;
    // A copy of the program that still runs in the old folder keeps it until it ends.
    InstanceLock lock;
    const LockAttempt attempt = lock.TryAcquire(from);
    if (attempt.Status == LockStatus::HeldElsewhere) {
        result.Status = AppDataMoveStatus::Deferred;
        return result;
    }
    if (!attempt.Acquired()) {
        result.ErrorCode = attempt.ErrorCode;
        result.Item = from + "/" + InstanceLock::kFileName;
        return result;
    }
    MoveSteps steps;
    const auto fail = [&](int error, const std::string& item) {
        steps.Undo();
        result.ErrorCode = error;
        result.Item = item;
        return result;
    };
    for (const char* name : kDataItems) {
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        if (!Exists(source)) {
            continue;
        }
        if (Exists(target)) {
            const std::string aside = FreeOldName(target);
            if (::rename(target.c_str(), aside.c_str()) != 0) {
                return fail(errno, target);
            }
            steps.Renamed(target, aside);
        }
        int renameError = InjectedFault(faults, FaultPoint::Rename, source);
        if (renameError == 0) {
            renameError = ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
        }
        if (renameError == 0) {
            steps.Renamed(source, target);
            continue;
        }
        if (renameError != EXDEV) {
            return fail(renameError, source);
        }
        if (const int error = CopyInto(source, target, faults); error != 0) {
            return fail(error, source);
        }
        steps.Copied(source, target);
    }
    // Copies must be on the disk before their originals go.
    if (steps.AnyCopy()) {
        if (const int error = FlushFileSystemOf(to); error != 0) {
            return fail(error, to);
        }
        steps.RemoveCopiedOriginals();
    }
    // The lock file is no data; it goes while this process still holds it.
    ::unlink((from + "/" + InstanceLock::kFileName).c_str());
    result.Status = AppDataMoveStatus::Moved;
    return result;
}

}  // namespace tessivar

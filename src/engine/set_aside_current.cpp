#include "engine/set_aside_current.h"

#include "platform/set_aside.h"
#include "platform/trash.h"

namespace tessivar {

bool SetAsideCurrent(RunReporter& reporter, const FaultPlan* faults, int folderFd, const char* name,
                     const std::string& folderPath) {
    const std::string path = folderPath + name;
    int error = InjectedFault(faults, FaultPoint::Remove, path);
    if (error == 0 && ApiFileRecycle(path)) {
        reporter.Removal(ItemOutcome::Trashed, true, false, path, path, true);
        return true;
    }
    std::string detail = error != 0 ? std::string() : LastRecycleError();
    if (error == 0 && LastRecycleRefused()) {
        // No trash on this file system: the current version stays beside the restored one.
        std::string keptName;
        error = KeepBeforeRestore(folderFd, name, keptName);
        if (error == 0) {
            reporter.KeptBeforeRestore(folderPath + keptName);
            return true;
        }
        detail.clear();
    }
    // Not moved: the current file stays as it is and is not restored.
    reporter.Removal(ItemOutcome::RemoveFailed, true, false, path, path, true, error, detail);
    return false;
}

}  // namespace tessivar

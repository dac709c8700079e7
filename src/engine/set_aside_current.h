// A restore never destroys the file it replaces: the current file goes to the trash, or,
// where the trash will not take it (a file system without one), stays beside its restored
// version under another name.
#pragma once

#include <string>

#include "engine/run_reporter.h"
#include "platform/fault_plan.h"

namespace tessivar {

// Moves folderPath + name (folderFd: that folder, open) out of the way and reports it.
// False, with the file left as it was and counted failed, when neither could be done.
bool SetAsideCurrent(RunReporter& reporter, const FaultPlan* faults, int folderFd, const char* name,
                     const std::string& folderPath);

}  // namespace tessivar

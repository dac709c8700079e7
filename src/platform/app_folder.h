// The application folder: where the executable lies and the data files live.
#pragma once

#include <string>

namespace tessivar {

// The folder of the running executable, without a trailing separator; empty when the
// system cannot tell.
std::string ExecutableFolder();

}  // namespace tessivar

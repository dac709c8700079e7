// Facts about the machine shown in the status bar.
#pragma once

#include <string>

namespace tessivar {

std::string ApiComputerName();  // the host name, or "unknown"
std::string ApiUserName();      // the login name of the effective user, or "unknown"

}  // namespace tessivar

// Facts about the machine shown in the status bar.
#pragma once

#include <string>

namespace tessivar {

struct OsVersion {
    int PlatformId = 2;
    bool IsNtFamily = true;  // one set of file functions here: always true
};

OsVersion GetOsVersion();
std::string ApiComputerName();  // the host name, or "unknown"
std::string ApiUserName();      // the login name of the effective user, or "unknown"

}  // namespace tessivar

#include "platform/system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace tessivar {
namespace {

constexpr const char* kUnknown = "unknown";

}  // namespace

std::string ApiComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // A truncated name may come back without its NUL; the last byte stays 0 regardless.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return kUnknown;
    }
    return std::string(name);
}

std::string ApiUserName() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    // Entries with long fields (a big gecos, say) can outgrow the suggested size.
    while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (std::size_t{1} << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (error != 0 || found == nullptr || found->pw_name == nullptr || found->pw_name[0] == '\0') {
        return kUnknown;
    }
    return std::string(found->pw_name);
}

}  // namespace tessivar

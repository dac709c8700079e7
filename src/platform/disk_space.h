// Space on the volume that holds a path. A destination may not exist yet, so the question
// is asked of the nearest existing folder of the path.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessivar {

enum class DiskSpaceKind : int {
    TotalBytes = 1,
    AvailableBytes = 3,  // free bytes available to this user
};

// The volume's figure of that kind; -1 for an empty path, an ftp address or a failure.
std::int64_t GetDiskSpace(std::string_view path, DiskSpaceKind kind);

}  // namespace tessivar

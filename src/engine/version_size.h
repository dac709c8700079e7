// What a version holds and what removing it alone would free: its files that have no other
// name (a file shared with another version stays on the disk while that one keeps it).
#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

struct VersionSize {
    std::int64_t Files = 0;
    std::int64_t BytesFreed = 0;  // sizes of the files whose link count is 1
};

// Walks the version's folder without following links. Folders that cannot be read count
// as empty.
VersionSize MeasureVersion(const std::string& folder);

}  // namespace tessivar

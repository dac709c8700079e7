// Where an open file holds data and where it holds holes (SEEK_DATA and SEEK_HOLE). A copy
// writes the data only, so that a disk image with gigabytes of holes takes on the
// destination what it takes on the source; a comparison reads the data only. A file system
// that cannot tell holes (SEEK_DATA refused) shows the whole file as data.
#pragma once

#include <cstdint>

namespace tessivar {

struct DataRegion {
    std::int64_t Start = 0;
    std::int64_t End = 0;  // Start == End == the size: only holes follow
};

// True when the file of that size has a hole anywhere before its end.
bool HasHoles(int fd, std::int64_t size);

// The first region of data at or after `from`, cut at `size`. Moves the file's position.
DataRegion NextDataRegion(int fd, std::int64_t from, std::int64_t size);

}  // namespace tessivar

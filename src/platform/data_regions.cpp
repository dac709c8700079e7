#include "platform/data_regions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tessivar {

bool HasHoles(int fd, std::int64_t size) {
    if (size <= 0) {
        return false;
    }
    // Every file ends in an implicit hole: one found before the end is a real one.
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    const bool holes = hole >= 0 && hole < size;
    ::lseek(fd, 0, SEEK_SET);
    return holes;
}

DataRegion NextDataRegion(int fd, std::int64_t from, std::int64_t size) {
    if (from >= size) {
        return {size, size};
    }
    const off_t data = ::lseek(fd, from, SEEK_DATA);
    if (data < 0) {
        // ENXIO: nothing but holes up to the end. Anything else: holes cannot be told here.
        return errno == ENXIO ? DataRegion{size, size} : DataRegion{from, size};
    }
    const std::int64_t start = std::min<std::int64_t>(data, size);
    const off_t hole = ::lseek(fd, start, SEEK_HOLE);
    // A region is never empty, so that a reader always moves on.
    return {start, hole <= start ? size : std::min<std::int64_t>(hole, size)};
}

}  // namespace tessivar

// How a restore's comparison works, and the numbers the command line and the options menu
// give the modes.
#pragma once

#include <optional>

namespace tessivar {

// Full restores every file; Size and Time restore only files whose size, or time, differs;
// Missing restores only the files the source folder lacks and leaves every other alone.
enum class RestoreMode { Full, Size, Time, Missing };

// 0 full, 1 sizes, 2 times, 3 missing only: the command line's "--mode" and the restore
// items' order.
constexpr int RestoreModeNumber(RestoreMode mode) {
    switch (mode) {
        case RestoreMode::Full:
            return 0;
        case RestoreMode::Size:
            return 1;
        case RestoreMode::Time:
            return 2;
        case RestoreMode::Missing:
            return 3;
    }
    return 0;
}

// The mode of that number; nullopt for any other number.
constexpr std::optional<RestoreMode> RestoreModeFromNumber(int number) {
    switch (number) {
        case 0:
            return RestoreMode::Full;
        case 1:
            return RestoreMode::Size;
        case 2:
            return RestoreMode::Time;
        case 3:
            return RestoreMode::Missing;
        default:
            return std::nullopt;
    }
}

}  // namespace tessivar

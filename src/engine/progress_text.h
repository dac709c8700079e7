// The texts a window shows while a run goes on.
#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

// Status panel text during a copy: "65,536 bytes / 1,048,576 bytes".
std::string CopyProgressText(std::int64_t bytesDone, std::int64_t totalBytes);

}  // namespace tessivar

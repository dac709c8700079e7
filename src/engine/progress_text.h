// The texts a window shows while a run goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/run_observer.h"

namespace tessivar {

// The two progress labels (source side, destination side) after one file.
std::pair<std::string, std::string> ProgressLabels(FileOutcome outcome, std::string_view sourcePath,
                                                   std::string_view destinationPath);

// Status panel text during a copy: "65,536 bytes / 1,048,576 bytes".
std::string CopyProgressText(std::int64_t bytesDone, std::int64_t totalBytes);

}  // namespace tessivar

// Date tokens in angle brackets inside a destination path.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tessivar {

// Expands every bracketed group from left to right, reading the clock once per group.
std::string ExpandPathTemplate(std::string_view text, const Clock& clock);

}  // namespace tessivar

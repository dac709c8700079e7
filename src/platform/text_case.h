// Letter case of texts the user types (job names, masks, filter-set names): compared and
// lowered over all of Unicode, never by the machine's locale. Bytes that are not UTF-8
// (kept from a job file) stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

std::string LowerCaseText(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tessivar

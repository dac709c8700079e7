// Finding a filter set by its masks or its name, both compared without regard to letter
// case.
#pragma once

#include <string_view>

#include "jobs/filter_sets.h"

namespace tessivar {

// The first entry whose masks equal the filter; -1 when none does.
int FindFilterSetByMasks(const FilterSetTable& table, std::string_view filter);
// The last entry of that name (the job editor's list makes the last one current); -1 when
// none has it or the name is empty.
int FindFilterSetByName(const FilterSetTable& table, std::string_view name);

}  // namespace tessivar

// The job editor's list of filter sets (cboFF) and the lookups between a job's masks and
// the sets. Names and masks are compared without regard to letter case.
#pragma once

#include <string>
#include <vector>

#include "jobs/filter_set_lookup.h"
#include "jobs/filter_sets.h"
#include "platform/text_case.h"

namespace tessivar::app {

struct FilterSetList {
    // The names of all entries of the table; item i stands for table entry i.
    std::vector<std::string> Names;
    // The item made current.
    int Current = 0;
};

// FillFilterSetList: every entry's name, the current item the last one whose name equals
// `name` without regard to case, or entry 0 ("所有檔案") when none does.
FilterSetList FillFilterSetList(const FilterSetTable& table, const std::string& name);

using tessivar::FindFilterSetByMasks;
using tessivar::LowerCaseText;
using tessivar::SameTextIgnoringCase;

}  // namespace tessivar::app

// The job editor's list of filter sets (cboFF) and the lookups between a job's masks and
// the sets. Names and masks are compared without regard to letter case, as Qt folds it.
#pragma once

#include <string>
#include <vector>

#include "jobs/filter_sets.h"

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

// The first entry whose masks equal the filter without regard to case; -1 when none does.
int FindFilterSetByMasks(const FilterSetTable& table, const std::string& filter);

bool SameTextIgnoringCase(const std::string& a, const std::string& b);
std::string LowerCaseText(const std::string& text);

}  // namespace tessivar::app

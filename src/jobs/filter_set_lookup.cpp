/*
 * Linear, case-insensitive searches over a FilterSetTable that return an entry's index, or -1.
 */
#include "jobs/filter_set_lookup.h"

#include "platform/text_case.h"

namespace tessivar {

int FindFilterSetByMasks(const FilterSetTable& table, std::string_view filter) {
    for (std::size_t i = 0; i < table.Sets.size(); ++i) {
        if (SameTextIgnoringCase(table.Sets[i].Masks, filter)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindFilterSetByName(const FilterSetTable& table, std::string_view name) {
    // The loop never stops early, so a later match overwrites an earlier one: with names "A", "B",
    // "a" and name "a" it returns 2.
    int found = -1;
    for (std::size_t i = 0; i < table.Sets.size(); ++i) {
        // An emptied entry's blank name is no match.
        if (!name.empty() && SameTextIgnoringCase(table.Sets[i].SetName, name)) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

}  // namespace tessivar

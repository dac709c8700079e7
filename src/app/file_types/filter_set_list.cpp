/*
 * Fills the list with every table entry's name and makes current the index FindFilterSetByName
 * returns, keeping item 0 when that index is negative.
 */
#include "app/file_types/filter_set_list.h"

namespace tessivar::app {

FilterSetList FillFilterSetList(const FilterSetTable& table, const std::string& name) {
    FilterSetList list;
    for (std::size_t i = 0; i < table.Sets.size(); ++i) {
        list.Names.push_back(table.Sets[i].SetName);
    }
    // No name: no set was current.
    const int named = FindFilterSetByName(table, name);
    if (named >= 0) {
        list.Current = named;
    }
    return list;
}

}  // namespace tessivar::app

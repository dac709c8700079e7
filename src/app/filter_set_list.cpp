/*
 * Compares and lower-cases text through QString, so letter case is folded as Qt folds it. That
 * comparison then picks the filter-set list's current item by name and finds a set by its masks.
 */
#include "app/filter_set_list.h"

#include <QString>

namespace tessivar::app {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string LowerCaseText(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

FilterSetList FillFilterSetList(const FilterSetTable& table, const std::string& name) {
    FilterSetList list;
    for (std::size_t i = 0; i < table.Sets.size(); ++i) {
        list.Names.push_back(table.Sets[i].SetName);
        // No name: no set was current (an emptied entry's blank name is no match).
        if (!name.empty() && SameTextIgnoringCase(table.Sets[i].SetName, name)) {
            // No break, so with duplicate names the last match stays current.
            list.Current = static_cast<int>(i);
        }
    }
    return list;
}

int FindFilterSetByMasks(const FilterSetTable& table, const std::string& filter) {
    for (std::size_t i = 0; i < table.Sets.size(); ++i) {
        if (SameTextIgnoringCase(table.Sets[i].Masks, filter)) {
            // Returns at the first match, so duplicate masks resolve to the earliest entry.
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace tessivar::app

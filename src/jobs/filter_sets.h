// Filter sets: named lists of file masks kept in FileType.txt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

inline constexpr const char* kFilterSetFileName = "FileType.txt";

struct FilterSet {
    std::string Masks;
    std::string SetName;
};

// Entry 0 is always "所有檔案" with "*.*"; it is not stored in the file.
struct FilterSetTable {
    std::vector<FilterSet> Sets;
};

std::string FilterSetFilePath(const std::string& appFolder);

// The built-in default file: 683 bytes of code page 950 text.
const std::string& DefaultFilterSetBytes();

// Rebuilds the table from the file, writing the default file first when it cannot be read.
void LoadFilterSets(FilterSetTable& table, const std::string& appFolder);
bool WriteDefaultFilterSets(const std::string& appFolder);
// Rebuilds the table from the bytes of a filter-set file.
void LoadFilterSetsFromBytes(FilterSetTable& table, std::string_view bytes);

}  // namespace tessivar

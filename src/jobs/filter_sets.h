// Filter sets: named lists of file masks kept in FileType.txt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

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

// Rewrites the file whole, through a temporary file renamed over the old one: one line
// "name TAB masks" for every entry from 1 up whose name and masks are both non-empty.
// Entry 0 and emptied entries are not written; on failure the old file stays.
TextWriteResult SaveFilterSets(const FilterSetTable& table, const std::string& appFolder);

// Why a set name or a mask cannot go into the file as typed: a TAB, CR or LF would break
// its line, and a character outside code page 950 has no bytes there. Empty when it fits.
std::string FilterTextProblem(std::string_view utf8);

}  // namespace tessivar

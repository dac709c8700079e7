// The program's path rules. "/" is the separator and the root; the names keep their
// historic wording (AddBackslash appends the separator).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivar {

enum class PathKind : std::int32_t { Local = 1, Share = 2, Ftp = 3 };

inline constexpr char kPathSeparator = '/';

// Blanks trimmed, the separator appended unless present; "/" for an empty or blank path.
std::string AddBackslash(std::string_view path);

// True for "/" (a path of separators only).
bool IsRootPath(std::string_view path);

// Local, or Ftp for a text starting with "ftp://" in any letter case.
PathKind PathKindOf(std::string_view path);

// Trims ASCII blanks (spaces) from both ends, as the program's input checks do.
std::string TrimBlanks(std::string_view text);

// Empty when the trimmed value is not empty and holds none of the characters (compared
// without regard to letter case); otherwise "檔案或資料夾並未設定" or
// "Invalid Character - " followed by the first character of the set found.
std::string FindInvalidChar(std::string_view value, std::string_view characters);

}  // namespace tessivar

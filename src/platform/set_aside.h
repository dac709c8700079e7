// Keeping a file beside itself under another name, for when a restore must replace it and
// the trash will not take it: the current version stays, renamed, never destroyed.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// The name with " (MARK)" before its last extension, or at the end of a name without one
// (".bashrc" has none) and of a folder's name (whole: true); number > 1 goes inside the
// brackets: "報告 (MARK 2).txt".
std::string NameWithMark(std::string_view name, std::string_view mark, int number,
                         bool whole = false);

// "報告 (還原前).txt" for "報告.txt"; the mark goes before the last extension, and at the
// end of a name without one (".bashrc" has none). number > 1 gives "報告 (還原前 2).txt".
std::string KeptBeforeRestoreName(std::string_view name, int number = 1);

// Renames the entry of the open folder to the first of those names that is free (never
// over an existing entry). On success keptName is the new name and the result 0; else the
// errno, and the entry stays as it was.
int KeepBeforeRestore(int folderFd, const char* name, std::string& keptName);

}  // namespace tessivar

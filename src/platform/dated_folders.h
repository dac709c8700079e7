// The folders that a destination with date tokens has produced. Every run of such a job
// writes into a folder named after the moment it started, so the folder "the template
// gives now" names no backup at all; these functions find the ones that exist by matching
// existing folder names against the template's fixed text and its fields.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// True when the template's expansion depends on the moment (it holds a date field).
bool HasDateFields(std::string_view pathTemplate);

// The part of the template before its first date field, cut back to the last "/" before
// it ("/home/ann/Backup/" for "/home/ann/Backup/<yyyy>-<mm>-<dd>/"); the whole template,
// expanded, when it has no date field.
std::string FolderBeforeFirstField(std::string_view pathTemplate);

// The newest existing folder (with a trailing "/") whose path fits the pattern (what
// PathTemplatePattern gives, fixed text may follow) and that `accept` takes; nullopt when
// there is none. Each "/"-separated level with a field is matched against the folders
// that exist there. Newest by the date the path gives when the pattern holds a year, and
// otherwise (or between equal dates) by the folder's modification time.
std::optional<std::string> NewestDatedFolder(std::string_view pattern,
                                             const std::function<bool(const std::string&)>& accept);

// Every existing folder (with a trailing "/") whose path fits the pattern, newest first in
// the order NewestDatedFolder chooses by.
std::vector<std::string> DatedFoldersNewestFirst(std::string_view pattern);

}  // namespace tessivar

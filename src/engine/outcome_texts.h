// The words a log line adds to say why a file failed or what a copy could not keep.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// What follows the path on a failed copy's line: the reason where the error says it (a
// name the destination cannot hold, a file too large for it, a full disk, no permission),
// else the general " 可能正在使用中...".
std::string_view FailureTrailer(int error);

// What follows the path on the line of a folder that could not be made or opened: the
// reason as for a copy, else the system's own words (never the hint of a file in use).
std::string FolderFailureTrailer(int error);

// Why a destination refused a change, where the error says it refused (no permission, a
// read-only file system); empty for any other error.
std::string_view RefusalTrailer(int error);

// What follows the folder on the line of a final flush that failed.
std::string FlushFailureTrailer(int error);

// What follows the path on a copy's line when some of it was not kept (NotKept bits):
// " (未保留：修改時間、唯讀屬性)", followed by " (複製時檔案正在變更)" when the source
// changed during its copy; empty when everything was kept.
std::string NotKeptTrailer(unsigned notKept);

}  // namespace tessivar

// The file-system layer's record of one file or folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace tessivar {

enum class PathKind : std::int32_t { Local = 1, Share = 2, Ftp = 3 };

// One time stamp. Local and Universal are whole seconds; Raw counts 100-ns units since
// 1601-01-01 UTC and is all ones when the file system keeps no such time.
struct FileTime {
    bool Invalid = false;
    DateTime Local;
    DateTime Universal;
    std::uint64_t Raw = 0;
};

// The open listing behind a search; defined by the file-system layer.
struct FindState;

struct FileEntry {
    bool Failed = false;
    std::uint32_t ErrorCode = 0;
    bool Found = false;
    std::vector<std::string> Masks;
    std::int32_t MaskIndex = 0;
    std::int32_t LastMaskIndex = 0;
    std::string SearchSpec;
    // 0 before any search (and for an empty folder text or an ftp address), > 0 while a
    // search is open, -1 after it ended.
    std::intptr_t SearchHandle = 0;
    // The listing of the open search. Copies of an entry share it: they continue the same
    // search, and EndFind on any of them ends it for all.
    std::shared_ptr<FindState> Search;
    PathKind Kind = PathKind::Local;
    std::string FullPath;
    std::string FolderPart;
    std::string Name;
    std::string ShortName;
    std::string Extension;
    std::uint32_t Attributes = 0;
    bool IsFolder = false;
    bool IsFile = false;
    FileTime Created;
    FileTime LastAccessed;
    FileTime LastWritten;
    std::int64_t Size = 0;
    std::int64_t SpaceOnDisk = 0;
};

}  // namespace tessivar

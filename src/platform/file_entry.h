// The file-system layer's record of one file or folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace tessivar {

enum class PathKind : std::int32_t { Local = 1, Share = 2, Ftp = 3 };

struct FileTime {
    bool Invalid = false;
    DateTime Local;
    DateTime Universal;
    std::uint64_t Raw = 0;
};

struct FileEntry {
    bool Failed = false;
    std::uint32_t ErrorCode = 0;
    bool Found = false;
    std::vector<std::string> Masks;
    std::int32_t MaskIndex = 0;
    std::int32_t LastMaskIndex = 0;
    std::string SearchSpec;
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

// Every file-system access of the engine: listing a folder, querying one path, sizes,
// attributes, deleting files and removing folders. Nothing here throws; a failure shows in
// the result and in LastApiError. Symbolic links are never followed unless stated.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/file_entry.h"

namespace tessivar {

// Attribute bits of the attribute word, synthesised from the permission bits and the name.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeFolder = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

// The outcome of this thread's last operation of the layer: 0 after a success, the errno
// of a failure, -1 for a failure without one. Each thread keeps its own.
int LastApiError();
void SetLastApiError(int code);

// 0x10 for a folder, 0x01 when the owner may not write, 0x02 when the name starts with ".",
// 0x80 when none of these applies.
std::uint32_t AttributesFromStat(const struct stat& info, std::string_view name);

// A file time: Local and Universal in whole seconds, Raw in 100-ns units since 1601-01-01
// UTC. Invalid when a part cannot be represented (the other parts are still filled).
FileTime FileTimeFromTimespec(const struct timespec& time);

// Starts listing a folder with a ";"-separated mask list (masks are not trimmed) and fills
// the entry with the first match. The folder is read once; entries come mask by mask, in
// listing order within a mask, and a name that several masks match comes once, for the
// first of them. "." and ".." never come. A symbolic link comes as a file, whatever it
// points to; nothing listed is opened.
//
// Returns the search handle (> 0, also kept in SearchHandle), or -1 when nothing came: with
// Failed false and ErrorCode 0 when no name matched, with Failed true and ErrorCode = errno
// when the folder could not be listed (missing, refused, not a folder, read error). Returns
// 0 without a search for an empty folder text and for an ftp address.
//
// An entry whose own details cannot be read still comes, with Found true, Failed true and
// ErrorCode set; its IsFolder is taken from the listing when the file system told it. The
// caller counts such an entry as a failure.
//
// An empty mask list looks for the folder text itself and produces that one path.
std::intptr_t FindFirstEntry(FileEntry& entry, std::string_view folder, std::string_view maskList);

// Fills the entry with the next match; false (and the search ended) when none is left.
bool FindNextEntry(FileEntry& entry);

// Ends the search: SearchHandle -1, Found false. True unless closing the folder failed.
bool EndFind(FileEntry& entry);

// Describes one path without following a final symbolic link. Found stays false; Failed and
// ErrorCode tell whether the path could be read. An ftp address comes back at once, empty
// and not failed.
FileEntry QueryFileEntry(std::string_view path);

// The size of the path itself (a link's own size; a link is not followed); -1 on failure,
// including for a folder.
std::int64_t QueryFileSize(std::string_view path);

// The attribute word of the path itself; -1 when it cannot be read.
std::int64_t GetPathAttributes(std::string_view path);

// Applies the read-only bit: with 0x01 the owner's write permission is removed, without it
// (0x80 "normal" included) it is given. Hidden, system and archive have no counterpart here
// and are ignored without failing; a symbolic link has no permissions of its own and is left
// alone. Returns LastApiError.
int SetPathAttributes(std::string_view path, std::uint32_t attributes);

// Deletes a file, or a symbolic link itself (never its target). A path ending in "/" goes to
// RemoveFolderPath. Read-only files are deleted too. Returns LastApiError.
int DeleteFilePath(std::string_view path);

// Removes an empty folder, never recursively; one trailing "/" is ignored. An empty text
// returns 0 and does nothing; a root returns -1 (LastApiError -1) and touches nothing.
// Returns LastApiError.
int RemoveFolderPath(std::string_view path);

// True when the path is a folder. A final symbolic link IS followed here: a source folder
// given as a link to a folder exists as a folder (the walk below it never follows links).
// An ftp address counts as existing; refusing it is the input checks' task. LastApiError is
// 0 afterwards.
bool FolderExists(std::string_view path);

// True when the path exists and is not a folder; a symbolic link counts as a file, whatever
// it points to. False for a blank path.
bool FileExists(std::string_view path);

// Waits until the seconds have passed or stop is set, checking every 50 ms or so. True when
// it ended because of stop.
bool WaitSeconds(int seconds, const std::atomic<bool>& stop);

}  // namespace tessivar

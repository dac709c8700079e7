// The engine's simple file-system operations: attributes, deleting files, removing
// folders, whether a folder exists. Nothing here throws; an operation returns 0 after a
// success, the errno of a failure, or -1 for a failure without one. Symbolic links are never
// followed unless stated.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace tessivar {

// Bits of the attribute word that SetPathAttributes takes.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeFolder = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

// Applies the read-only bit: with 0x01 the owner's write permission is removed, without it
// (0x80 "normal" included) it is given. Hidden, system and archive have no counterpart here
// and are ignored without failing; a symbolic link has no permissions of its own and is left
// alone.
int SetPathAttributes(std::string_view path, std::uint32_t attributes);

// Deletes a file, or a symbolic link itself (never its target). A path ending in "/" goes to
// RemoveFolderPath. Read-only files are deleted too.
int DeleteFilePath(std::string_view path);

// Removes an empty folder, never recursively; one trailing "/" is ignored. An empty text
// returns 0 and does nothing; a root returns -1 and touches nothing.
int RemoveFolderPath(std::string_view path);

// Removes a folder and everything below it, never following a symbolic link (a link is
// removed itself). 0, or the errno of what could not be removed; a missing path is 0.
int RemoveTree(std::string_view path);

// True when the path is a folder. A final symbolic link IS followed here: a source folder
// given as a link to a folder exists as a folder (the walk below it never follows links).
// An ftp address counts as existing; refusing it is the input checks' task.
bool FolderExists(std::string_view path);

// Waits until the seconds have passed or stop is set, checking every 50 ms or so. True when
// it ended because of stop.
bool WaitSeconds(int seconds, const std::atomic<bool>& stop);

}  // namespace tessivar

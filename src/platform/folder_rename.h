// Whether renaming a folder keeps what the folder holds. On most file systems it does, and a
// rename is how a half-made tree takes its final name in one step. Some FUSE file systems
// give a folder its new name and lose its content: fusefat makes an empty folder under the
// new name (the old content's clusters are leaked), and an rclone mount with a write cache
// answers reads of a renamed folder's files with EIO or empty data until it has uploaded
// them. Where renaming cannot be trusted, a tree must be made under its final name instead.
#pragma once

#include <string>

#include "platform/mount_points.h"

namespace tessivar {

// True when a folder made in `parent` keeps its content through a rename on the file system
// that holds parent. The file systems known to lose it are recognised by their type in the
// mount table; on any other a small folder holding one file is made in parent, renamed and
// its file read back (trialName: the folder's name there, made hidden and removed again).
// A trial that cannot even start (parent not writable) counts as true: what the caller
// writes there fails for its own reason.
bool FolderRenameKeepsContent(const std::string& parent, const std::string& trialName,
                              const MountTables& tables);

}  // namespace tessivar

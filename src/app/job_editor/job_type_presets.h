// Where the job editor's seven job types find their source folder on this system.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/job_editor/job_editor_texts.h"

namespace tessivar::app {

enum class PresetFolder { Favorites, Documents, Desktop, Fonts, Mail, AddressBook, Cookies };

// The folder of each job type, in the order of ComJobType.
inline constexpr std::array<PresetFolder, kJobTypeCount> kJobTypeFolders = {
    PresetFolder::Favorites, PresetFolder::Documents,   PresetFolder::Desktop, PresetFolder::Fonts,
    PresetFolder::Mail,      PresetFolder::AddressBook, PresetFolder::Cookies,
};

// A folder's path ending in "/", or empty when this system has no such folder.
using PresetFolderLookup = std::function<std::string(PresetFolder)>;

// The nearest folder of the desktop: the XDG documents, desktop and font folders, the
// browser profile for favourites and cookies, the mail program's folders for mail and
// the address book. Only a folder that exists is returned; otherwise empty.
std::string StandardPresetFolder(PresetFolder folder);

}  // namespace tessivar::app

// The extended attributes a copy carries: the user's own (`user.*`: the tags, ratings and
// comments of file managers, a download's origin) and the POSIX access lists
// (`system.posix_acl_access`, and `system.posix_acl_default` of folders), copied as their
// raw values. `security.*` and `trusted.*` belong to the system and are left alone.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessivar {

// The carried attributes of an open file or folder, sorted by name.
using AttributeList = std::vector<std::pair<std::string, std::string>>;

bool IsCarriedAttribute(std::string_view name);

// Reads the carried attributes: 0, or errno. A file system that holds none answers
// ENOTSUP (an empty list comes with it).
int ReadCarriedAttributes(int fd, AttributeList& attributes);

// Gives `to` the carried attributes of `from`, changing only what differs, and removes
// those `from` does not have. A source whose file system holds no attributes says nothing
// about them: the destination's stay. refusal: an errno every change fails with (a test's
// stand-in for a destination that refuses them), 0 in a real run. False when something was
// not kept (a destination that refuses attributes: ENOTSUP, EOPNOTSUPP, EPERM).
bool KeepCarriedAttributes(int from, int to, int refusal = 0);

// Whether two open files carry the same attributes: 0 with `same` set, or the errno of the
// side that could not be read (secondSide tells which). A side whose file system holds no
// attributes has none.
int CompareCarriedAttributes(int first, int second, bool& same, bool& secondSide);

}  // namespace tessivar

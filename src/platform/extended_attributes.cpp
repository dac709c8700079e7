/*
 * Reads, compares and copies the user.* attributes and POSIX access lists of open files through
 * the f*xattr calls. ReadCarriedAttributes builds a name-sorted AttributeList, with ReadSized
 * retrying each size-then-read pair. KeepCarriedAttributes and CompareCarriedAttributes both work
 * on such lists, and Find's binary search relies on that order.
 */
#include "platform/extended_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

namespace tessivar {
namespace {

constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kAccessList = "system.posix_acl_access";
constexpr std::string_view kDefaultAccessList = "system.posix_acl_default";

// These errors mean the file system keeps no extended attributes at all, as opposed to a real
// failure.
bool HoldsNoAttributes(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// Calls read(buffer, size) until the buffer is large enough: the size asked for first may
// be outdated by the time the data is read. The length, or -errno.
template <typename Read>
long ReadSized(std::string& buffer, Read read) {
    // The call with a null buffer asks only for the size. ERANGE on the second call means the data
    // grew in between, so the pair is retried, at most 8 times.
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return -errno;
        }
        buffer.resize(static_cast<std::size_t>(size));
        // A zero size skips the second call and leaves the buffer empty.
        if (size == 0) {
            return 0;
        }
        const ssize_t got = read(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            return got;
        }
        if (errno != ERANGE) {
            return -errno;
        }
    }
    return -ERANGE;
}

// Binary search, so the list must be sorted by name. Gives null when the name is absent.
const std::string* Find(const AttributeList& list, const std::string& name) {
    const auto it =
        std::lower_bound(list.begin(), list.end(), name,
                         [](const auto& item, const std::string& key) { return item.first < key; });
    return it != list.end() && it->first == name ? &it->second : nullptr;
}

}  // namespace

bool IsCarriedAttribute(std::string_view name) {
    return name.substr(0, kUserPrefix.size()) == kUserPrefix || name == kAccessList ||
           name == kDefaultAccessList;
}

int ReadCarriedAttributes(int fd, AttributeList& attributes) {
    attributes.clear();
    std::string names;
    const long length = ReadSized(
        names, [&](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); });
    if (length < 0) {
        return static_cast<int>(-length);
    }
    // The listing holds NUL-separated names. A last name without a terminating NUL runs to the
    // end.
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        std::string name = names.substr(at, end - at);
        at = end == std::string::npos ? names.size() : end + 1;
        if (!IsCarriedAttribute(name)) {
            continue;
        }
        std::string value;
        const long got = ReadSized(value, [&](char* buffer, std::size_t size) {
            return ::fgetxattr(fd, name.c_str(), buffer, size);
        });
        if (got == -ENODATA) {
            continue;  // removed since it was listed
        }
        if (got < 0) {
            return static_cast<int>(-got);
        }
        attributes.emplace_back(std::move(name), std::move(value));
    }
    // Sorting makes two lists comparable with == and searchable by Find.
    std::sort(attributes.begin(), attributes.end());
    return 0;
}

bool KeepCarriedAttributes(int from, int to, int refusal) {
    AttributeList wanted;
    // An unreadable source leaves the destination untouched. The result is true when the source's
    // file system holds no attributes, and false on any other error.
    if (const int error = ReadCarriedAttributes(from, wanted); error != 0) {
        return HoldsNoAttributes(error);
    }
    AttributeList present;
    // The destination's read error is not checked; the list as read stands for what the
    // destination holds.
    ReadCarriedAttributes(to, present);
    bool kept = true;
    for (const auto& [name, value] : wanted) {
        const std::string* current = Find(present, name);
        if (current != nullptr && *current == value) {
            continue;
        }
        // With refusal set, every needed change counts as failed and no call is made.
        if (refusal != 0 || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            kept = false;
        }
    }
    bool changed = false;
    // changed records whether any value had to be set or removed. Only then is the destination
    // read back.
    for (const auto& [name, value] : wanted) {
        const std::string* current = Find(present, name);
        changed = changed || current == nullptr || *current != value;
    }
    for (const auto& [name, value] : present) {
        if (Find(wanted, name) == nullptr) {
            changed = true;
            if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
                kept = false;
            }
        }
    }
    if (kept && changed) {
        // Some file systems (ntfs-3g without its access-list option) take an access list
        // and drop it: what was set is read back.
        ReadCarriedAttributes(to, present);
        // Both lists are sorted, so == confirms the destination now holds exactly the wanted set.
        kept = present == wanted;
    }
    return kept;
}

// secondSide is set before each read, so a returned error tells which side failed. same is written
// only on success. A file system that holds no attributes reads as an empty list.
int CompareCarriedAttributes(int first, int second, bool& same, bool& secondSide) {
    AttributeList firstList;
    AttributeList secondList;
    secondSide = false;
    if (const int error = ReadCarriedAttributes(first, firstList);
        error != 0 && !HoldsNoAttributes(error)) {
        return error;
    }
    secondSide = true;
    if (const int error = ReadCarriedAttributes(second, secondList);
        error != 0 && !HoldsNoAttributes(error)) {
        return error;
    }
    same = firstList == secondList;
    return 0;
}

}  // namespace tessivar

/*
 * Turns a path the user gives into a job item relative to the source, and turns a job's
 * newest-first backup list into the runs of backups that hold one version of that item.
 * ItemVersions reads the backups oldest first and queries only the item's own path in each. A
 * backup whose entry matches the previous one (SameVersion) extends the last entry; any other
 * backup starts a new entry. The list is reversed at the end.
 */
#include "engine/item_versions.h"

#include <fcntl.h>

#include "platform/clock.h"
#include "platform/folder_scan.h"

namespace tessivar {
namespace {

// What one backup's status query of the item gives: enough to tell one version from another.
struct Seen {
    bool Folder = false;
    std::int64_t Size = 0;
    std::time_t Modified = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// The same device and inode wins first, as a hard-linked copy; otherwise kind, size and
// modification second must all agree. Folders carry size 0, so two folders match on kind and time
// alone.
bool SameVersion(const Seen& a, const Seen& b) {
    if (a.Device == b.Device && a.Inode == b.Inode) {
        return true;
    }
    return a.Folder == b.Folder && a.Size == b.Size && a.Modified == b.Modified;
}

}  // namespace

std::optional<std::string> ItemPathInSource(const JobRecord& job, std::string_view path) {
    std::string_view rest = path;
    // Only an absolute path is checked against the source; a relative one is taken as already
    // below it.
    if (!path.empty() && path.front() == '/') {
        std::string_view source = job.Source.Path;
        // "/home/ann/" compares as "/home/ann"; a lone "/" is kept.
        while (source.size() > 1 && source.back() == '/') {
            source.remove_suffix(1);
        }
        // With source "/home/ann", "/home/ann/x" passes but "/home/anna/x" fails, since the
        // character after the prefix is 'n'. A source of "/" passes any absolute path.
        if (path.substr(0, source.size()) != source ||
            (path.size() > source.size() && path[source.size()] != '/' && source != "/")) {
            return std::nullopt;
        }
        rest = path.substr(source.size());
    }
    // The parts below the source, "." dropped and ".." taking one back.
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty parts come from doubled or trailing slashes.
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // "a/../../b" climbs above the source and is refused.
            if (parts.empty()) {
                return std::nullopt;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // A path naming the source itself, such as "/home/ann/.", leaves no parts.
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string item;
    for (const std::string_view part : parts) {
        item.append(item.empty() ? "" : "/").append(part);
    }
    return item;
}

std::vector<ItemVersion> ItemVersions(const std::vector<JobBackup>& backups,
                                      std::string_view item) {
    std::vector<ItemVersion> versions;
    // The item in the backup just before, oldest first (a plain flag: GCC takes an
    // optional's value here for one read before it is set).
    Seen last;
    bool haveLast = false;
    for (auto backup = backups.rbegin(); backup != backups.rend(); ++backup) {
        const std::string path = backup->Folder + "/" + std::string(item);
        EntryStat st;
        // A backup without the item clears haveLast, so the next backup that holds it starts a new
        // entry even if it matches an older one.
        if (StatAt(AT_FDCWD, path.c_str(), st) != 0) {
            haveLast = false;
            continue;
        }
        const bool folder = st.Kind == EntryKind::Folder;
        // A folder's size is that of its listing, which says nothing about its contents.
        const Seen seen{folder, folder ? 0 : st.Size, st.Modified.tv_sec, st.Device, st.Inode};
        if (haveLast && SameVersion(last, seen)) {
            // Iterating oldest first, each match moves Until one backup newer.
            versions.back().Until = *backup;
        } else {
            ItemVersion version;
            version.First = *backup;
            version.Until = *backup;
            version.Folder = seen.Folder;
            version.Size = seen.Size;
            version.Modified = LocalTimeFromUnix(seen.Modified);
            versions.push_back(std::move(version));
        }
        last = seen;
        haveLast = true;
    }
    return {versions.rbegin(), versions.rend()};
}

}  // namespace tessivar

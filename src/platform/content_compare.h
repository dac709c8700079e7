// Byte-for-byte comparison of two files, for verifying a backup. Reads only: both files are
// opened read-only, without following a link, without waiting on a FIFO, and without
// updating their access times where the system permits it. Reads go through two buffers
// that are kept for the next comparison. Only the regions where either file holds data are
// read: a hole on both sides is zeros on both, so a disk image of mostly holes compares in
// the time its data takes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tessivar {

enum class ContentVerdict {
    Same,
    Different,
    AttributesDiffer,  // the same bytes, other extended attributes or access lists
    FirstUnreadable,
    SecondUnreadable,
};

struct ContentComparison {
    ContentVerdict Verdict = ContentVerdict::Same;
    int Error = 0;  // errno of the side that could not be read
};

class ContentComparer {
public:
    static constexpr std::size_t kChunkSize = 512 * 1024;

    ContentComparer();
    ~ContentComparer();
    ContentComparer(const ContentComparer&) = delete;
    ContentComparer& operator=(const ContentComparer&) = delete;

    // Compares the regular files firstName below firstFolder and secondName below
    // secondFolder to the end of both, then the attributes a copy carries. An entry that
    // is no regular file (any more) is unreadable (EINVAL).
    ContentComparison Compare(int firstFolder, const char* firstName, int secondFolder,
                              const char* secondName);

private:
    std::unique_ptr<char[]> first_;
    std::unique_ptr<char[]> second_;
};

// The target of the symbolic link below the folder, never followed; 0 or errno.
int ReadLinkAt(int folderFd, const char* name, std::string& target);

}  // namespace tessivar

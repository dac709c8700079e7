/*
 * Finds which job's source holds a path given on the command line, along with the item's path
 * within it. It also makes a relative path absolute and words the message shown when no job holds
 * the path.
 */
#include "app/backups/versions_request.h"

#include <QFile>

#include "engine/item_versions.h"

namespace tessivar::app {

std::optional<JobItem> JobHoldingPath(const JobTable& jobs, std::string_view path) {
    std::optional<JobItem> found;
    std::size_t foundDepth = 0;
    for (std::size_t entry = 0; entry < jobs.Jobs.size(); ++entry) {
        std::optional<std::string> item = ItemPathInSource(jobs.Jobs[entry], path);
        if (!item) {
            continue;
        }
        // Depth is the length of the source path. For sources "/home/a" and "/home/a/docs", both
        // holding "/home/a/docs/x", the longer one wins. The strict > keeps the earlier job on a
        // tie.
        const std::size_t depth = jobs.Jobs[entry].Source.Path.size();
        if (!found || depth > foundDepth) {
            found = JobItem{entry, std::move(*item)};
            foundDepth = depth;
        }
    }
    return found;
}

QString NotInAnyJobText(const std::string& path) {
    return QStringLiteral("「") + QFile::decodeName(QByteArray::fromStdString(path)) +
           QStringLiteral("」不在任何備份工作的來源資料夾中。");
}

std::string AbsolutePath(const std::string& path, const std::string& startFolder) {
    // An empty or absolute path is returned unchanged.
    if (path.empty() || path.front() == '/') {
        return path;
    }
    std::string folder = startFolder;
    // "docs/x" from "/home/a" gives "/home/a/docs/x". Segments such as ".." are left as they are.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder + path;
}

}  // namespace tessivar::app

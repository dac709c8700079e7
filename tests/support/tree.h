// Whole trees in a few lines: write a tree from a description, read one back into the
// same form, and compare them in one assertion.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace tessivar::testing {

// Relative path → content. A path ending in "/" is a folder; content starting with "->"
// describes a symbolic link to the rest of the text.
using Tree = std::map<std::string, std::string>;

inline void WriteTree(const std::string& root, const Tree& tree) {
    namespace fs = std::filesystem;
    fs::create_directories(root);
    for (const auto& [path, content] : tree) {
        const fs::path full = fs::path(root) / path;
        if (!path.empty() && path.back() == '/') {
            fs::create_directories(full);
            continue;
        }
        fs::create_directories(full.parent_path());
        if (content.rfind("->", 0) == 0) {
            fs::create_symlink(content.substr(2), full);
            continue;
        }
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out << content;
    }
}

inline Tree ReadTree(const std::string& root) {
    namespace fs = std::filesystem;
    Tree tree;
    std::error_code error;
    const fs::path base = fs::path(root).lexically_normal();
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& full = it->path();
        std::string relative = full.lexically_normal().lexically_relative(base).string();
        if (it->is_symlink()) {
            tree[relative] = "->" + fs::read_symlink(full).string();
        } else if (it->is_directory()) {
            tree[relative + "/"] = "";
        } else if (it->is_regular_file()) {
            std::ifstream in(full, std::ios::binary);
            tree[relative] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            tree[relative] = "<special>";
        }
    }
    return tree;
}

// Everything a run could change under root, per relative path: the kind, size, permission
// bits, modification time and content (a link's target). Two snapshots are equal only when
// nothing was made, removed, written, moved, touched or chmod-ed in between.
inline std::map<std::string, std::string> SnapshotTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> snapshot;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error))) {
        return snapshot;
    }
    const fs::path base = fs::path(root).lexically_normal();
    auto describe = [&](const fs::path& full, const std::string& relative) {
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0) {
            snapshot[relative] = "<unreadable>";
            return;
        }
        std::string text = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode)) {
            text += " ->" + fs::read_symlink(full).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(full, std::ios::binary);
            text += " " + std::string(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
        }
        snapshot[relative] = text;
    };
    describe(base, ".");
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        describe(it->path(), it->path().lexically_normal().lexically_relative(base).string());
    }
    return snapshot;
}

// Sets a file's modification time (seconds since 1970) without following links.
inline void SetModified(const std::string& path, time_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace tessivar::testing

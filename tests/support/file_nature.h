// Files that are more than their bytes, for tests: sparse files made of pieces of data in
// holes, raw POSIX access lists, and extended attributes read and written by path.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivar::testing {

inline constexpr std::int64_t kMiB = 1024 * 1024;

// Data written into a file that is otherwise holes.
struct Piece {
    std::int64_t Offset;
    std::string Bytes;
};

inline void MakeSparse(const std::string& path, std::int64_t size,
                       const std::vector<Piece>& pieces) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    for (const Piece& piece : pieces) {
        ASSERT_EQ(::pwrite(fd, piece.Bytes.data(), piece.Bytes.size(), piece.Offset),
                  static_cast<ssize_t>(piece.Bytes.size()));
    }
    ::close(fd);
}

inline std::int64_t AllocatedBytes(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

inline std::int64_t SizeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_size;
}

// The bytes at the offset, or what the file holds there when shorter.
inline std::string ReadAt(const std::string& path, std::int64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = fd >= 0 ? ::pread(fd, bytes.data(), length, offset) : -1;
    ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// A raw POSIX access list as the kernel stores it: the owner rw, one named user r, the
// owning group r, the mask r, the others nothing.
inline std::string AccessList(std::uint32_t namedUser) {
    constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
    const struct {
        std::uint16_t Tag;
        std::uint16_t Perm;
        std::uint32_t Id;
    } entries[] = {{0x01, 6, kUndefined},
                   {0x02, 4, namedUser},
                   {0x04, 4, kUndefined},
                   {0x10, 4, kUndefined},
                   {0x20, 0, kUndefined}};
    std::string raw(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(raw.data(), &version, 4);
    for (const auto& entry : entries) {
        char bytes[8];
        std::memcpy(bytes, &entry.Tag, 2);
        std::memcpy(bytes + 2, &entry.Perm, 2);
        std::memcpy(bytes + 4, &entry.Id, 4);
        raw.append(bytes, 8);
    }
    return raw;
}

inline void SetAttribute(const std::string& path, const std::string& name,
                         const std::string& value) {
    ASSERT_EQ(::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
        << path << " " << name << ": " << std::strerror(errno);
}

// The attribute's value, or "<none>".
inline std::string Attribute(const std::string& path, const std::string& name) {
    char value[1024];
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    return got < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(got));
}

}  // namespace tessivar::testing

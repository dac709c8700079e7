// A file opened for appending (created when missing), written in whole buffers.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// Writes all the bytes to the descriptor, retrying partial writes; 0 or errno.
int WriteAll(int fd, std::string_view bytes);

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // 0 or errno.
    int Open(const std::string& path);
    // Like Open, but only a file that does not exist yet: EEXIST when it does.
    int OpenNew(const std::string& path);
    // Writes all the bytes; 0 or errno.
    int Write(std::string_view bytes);
    // 0 or errno; the file is closed either way.
    int Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace tessivar

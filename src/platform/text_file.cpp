#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/append_file.h"
#include "platform/cp950.h"

namespace tessivar {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports the error of the close, which is where some file systems
    // report a failed write.
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once its symbolic links are followed (a dotfiles manager keeps
// the job file as a link): replacing that file keeps the link. A link that points nowhere
// names the file it would make. Gives up after as many links as the kernel follows.
std::string FinalTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 4096) + 1,
                           '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// The mode a new file gets from open(..., 0666): what the user's umask leaves.
mode_t NewFileMode() {
    // The kernel tells the umask without changing it (since Linux 4.7); umask() itself
    // can only be read by setting it, which races with other threads making files.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(status);
        if (found) {
            return static_cast<mode_t>(0666 & ~mask);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string WithLineFeeds(std::string_view message) {
    std::string text;
    text.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\r' || i + 1 >= message.size() || message[i + 1] != '\n') {
            text += message[i];
        }
    }
    return text;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r') {
            --lineEnd;
        }
        lines.emplace_back(text.substr(start, lineEnd - start));
        start = end + 1;
    }
    return lines;
}

std::string ErrorText(int errorCode) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    return std::string(strerror_r(errorCode, buffer, sizeof buffer));
}

int ReadFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return errno;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

TextReadResult ReadTextFileLines(const std::string& path) {
    TextReadResult result;
    std::string bytes;
    result.ErrorCode = ReadFileBytes(path, bytes);
    if (result.ErrorCode == 0) {
        result.Lines = SplitTextLines(DecodeCp950(bytes));
    }
    return result;
}

TextWriteResult WriteTextFileLines(const std::string& path, const std::vector<std::string>& lines,
                                   bool finalLineEnd) {
    TextWriteResult result;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (finalLineEnd || i + 1 < lines.size()) {
            text += "\r\n";
        }
    }
    std::string bad;
    const std::optional<std::string> bytes = EncodeCp950(text, &bad);
    if (!bytes) {
        result.Status = WriteStatus::Unencodable;
        result.Unencodable = bad;
        return result;
    }
    result.ErrorCode = WriteFileAtomically(path, *bytes);
    if (result.ErrorCode != 0) {
        result.Status = WriteStatus::IoError;
    }
    return result;
}

int WriteFileAtomically(const std::string& requestedPath, std::string_view bytes) {
    const std::string path = FinalTarget(requestedPath);
    std::string tempPath = path + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        return errno;
    }
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    int error = WriteAll(fd.Get(), bytes);
    // A file system without permission bits (FAT through FUSE, many shares) refuses the
    // mode; the file is written all the same.
    if (error == 0 && ::fchmod(fd.Get(), mode) != 0 && errno != EPERM && errno != ENOSYS &&
        errno != EOPNOTSUPP) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd.Get()) != 0) {
        error = errno;
    }
    if (const int closeError = fd.Close(); error == 0) {
        error = closeError;
    }
    if (error == 0 && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return error;
    }
    FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) {
        ::fsync(folder.Get());
    }
    return 0;
}

}  // namespace tessivar

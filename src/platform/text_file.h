// The program's text files: code page 950, CR LF line ends (LF alone is read too),
// whole-file writes through a temporary file that is renamed over the old file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

struct TextReadResult {
    int ErrorCode = 0;               // errno of the failed open or read; 0 on success
    std::vector<std::string> Lines;  // UTF-8, without line ends
};

enum class WriteStatus { Ok, Unencodable, IoError };

struct TextWriteResult {
    WriteStatus Status = WriteStatus::Ok;
    int ErrorCode = 0;        // errno for IoError
    std::string Unencodable;  // the character code page 950 cannot hold
    bool Ok() const { return Status == WriteStatus::Ok; }
};

// A message of the core (CR LF line ends, as the files have them) with LF line ends, as a
// terminal and a message box want it.
std::string WithLineFeeds(std::string_view message);

// Splits text at CR LF or LF; a final line end does not start another line.
std::vector<std::string> SplitTextLines(std::string_view text);

std::string ErrorText(int errorCode);

// Reads the whole file; returns 0 or the errno of the failure.
int ReadFileBytes(const std::string& path, std::string& bytes);

TextReadResult ReadTextFileLines(const std::string& path);

// Writes the lines, each followed by CR LF (the last one only when finalLineEnd), as
// code page 950. Nothing is written when a line holds text that code page 950 cannot hold.
TextWriteResult WriteTextFileLines(const std::string& path, const std::vector<std::string>& lines,
                                   bool finalLineEnd = true);

// Replaces the file's content with the bytes: a temporary file in the same folder,
// flushed, then renamed over the old file. Returns 0 or the errno of the failure; on
// failure the old file is untouched and the temporary file is gone. A new file gets the
// mode the user's umask gives, an existing one keeps its mode; a symbolic link stays a
// link and the file it points to is replaced (the temporary file lies beside that file).
int WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tessivar

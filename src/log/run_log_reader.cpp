/*
 * Reads run logs back as UTF-8 text with LF line ends, and finds runs in the application folder's
 * list of runs. ReadRunLogText decodes a whole file at once. RunLogChunks must be opened before
 * Next is called, and hands out a file in pieces of whole lines. RunsNewestFirst reverses the
 * parsed list. LatestRunLogFile takes its first row that names a file. LogFolderFile accepts a
 * named file only when it resolves into the Log folder.
 */
#include "log/run_log_reader.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "log/log_index.h"
#include "platform/cp950.h"
#include "platform/text_file.h"

namespace tessivar {

namespace {

// Code page 950 text of whole lines as UTF-8 lines ending in LF.
void AppendDecodedLines(std::string_view bytes, std::string& text) {
    for (const std::string& line : SplitTextLines(DecodeCp950(bytes))) {
        text += line;
        text += '\n';
    }
}

}  // namespace

int RunLogChunks::Open(const std::string& path) {
    file_.open(path, std::ios::binary);
    if (!file_.is_open()) {
        // A failed ifstream open need not set errno, so EIO is returned instead and a failed open
        // never returns 0.
        error_ = errno != 0 ? errno : EIO;
        return error_;
    }
    return 0;
}

bool RunLogChunks::Next(std::string& text) {
    text.clear();
    // A read with no LF in it goes wholly into carry_, and the loop reads again, so a line longer
    // than kChunkBytes builds up across reads until its LF arrives.
    while (text.empty() && !ended_) {
        std::string bytes = std::move(carry_);
        carry_.clear();
        const std::size_t kept = bytes.size();
        bytes.resize(kept + kChunkBytes);
        file_.read(bytes.data() + kept, static_cast<std::streamsize>(kChunkBytes));
        bytes.resize(kept + static_cast<std::size_t>(file_.gcount()));
        if (file_.bad()) {
            error_ = EIO;
        }
        // A short read (the end of the file) or a failed one ends the file. Everything held is
        // decoded now, including a last line without LF, and ended_ makes later calls return
        // false.
        if (!file_) {
            ended_ = true;
            AppendDecodedLines(bytes, text);
            break;
        }
        // An LF is never the second byte of a character of code page 950, so the text up to
        // the last one is whole lines.
        const std::size_t lastLineEnd = bytes.rfind('\n');
        if (lastLineEnd == std::string::npos) {
            carry_ = std::move(bytes);
            continue;
        }
        // Example: for the bytes "a\r\nbc", lastLineEnd is 2. carry_ keeps "bc" for the next read,
        // and "a\r\n" is decoded now.
        carry_.assign(bytes, lastLineEnd + 1);
        bytes.resize(lastLineEnd + 1);
        AppendDecodedLines(bytes, text);
    }
    return !text.empty();
}

RunLogText ReadRunLogText(const std::string& path) {
    RunLogText result;
    std::string bytes;
    result.ErrorCode = ReadFileBytes(path, bytes);
    if (result.ErrorCode != 0) {
        return result;
    }
    AppendDecodedLines(bytes, result.Text);
    return result;
}

std::vector<LogRow> RunsNewestFirst(const std::string& appFolder, std::string_view jobName) {
    std::string bytes;
    // A missing or unreadable list gives an empty result, not an error.
    if (ReadFileBytes(LogIndexPath(appFolder), bytes) != 0) {
        return {};
    }
    std::vector<LogRow> runs;
    const std::vector<LogRow> rows = ParseLogIndex(DecodeCp950(bytes));
    // Rows are appended as runs end, so the newest run is the last matching row.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // An empty jobName matches every row.
        if (jobName.empty() || row->JobName == jobName) {
            runs.push_back(*row);
        }
    }
    return runs;
}

std::optional<std::string> LatestRunLogFile(const std::string& appFolder,
                                            std::string_view jobName) {
    for (const LogRow& row : RunsNewestFirst(appFolder, jobName)) {
        // Rows with no log file are skipped, so the result is the newest run that named one.
        if (!row.LogFile.empty()) {
            return row.LogFile;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LogFolderFile(const std::string& named, const std::string& appFolder) {
    namespace fs = std::filesystem;
    const fs::path path(named);
    // A relative name would depend on the current folder.
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    std::error_code error;
    // canonical follows links and "..", so a link inside the Log folder that points elsewhere gets
    // its real parent; a missing file fails here.
    const fs::path file = fs::canonical(path, error);
    if (error || !fs::is_regular_file(file, error) || error) {
        return std::nullopt;
    }
    const fs::path folder = fs::canonical(fs::path(LogFolderPath(appFolder)), error);
    // Only a file directly in the Log folder passes; a file in one of its subfolders has another
    // parent and is refused.
    if (error || file.parent_path() != folder) {
        return std::nullopt;
    }
    return file.string();
}

}  // namespace tessivar

/*
 * Reads, writes and edits the run list kept in the index file, and deletes the run logs its rows
 * name. LoadLog decodes the file from code page 950, and ParseLogIndex splits it into rows field
 * by field through ReadField. The save functions rebuild every line with FormatLogIndexLine and
 * write the whole file. DeleteLogRows and ClearAllLogs change the LogList first, then delete
 * files, then save the list back.
 */
#include "log/log_index.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "log/run_log.h"
#include "platform/cp950.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "platform/text_file.h"

namespace tessivar {
namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads one field from pos and moves pos past the comma or line end that ends it.
std::string ReadField(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    std::string value;
    // A quoted field has no escape for a quote inside it: the first quote after the opening one
    // closes it. For example, '  "a,b" x,' gives a,b, drops the x and stops past the comma.
    if (pos < text.size() && text[pos] == '"') {
        // Up to the closing quote; a quote that is never closed ends at the line end.
        std::size_t end = text.find_first_of("\"\r\n", pos + 1);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        value = text.substr(pos + 1, end - pos - 1);
        pos = end;
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
        }
        // Whatever stands between the closing quote and the next separator is dropped.
        while (pos < text.size() && text[pos] != ',' && !IsLineEnd(text[pos])) {
            ++pos;
        }
    } else {
        // A bare field ends at the first comma or line end and loses its trailing blanks, so ' ab
        // ,c' gives ab.
        std::size_t end = text.find_first_of(",\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::size_t valueEnd = end;
        while (valueEnd > pos && IsBlank(text[valueEnd - 1])) {
            --valueEnd;
        }
        value = text.substr(pos, valueEnd - pos);
        pos = end;
    }
    // Exactly one separator is consumed: a comma, or a line end as CR, LF or CR LF. A blank line
    // inside a row therefore gives one empty field and is not skipped.
    if (pos < text.size()) {
        if (text[pos] == ',') {
            ++pos;
        } else {
            if (text[pos] == '\r') {
                ++pos;
            }
            if (pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
        }
    }
    return value;
}

}  // namespace

bool EndsWithTxt(std::string_view name) {
    constexpr std::string_view kEnding = ".txt";
    if (name.size() < kEnding.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kEnding.size());
    // Only the name's character is lowered, which is enough because kEnding is already in lower
    // case. So 'a.TXT' matches, and a name shorter than four characters never does.
    return std::equal(tail.begin(), tail.end(), kEnding.begin(),
                      [](char a, char b) { return AsciiLower(a) == b; });
}

std::string LogFolderPath(const std::string& appFolder) {
    std::string path = appFolder;
    // The separator is added only when it is missing. 'app' and 'app/' both give 'app/Log', and an
    // empty folder gives '/Log'.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += kLogFolderName;
    return path;
}

std::string LogIndexPath(const std::string& appFolder) {
    return LogFolderPath(appFolder) + "/" + kLogIndexFileName;
}

std::vector<LogRow> ParseLogIndex(std::string_view text) {
    std::vector<LogRow> rows;
    LogRow row;
    std::size_t field = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Line ends are skipped only before a row's first field, which is what drops blank lines
        // between rows.
        if (field == 0) {
            while (pos < text.size() && IsLineEnd(text[pos])) {
                ++pos;
            }
            if (pos == text.size()) {
                break;
            }
        }
        // The field index walks kLogRowFields, so the eighth field completes a row. A partial row
        // still held when the text ends is never pushed.
        row.*kLogRowFields[field] = ReadField(text, pos);
        if (++field == kLogRowFields.size()) {
            rows.push_back(std::move(row));
            row = LogRow();
            field = 0;
        }
    }
    return rows;
}

std::string FormatLogIndexLine(const LogRow& row) {
    std::string line;
    for (std::string LogRow::*field : kLogRowFields) {
        if (!line.empty()) {
            line += ',';
        }
        line += '"';
        // EscapeForLog turns control characters, CR and LF among them, into escapes, so a field
        // never breaks its line.
        line += EscapeForLog(row.*field);
        line += '"';
    }
    return line;
}

void LoadLog(LogList& list, const std::string& appFolder) {
    list.Rows.clear();
    const std::string indexPath = LogIndexPath(appFolder);
    std::string bytes;
    // A nonzero result means the index could not be read. The list, already cleared, is then saved
    // as an empty index and read once more. A second failure leaves the list empty. The bytes read
    // are code page 950, while the parser works on UTF-8.
    if (ReadFileBytes(indexPath, bytes) != 0) {
        MakeFolderPath(LogFolderPath(appFolder));
        SaveLog(list, appFolder);
        if (ReadFileBytes(indexPath, bytes) != 0) {
            return;
        }
    }
    list.Rows = ParseLogIndex(DecodeCp950(bytes));
}

namespace {

TextWriteResult WriteLogIndex(const LogList& list, const std::string& appFolder) {
    std::vector<std::string> lines;
    lines.reserve(list.Rows.size());
    for (const LogRow& row : list.Rows) {
        lines.push_back(FormatLogIndexLine(row));
    }
    return WriteTextFileLines(LogIndexPath(appFolder), lines);
}

}  // namespace

bool SaveLog(const LogList& list, const std::string& appFolder) {
    return WriteLogIndex(list, appFolder).Ok();
}

std::string SaveLogReportingFailure(const LogList& list, const std::string& appFolder) {
    // A run's row is kept even when the Log folder has gone meanwhile.
    MakeFolderPath(LogFolderPath(appFolder));
    const TextWriteResult written = WriteLogIndex(list, appFolder);
    if (written.Ok()) {
        return {};
    }
    // The rows escape what code page 950 cannot hold, so only the file can fail.
    return "無法寫入備份紀錄的索引檔「" + LogIndexPath(appFolder) + "」，錯誤的原因如下：\r\n\r\n" +
           std::to_string(written.ErrorCode) + " ( " + ErrorText(written.ErrorCode) + " )";
}

void MakeFolderPath(const std::string& path) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        // Every prefix up to a slash is one level: 'a/b/c' makes 'a', 'a/b' and 'a/b/c'. The empty
        // prefix before a leading slash is skipped, and so is a prefix ending in a slash, which
        // comes from a doubled slash.
        const std::string level = path.substr(0, slash);
        if (!level.empty() && level.back() != '/') {
            MakeFolderLevel(level);
        }
        if (slash == std::string::npos) {
            return;
        }
        from = slash + 1;
    }
}

void DeleteLogRows(LogList& list, const std::vector<std::size_t>& rows,
                   const std::string& appFolder) {
    if (list.Rows.empty()) {
        return;
    }
    std::vector<bool> chosen(list.Rows.size(), false);
    for (const std::size_t row : rows) {
        if (row < chosen.size()) {
            chosen[row] = true;
        }
    }
    // Runs that start in the same minute share a log file: it stays while a row that is
    // kept still names it.
    std::set<std::string_view> stillShown;
    // stillShown holds views into the rows' strings, so it must be used before the compaction
    // below moves them.
    for (std::size_t i = 0; i < list.Rows.size(); ++i) {
        if (!chosen[i]) {
            stillShown.insert(list.Rows[i].LogFile);
        }
    }
    // Only a run log of this program's Log folder is deleted: the index is a text file
    // that anyone can edit, and a row must not be able to name any other file.
    const std::string logFolder = LogFolderPath(appFolder) + "/";
    for (std::size_t i = list.Rows.size(); i-- > 0;) {
        const std::string& path = list.Rows[i].LogFile;
        // With appFolder 'app', 'app/Log/x.Txt' can be deleted. 'app/Log/sub/x.Txt', or a path
        // outside 'app/Log/', stays on disk, though its row still goes.
        if (chosen[i] && path.compare(0, logFolder.size(), logFolder) == 0 &&
            path.find('/', logFolder.size()) == std::string::npos && !stillShown.contains(path)) {
            DeleteFilePath(path);
        }
    }
    std::size_t kept = 0;
    // The kept rows move forward in their old order, then the tail is cut off. The result of the
    // save is not checked.
    for (std::size_t i = 0; i < list.Rows.size(); ++i) {
        if (!chosen[i]) {
            if (kept != i) {
                list.Rows[kept] = std::move(list.Rows[i]);
            }
            ++kept;
        }
    }
    list.Rows.resize(kept);
    SaveLog(list, appFolder);
}

void ClearAllLogs(LogList& list, const std::string& appFolder) {
    if (list.Rows.empty()) {
        return;
    }
    // The rows are cleared before the folder is listed, so the empty index is saved even when the
    // folder cannot be opened.
    list.Rows.clear();
    const int folderFd = OpenFolderPath(LogFolderPath(appFolder));
    if (folderFd >= 0) {
        const UniqueFd folder(folderFd);
        FolderListing listing;
        ListFolder(folder.Get(), listing);
        for (const ListedEntry& entry : listing.Entries) {
            // Files only: a sub-folder named "x.txt" stays.
            if (entry.StatError == 0 && entry.Stat.Kind == EntryKind::File &&
                EndsWithTxt(listing.NameZ(entry))) {
                DeleteFilePath(LogFolderPath(appFolder) + "/" + std::string(listing.Name(entry)));
            }
        }
    }
    SaveLog(list, appFolder);
}

}  // namespace tessivar

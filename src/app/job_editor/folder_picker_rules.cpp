/*
 * Applies the folder picker's rules to raw file-system bytes. Free helpers normalize paths, list
 * subfolders and escape names for display, while FolderPickerRules holds the highlighted folder,
 * an optional typed name, the OK state and the status line. Highlight and a blank Type rerun
 * Judge, which sets OK from existence, access and the web/FTP name check. A non-blank Type enables
 * OK only provisionally, and Confirm then checks the typed folder for real. MakeNewFolder creates
 * inside the highlighted folder and highlights the result, so the OK state again comes from Judge.
 */
#include "app/job_editor/folder_picker_rules.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dated_folders.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/utf8.h"

namespace tessivar::app {
namespace {

// Texts from the file system end at their first NUL.
std::string_view CutAtNul(std::string_view text) {
    // find gives npos when there is no NUL, and substr clamps npos to the whole text.
    return text.substr(0, text.find('\0'));
}

char AsciiLower(char c) {
    // Folds ASCII only, so the bytes of multi-byte UTF-8 pass unchanged whatever the locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The last component: the text after the last "/", or the whole path when nothing follows
// it (the root).
std::string_view LastComponent(std::string_view path) {
    const std::size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos || slash + 1 == path.size()) {
        return path;
    }
    return path.substr(slash + 1);
}

bool LooksLikeWebOrFtp(std::string_view path) {
    // A path shorter than four bytes gives a shorter prefix, which can never equal either marker.
    std::string start(LastComponent(path).substr(0, 4));
    std::transform(start.begin(), start.end(), start.begin(), AsciiLower);
    return start == "www." || start == "ftp.";
}

// Listing a folder needs read permission, entering it search permission.
bool CanListAndEnter(const std::string& folder) {
    // access checks against the real user ID, not the effective one.
    return ::access(folder.c_str(), R_OK | X_OK) == 0;
}

// Why a folder could not be made, as the user reads it.
std::string FolderErrorText(int error) {
    switch (error) {
        case EEXIST:
            return "已經有同名的資料夾或檔案";
        case EACCES:
        case EPERM:
            return "沒有在這裡建立資料夾的權限";
        case EROFS:
            return "這個磁碟是唯讀的";
        case ENOSPC:
        case EDQUOT:
            return "磁碟空間不足";
        case ENAMETOOLONG:
            return "名稱太長";
        case ENOENT:
        case ENOTDIR:
            return "上層資料夾不存在";
        default:
            // Codes not listed show their raw errno number.
            return "錯誤代碼 " + std::to_string(error);
    }
}

}  // namespace

std::string WithOneTrailingSeparator(std::string_view path) {
    // Example: for "/a//" this keeps "/a" and appends one "/"; an empty or all-separator path
    // keeps nothing and gives "/".
    const std::size_t last = path.find_last_not_of(kPathSeparator);
    std::string result(last == std::string_view::npos ? std::string_view()
                                                      : path.substr(0, last + 1));
    result.push_back(kPathSeparator);
    return result;
}

std::string NormalizedFolderPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    // Uses <= so that the text after the last separator, even an empty text, is read as a final
    // component.
    while (pos <= path.size()) {
        std::size_t end = path.find(kPathSeparator, pos);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(pos, end - pos);
        // A ".." at the root is dropped, so "/../a" gives "/a".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    if (parts.empty()) {
        return std::string(1, kPathSeparator);
    }
    // Each kept part is prefixed with the separator, so relative input such as "a/./b/" also comes
    // out as "/a/b".
    std::string result;
    for (const std::string_view part : parts) {
        result.push_back(kPathSeparator);
        result.append(part);
    }
    return result;
}

std::string FolderNameForDisplay(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    std::size_t pos = 0;
    while (pos < name.size()) {
        // Each step advances by the decoded Length; an invalid sequence is escaped byte by byte
        // over that Length.
        const Utf8Character c = DecodeUtf8At(name, pos);
        // Code points below 0x20 and DEL are escaped; every other valid character is copied as it
        // is.
        if (c.Valid && c.CodePoint >= 0x20 && c.CodePoint != 0x7F) {
            shown.append(name.substr(pos, c.Length));
        } else {
            for (std::size_t i = 0; i < c.Length; ++i) {
                // "\x{%02X}" writes 7 characters plus the NUL, which exactly fills the 8 bytes.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x{%02X}",
                              static_cast<unsigned char>(name[pos + i]));
                shown.append(escape);
            }
        }
        pos += c.Length;
    }
    return shown;
}

std::vector<std::string> ListSubFolders(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    // The prefix is only used to build full paths for stat.
    const std::string prefix = WithOneTrailingSeparator(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // A link's target type is not known from d_type, and some file systems report DT_UNKNOWN.
        // stat follows links and decides those cases, and a failed stat leaves the entry out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            const std::string path = prefix + std::string(name);
            isFolder = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder) {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    // std::string comparison uses char_traits<char>, which orders bytes as unsigned char, so UTF-8
    // names sort by raw byte value.
    std::sort(names.begin(), names.end());
    return names;
}

FolderPickerRules::FolderPickerRules(std::string initialFolder, std::function<void()> beep)
    : initialFolder_(std::move(initialFolder)), beep_(std::move(beep)) {}

std::string FolderPickerRules::FolderToHighlight(const std::string& homeFolder) const {
    std::string initial = TrimBlanks(initialFolder_);
    if (HasDateFields(initial)) {
        // A dated destination names no folder until a run makes one: its fixed part does.
        initial = FolderBeforeFirstField(initial);
        // Only an absolute fixed part is normalized; a relative one fails the check below and
        // falls back to the home folder.
        if (!initial.empty() && initial.front() == kPathSeparator) {
            initial = NormalizedFolderPath(initial);
        }
    }
    // Relative text and a folder that no longer exists both fall back to homeFolder.
    if (!initial.empty() && initial.front() == kPathSeparator && FolderExists(initial)) {
        return initial;
    }
    return homeFolder;
}

std::optional<std::string> FolderPickerRules::MakeNewFolder() {
    // No folder can be made without an existing parent; this beeps whatever Judge last decided.
    if (highlighted_.empty() || !FolderExists(highlighted_)) {
        status_ = kFolderNotAccessible;
        Beep();
        return std::nullopt;
    }
    const std::string parent = WithOneTrailingSeparator(highlighted_);
    std::string path;
    int error = 0;
    // A typed name is used only when it is a single component other than "." or ".."; anything
    // else falls back to the numbered default name.
    if (typed_ && typed_->find(kPathSeparator) == std::string::npos && *typed_ != "." &&
        *typed_ != "..") {
        path = parent + *typed_;
        // The process umask reduces the 0777 mode.
        error = ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    } else {
        // The first free name of "新資料夾", "新資料夾 (2)", ...
        error = EEXIST;
        // Starting from EEXIST, the loop continues only while the name is taken, so any other
        // error stops it at once. After 999 tries the last EEXIST is reported.
        for (int number = 1; number < 1000 && error == EEXIST; ++number) {
            path = parent + std::string(kNewFolderName);
            if (number > 1) {
                path += " (" + std::to_string(number) + ")";
            }
            error = ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
        }
    }
    if (error != 0) {
        // A failed creation also disables OK and leaves the highlighted folder as it was.
        okEnabled_ = false;
        status_ = std::string(kNewFolderFailed) + FolderErrorText(error);
        Beep();
        return std::nullopt;
    }
    // Highlight normalizes the new path, drops the typed name and rejudges, so the path returned
    // has no trailing separator.
    Highlight(path);
    return highlighted_;
}

void FolderPickerRules::Highlight(std::string_view path) {
    const std::string_view cut = CutAtNul(path);
    // An empty path, or one that starts with a NUL, clears the highlight; Judge then leaves OK off
    // with no status.
    highlighted_ = cut.empty() ? std::string() : NormalizedFolderPath(cut);
    typed_.reset();
    // Beeping is allowed here, so highlighting a web or FTP name beeps; a blank Type and Confirm
    // call Judge without it.
    Judge(true);
}

void FolderPickerRules::Type(std::string_view text) {
    // Text after a NUL is dropped before trimming.
    const std::string name = TrimBlanks(CutAtNul(text));
    if (name.empty()) {
        typed_.reset();
        Judge(false);
        return;
    }
    typed_ = name;
    // Existence is not checked while typing; Confirm checks it.
    okEnabled_ = true;
    status_.clear();
}

std::optional<std::string> FolderPickerRules::Confirm() {
    if (typed_) {
        std::string path = *typed_;
        // typed_ is set only by Type, and only to non-blank trimmed text, so front() is defined
        // here.
        if (path.front() != kPathSeparator) {
            // Example: highlighted "/home/u" and typed "x" give "/home/u/x"; with nothing
            // highlighted, a relative name has no base and is refused.
            path = highlighted_.empty() ? std::string() : highlighted_ + kPathSeparator + path;
        }
        if (path.empty() || !FolderExists(path)) {
            okEnabled_ = false;
            status_ = kInvalidFolder;
            Beep();
            return std::nullopt;
        }
        // Highlight also judges access and the web/FTP name, and the OK check below honours that
        // verdict.
        Highlight(path);
    } else {
        // The folder may have gone while the picker was open.
        Judge(false);
    }
    if (!okEnabled_) {
        return std::nullopt;
    }
    // Example: "/home/u/x" is returned as "/home/u/x/", and the root stays "/".
    return WithOneTrailingSeparator(highlighted_);
}

void FolderPickerRules::Judge(bool mayBeep) {
    // OK and the status start cleared, so every early return leaves OK off.
    okEnabled_ = false;
    status_.clear();
    if (highlighted_.empty()) {
        return;
    }
    // An inaccessible folder never beeps, even when mayBeep is true.
    if (!FolderExists(highlighted_) || !CanListAndEnter(highlighted_)) {
        status_ = kFolderNotAccessible;
        return;
    }
    if (LooksLikeWebOrFtp(highlighted_)) {
        status_ = kWebAndFtpNotSupported;
        if (mayBeep) {
            Beep();
        }
        return;
    }
    okEnabled_ = true;
}

void FolderPickerRules::Beep() const {
    // An empty std::function means no beep was given, so the picker stays silent.
    if (beep_) {
        beep_();
    }
}

}  // namespace tessivar::app

// The rules of the folder picker, apart from its widgets: which highlighted or typed folder
// may be chosen, the status line, the beep, and the text the picker returns. Paths are
// file-system bytes throughout; only what is shown is converted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar::app {

inline constexpr std::string_view kFolderNotAccessible = "無法開啟這個資料夾";
inline constexpr std::string_view kWebAndFtpNotSupported = "Tessivar 不支援網站與 FTP 站台";
inline constexpr std::string_view kInvalidFolder = "找不到這個資料夾，請重新指定";
inline constexpr std::string_view kNewFolderName = "新資料夾";
inline constexpr std::string_view kNewFolderFailed = "無法建立資料夾：";

// The folder path with all its trailing "/" replaced by exactly one: "/a", "/a/" and "/a//"
// give "/a/"; "" and "//" give "/".
std::string WithOneTrailingSeparator(std::string_view path);

// An absolute path without empty and "." components, with ".." taken back lexically and no
// trailing "/" ("/" stays "/"). Links are not resolved: the user's spelling of a linked
// folder is kept.
std::string NormalizedFolderPath(std::string_view path);

// A file name as the picker shows it: well-formed UTF-8 as it is; a byte that is not UTF-8,
// and a control character, as "\x{XX}".
std::string FolderNameForDisplay(std::string_view name);

// The names of the folders (and links to folders) inside folder, in byte order; empty when
// the folder cannot be listed.
std::vector<std::string> ListSubFolders(const std::string& folder);

class FolderPickerRules {
public:
    // beep: the information beep for a refused folder; none given: silent.
    explicit FolderPickerRules(std::string initialFolder, std::function<void()> beep = {});

    // The text the picker returns when the user cancels: exactly as it came in.
    const std::string& InitialFolder() const { return initialFolder_; }
    // The folder to highlight when the picker opens: the initial text trimmed of blanks
    // when it names an existing folder by its full path, else the home folder. For a
    // destination with date tokens, the folder before the first token.
    std::string FolderToHighlight(const std::string& homeFolder) const;

    // A folder was highlighted (an empty path: nothing is). OK is allowed for a folder that
    // exists, can be listed and entered, and whose last component does not start with
    // "www." or "ftp." in any letter case; a refused web or FTP name beeps. Drops a typed
    // name.
    void Highlight(std::string_view path);
    // The user edited the name box. A name that is not blank allows OK, to be checked when OK
    // is pressed; a blank one brings back the verdict on the highlighted folder.
    void Type(std::string_view text);
    // OK was pressed: the folder to return, or nothing when the picker stays open. A typed
    // name is taken as a path of its own when it starts with "/", else inside the
    // highlighted folder; a name that names no folder shows kInvalidFolder and beeps.
    std::optional<std::string> Confirm();

    // 新增資料夾: makes a folder inside the highlighted one, named as the name box's typed
    // text when that is a name without "/", else kNewFolderName (numbered " (2)", " (3)"...
    // when taken), and highlights it. Its path, or nothing with the reason in the status
    // line and a beep.
    std::optional<std::string> MakeNewFolder();

    bool OkEnabled() const { return okEnabled_; }
    const std::string& StatusText() const { return status_; }
    // The highlighted folder, normalized; empty when nothing is highlighted.
    const std::string& Highlighted() const { return highlighted_; }
    const std::optional<std::string>& TypedName() const { return typed_; }

private:
    void Judge(bool mayBeep);
    void Beep() const;

    std::string initialFolder_;
    std::function<void()> beep_;
    std::string highlighted_;
    std::optional<std::string> typed_;
    bool okEnabled_ = false;
    std::string status_;
};

}  // namespace tessivar::app

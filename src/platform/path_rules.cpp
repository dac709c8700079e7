/*
 * Text checks on paths: trimming blanks, appending the separator, telling root and FTP paths
 * apart, and searching for forbidden characters. Letters are folded only in ASCII, so UTF-8 bytes
 * pass through unchanged.
 */
#include "platform/path_rules.h"

#include <algorithm>
#include <cstddef>

#include "platform/utf8.h"

namespace tessivar {
namespace {

constexpr std::string_view kFtpPrefix = "ftp://";

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowerCopy(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

bool StartsWithFtp(std::string_view path) {
    if (path.size() < kFtpPrefix.size()) {
        return false;
    }
    return AsciiLowerCopy(path.substr(0, kFtpPrefix.size())) == kFtpPrefix;
}

}  // namespace

// Only the space character is trimmed: a tab or newline at either end stays.
std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Trimming comes first, so " /a " gives "/a/".
std::string AddBackslash(std::string_view path) {
    std::string result = TrimBlanks(path);
    if (result.empty() || result.back() != kPathSeparator) {
        result.push_back(kPathSeparator);
    }
    return result;
}

// A run of separators such as "//" also counts as root, with blanks around it ignored.
bool IsRootPath(std::string_view path) {
    const std::string trimmed = TrimBlanks(path);
    return !trimmed.empty() && trimmed.find_first_not_of(kPathSeparator) == std::string::npos;
}

PathKind PathKindOf(std::string_view path) {
    return StartsWithFtp(path) ? PathKind::Ftp : PathKind::Local;
}

std::string FindInvalidChar(std::string_view value, std::string_view characters) {
    const std::string trimmed = TrimBlanks(value);
    if (trimmed.empty()) {
        return "檔案或資料夾並未設定";
    }
    // Lower-casing only ASCII letters keeps multi-byte sequences intact, and UTF-8 never
    // matches a whole sequence in the middle of another, so a plain search is exact.
    const std::string haystack = AsciiLowerCopy(trimmed);
    std::size_t pos = 0;
    while (pos < characters.size()) {
        // The set is walked one UTF-8 character at a time, so a multi-byte character is searched
        // as a whole. The result names the first character of the set that is found, not the first
        // offending character of the value.
        const std::size_t length = DecodeUtf8At(characters, pos).Length;
        const std::string_view character = characters.substr(pos, length);
        if (haystack.find(AsciiLowerCopy(character)) != std::string::npos) {
            return "Invalid Character - " + std::string(character);
        }
        pos += length;
    }
    return std::string();
}

}  // namespace tessivar

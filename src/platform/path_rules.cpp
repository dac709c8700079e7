#include "platform/path_rules.h"

#include <algorithm>
#include <cstddef>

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

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string AddBackslash(std::string_view path) {
    std::string result = TrimBlanks(path);
    if (result.empty() || result.back() != kPathSeparator) {
        result.push_back(kPathSeparator);
    }
    return result;
}

std::string GetPathRoot(std::string_view path) {
    const std::string full = AddBackslash(path);
    // AddBackslash guarantees a separator, and an ftp address holds its ":", so both
    // searches always succeed.
    const char delimiter = StartsWithFtp(full) ? ':' : kPathSeparator;
    return full.substr(0, full.find(delimiter) + 1);
}

bool IsRootPath(std::string_view path) {
    const std::string trimmed = TrimBlanks(path);
    return !trimmed.empty() && trimmed.find_first_not_of(kPathSeparator) == std::string::npos;
}

PathKind PathKindOf(std::string_view path) {
    return StartsWithFtp(path) ? PathKind::Ftp : PathKind::Local;
}

}  // namespace tessivar

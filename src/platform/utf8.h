// Reading UTF-8 one character at a time, for texts that may hold bytes that are not UTF-8
// (file names are bytes here).
#pragma once

#include <cstddef>
#include <string_view>

namespace tessivar {

struct Utf8Character {
    std::size_t Length = 1;  // bytes; 1 for a byte that starts no well-formed character
    char32_t CodePoint = 0;
    bool Valid = false;
};

// The character at pos (pos < text.size()). Overlong forms, surrogates, values past
// U+10FFFF, stray continuation bytes and cut-short sequences are not well-formed: each of
// their bytes then counts as one character of its own.
Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos);

}  // namespace tessivar

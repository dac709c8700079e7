/*
 * Lowers UTF-8 text one code point at a time: ASCII letters by arithmetic, other code points
 * through towlower_l in a C.UTF-8 locale, and invalid bytes copied unchanged.
 */
#include "platform/text_case.h"

#include <locale.h>
#include <wctype.h>

#include "platform/utf8.h"

namespace tessivar {

namespace {

// glibc's C.UTF-8 holds the Unicode case tables whatever locale the user runs; without it
// only ASCII letters change.
locale_t UnicodeLocale() {
    // Created once and kept for the whole run; when newlocale fails it stays null and non-ASCII
    // code points are left unchanged.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t LowerCodePoint(char32_t c) {
    if (c < 0x80) {
        // 'A' (0x41) plus 32 is 'a' (0x61).
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    const locale_t locale = UnicodeLocale();
    return locale != static_cast<locale_t>(0)
               ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale))
               : c;
}

// Encodes one code point; for example U+00C9 takes the two-byte branch: 0xC0 | 0x03 = 0xC3, then
// 0x80 | 0x09 = 0x89.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string LowerCaseText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Character character = DecodeUtf8At(text, pos);
        if (character.Valid) {
            AppendUtf8(out, LowerCodePoint(character.CodePoint));
        } else {
            // The invalid sequence keeps its exact bytes, so text that is not UTF-8 survives
            // lowering.
            out.append(text.substr(pos, character.Length));
        }
        pos += character.Length;
    }
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Equal texts return at once without building two lowered copies.
    return a == b || LowerCaseText(a) == LowerCaseText(b);
}

}  // namespace tessivar

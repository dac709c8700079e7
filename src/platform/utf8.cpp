/*
 * Decodes one UTF-8 character at a byte position. The lead byte fixes the sequence length and
 * gives the top bits of the value. Each continuation byte is checked and then adds six more bits.
 * The result is refused when it is overlong, is a surrogate or lies past U+10FFFF.
 */
#include "platform/utf8.h"

namespace tessivar {

Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return {1, lead, true};
    }
    const Utf8Character invalid{1, lead, false};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return invalid;
    }
    // The subtraction cannot wrap because the caller keeps pos below text.size().
    if (text.size() - pos < length) {
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return invalid;
        }
        // For example, E2 82 AC starts from 0x2, becomes 0x82 and then 0x20AC, which is at least
        // 0x800 and so is accepted.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return invalid;
    }
    return {length, value, true};
}

}  // namespace tessivar

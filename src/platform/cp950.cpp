/*
 * Converts between UTF-8 and code page 950 through iconv, with one converter per direction and per
 * thread. Convert is the shared loop: it drains input through a fixed buffer and stops at the
 * first sequence iconv refuses. The plain decoder puts a replacement character in place of each
 * refused byte and goes on. The lossless pair maps bytes that do not round-trip to raw-byte code
 * points and back. The encoders report the first character they cannot write.
 */
#include "platform/cp950.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/utf8.h"

namespace tessivar {
namespace {

// iconv descriptors carry shift state and are not safe to share between threads, so
// each thread keeps its own pair.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open returns (iconv_t)-1 on failure; callers test Valid before Handle, and the
    // destructor skips iconv_close then.
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() {
        // Calling iconv with null buffers resets the descriptor to its initial shift state, so a
        // conversion that stopped halfway leaves nothing behind for the next.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

Converter& ToCp950() {
    thread_local Converter converter("CP950", "UTF-8");
    return converter;
}

Converter& FromCp950() {
    thread_local Converter converter("UTF-8", "CP950");
    return converter;
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

enum class Outcome { Done, BadInput };

// Converts as far as possible; stops at the first input that cannot be converted and
// leaves `in` there.
Outcome Convert(iconv_t cd, std::string_view& in, std::string& out) {
    char buffer[4096];
    while (!in.empty()) {
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // errno is saved at once, before append can change it.
        const int error = errno;
        // Output produced before a stop is kept, and `in` moves past the consumed bytes, so the
        // next pass resumes exactly where iconv stopped.
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        in.remove_prefix(in.size() - inLeft);
        if (rc != static_cast<std::size_t>(-1)) {
            continue;
        }
        // E2BIG only means the 4096-byte buffer filled; it has been appended, so the loop goes on.
        // Any other error, an invalid or incomplete sequence, ends the call with `in` at those
        // bytes.
        if (error == E2BIG) {
            continue;
        }
        return Outcome::BadInput;
    }
    return Outcome::Done;
}

// The four UTF-8 bytes of the raw-byte code point for a byte of 0x80 or above.
void AppendRawByte(std::string& out, unsigned char byte) {
    // Example: byte 0xA4 gives 0xF0080 + 0x24 = 0xF00A4, written as F3 B0 82 A4.
    const char32_t codePoint = kRawByteFirst + (byte - 0x80U);
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
}

}  // namespace

std::optional<std::string> EncodeCp950(std::string_view utf8, std::string* firstUnencodable) {
    std::string out;
    out.reserve(utf8.size());
    Converter& converter = ToCp950();
    // With no converter nothing can be encoded, so the first byte is reported as the unencodable
    // character.
    if (!converter.Valid()) {
        if (firstUnencodable != nullptr) {
            *firstUnencodable = utf8.substr(0, 1);
        }
        return std::nullopt;
    }
    std::string_view rest = utf8;
    if (Convert(converter.Handle(), rest, out) == Outcome::BadInput) {
        if (firstUnencodable != nullptr) {
            // DecodeUtf8At gives the length of the refused character, so all of its bytes are
            // reported, not just the first.
            const std::size_t length = DecodeUtf8At(rest, 0).Length;
            *firstUnencodable = std::string(rest.substr(0, length));
        }
        return std::nullopt;
    }
    return out;
}

std::string DecodeCp950(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    Converter& converter = FromCp950();
    if (!converter.Valid()) {
        return std::string(bytes);
    }
    std::string_view rest = bytes;
    // Each refused position costs one replacement character and one input byte, then conversion
    // resumes; a refused byte between A and B gives A, the replacement, B.
    while (Convert(converter.Handle(), rest, out) == Outcome::BadInput) {
        out.append(kReplacementCharacter);
        rest.remove_prefix(1);
    }
    return out;
}

std::optional<unsigned char> RawByteOf(char32_t codePoint) {
    if (codePoint < kRawByteFirst || codePoint > kRawByteLast) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(codePoint - kRawByteFirst + 0x80);
}

std::string DecodeCp950Lossless(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    Converter& converter = FromCp950();
    std::string character;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        // Bytes below 0x80 are copied as a run without the converter.
        while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
        }
        out.append(bytes.substr(start, pos - start));
        if (pos == bytes.size()) {
            break;
        }
        // One character, taken apart by the converter: a lead byte and the byte after it,
        // or a byte that stands alone. Kept only when it is written back as the same bytes.
        const std::string_view candidate = bytes.substr(pos, 2);
        std::string_view rest = candidate;
        character.clear();
        if (converter.Valid()) {
            Convert(converter.Handle(), rest, character);
        }
        // used is what the converter took from the candidate: 2 for a two-byte character, 1 for a
        // single-byte one, 0 when it refused the first byte.
        const std::size_t used = candidate.size() - rest.size();
        // Re-encoding must give exactly the consumed bytes. Otherwise, or when nothing was
        // consumed, only the first byte becomes a raw-byte code point and the next byte is tried
        // afresh.
        if (used > 0 && EncodeCp950(character) == candidate.substr(0, used)) {
            out.append(character);
            pos += used;
            continue;
        }
        AppendRawByte(out, static_cast<unsigned char>(bytes[pos]));
        ++pos;
    }
    return out;
}

std::optional<std::string> EncodeCp950Lossless(std::string_view utf8,
                                               std::string* firstUnencodable) {
    std::string out;
    out.reserve(utf8.size());
    Converter& converter = ToCp950();
    std::string_view rest = utf8;
    while (!rest.empty()) {
        // Done means the whole rest converted; otherwise `rest` stops at the refused character.
        if (converter.Valid() && Convert(converter.Handle(), rest, out) == Outcome::Done) {
            break;
        }
        const Utf8Character c = DecodeUtf8At(rest, 0);
        // Only a valid raw-byte code point passes; it goes out as its one byte and conversion
        // resumes after it.
        const std::optional<unsigned char> raw = c.Valid ? RawByteOf(c.CodePoint) : std::nullopt;
        if (!raw) {
            if (firstUnencodable != nullptr) {
                *firstUnencodable = std::string(rest.substr(0, c.Length));
            }
            return std::nullopt;
        }
        out.push_back(static_cast<char>(*raw));
        rest.remove_prefix(c.Length);
    }
    return out;
}

std::string FirstNonCp950Char(std::string_view utf8) {
    std::string bad;
    // bad is filled only when encoding fails, so success means every character fits.
    if (EncodeCp950(utf8, &bad)) {
        return {};
    }
    return bad;
}

}  // namespace tessivar

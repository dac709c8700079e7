// Conversion between the program's UTF-8 text and code page 950, the encoding of
// every text file the program writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

// The code page 950 bytes of the text, or empty when a character has no place in code
// page 950 (it is never replaced by "?"); firstUnencodable then receives that character.
std::optional<std::string> EncodeCp950(std::string_view utf8,
                                       std::string* firstUnencodable = nullptr);

// UTF-8 text of code page 950 bytes; a byte sequence that is not code page 950 becomes
// U+FFFD and decoding goes on.
std::string DecodeCp950(std::string_view bytes);

// The first character of the text that code page 950 cannot hold; empty when all fit.
std::string FirstNonCp950Char(std::string_view utf8);

// Files that must come back byte for byte when they are rewritten (the job file, which a
// user may have edited in a UTF-8 editor) are decoded losslessly: a byte that does not
// decode, or whose character would be written back as other bytes, becomes a raw-byte
// code point, U+F0080 .. U+F00FF for the bytes 0x80 .. 0xFF. These lie in a private use
// plane that code page 950 neither decodes to nor encodes (its only private use
// characters are the user-defined area 0xC6A1 .. 0xC8FE at U+F6B1 .. U+F848; the other
// user-defined areas do not decode), so EncodeCp950 refuses them and the run log shows
// them as escapes. Bytes below 0x80 always decode.
inline constexpr char32_t kRawByteFirst = 0xF0080;
inline constexpr char32_t kRawByteLast = 0xF00FF;

// The byte a raw-byte code point stands for; empty for every other code point.
std::optional<unsigned char> RawByteOf(char32_t codePoint);

// UTF-8 text of code page 950 bytes in which every byte survives: EncodeCp950Lossless of
// the result gives the bytes back.
std::string DecodeCp950Lossless(std::string_view bytes);

// As EncodeCp950, but a raw-byte code point is written as its byte.
std::optional<std::string> EncodeCp950Lossless(std::string_view utf8,
                                               std::string* firstUnencodable = nullptr);

}  // namespace tessivar

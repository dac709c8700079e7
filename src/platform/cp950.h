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

}  // namespace tessivar

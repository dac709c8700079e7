// The two wildcard rules of the program: the one of the folder listing (include masks) and
// the one of the exclude filter. Names are UTF-8 byte strings; a byte that is not part of a
// valid UTF-8 character counts as one character of its own.
#pragma once

#include <string_view>
#include <vector>

namespace tessivar {

// The listing's rule: "*" any run of characters (also none), "?" exactly one character,
// letters compared without regard to ASCII case; "*.*" matches every name, with or without
// a dot. An empty mask matches nothing.
bool MatchesFindMask(std::string_view name, std::string_view mask);

// The exclude filter's rule. True when the list is empty after trimming blanks, or when the
// whole name fits one whole part of the ";"-separated list (parts are not trimmed; a part
// "*.*" counts as "*"). Case-sensitive: "*" any run, "?" one character, "#" one digit 0-9,
// "[...]" one character of the list (ranges such as a-z allowed), "[!...]" one character not
// in it; any other character, an unclosed "[" included, stands for itself.
bool ApiTextMatch(std::string_view name, std::string_view maskList);

// The parts of a ";"-separated list, untrimmed and in order; "a;;b" gives "a", "", "b" and an
// empty text gives one empty part.
std::vector<std::string_view> SplitMaskList(std::string_view maskList);

}  // namespace tessivar

#include "platform/mask_match.h"

#include <cstddef>

#include "platform/path_rules.h"
#include "platform/utf8.h"

namespace tessivar {
namespace {

enum class Rule { Find, Text };

// One character of a name or pattern: its bytes and its code point. A byte that does not
// start a valid UTF-8 sequence is one character whose code point is taken from the surrogate
// block (0xDC00 + byte), which no valid character uses, so it never falls into a range.
struct Character {
    std::size_t length = 1;
    char32_t code = 0;
};

Character DecodeAt(std::string_view text, std::size_t pos) {
    const Utf8Character c = DecodeUtf8At(text, pos);
    return c.Valid ? Character{c.Length, c.CodePoint} : Character{1, 0xDC00 + c.CodePoint};
}

enum class TokenKind { Literal, AnyRun, AnyOne, Digit, Set };

// One element of a pattern. For a set, text is the list between the brackets (without a
// leading "!"); for a literal, the bytes of the character.
struct Token {
    TokenKind kind = TokenKind::Literal;
    std::string_view text;
    bool negated = false;
    std::size_t end = 0;
};

Token TokenAt(std::string_view pattern, std::size_t pos, Rule rule) {
    const char c = pattern[pos];
    if (c == '*') {
        return {TokenKind::AnyRun, {}, false, pos + 1};
    }
    if (c == '?') {
        return {TokenKind::AnyOne, {}, false, pos + 1};
    }
    if (rule == Rule::Text && c == '#') {
        return {TokenKind::Digit, {}, false, pos + 1};
    }
    if (rule == Rule::Text && c == '[') {
        const std::size_t close = pattern.find(']', pos + 1);
        if (close != std::string_view::npos) {
            std::string_view list = pattern.substr(pos + 1, close - pos - 1);
            const bool negated = !list.empty() && list.front() == '!';
            if (negated) {
                list.remove_prefix(1);
            }
            return {TokenKind::Set, list, negated, close + 1};
        }
    }
    const std::size_t length = DecodeAt(pattern, pos).length;
    return {TokenKind::Literal, pattern.substr(pos, length), false, pos + length};
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A list such as "a-z_0": single characters and ranges; "-" first or last stands for
// itself. A range whose ends are reversed holds nothing.
bool InSet(std::string_view list, char32_t code) {
    std::size_t pos = 0;
    while (pos < list.size()) {
        const Character low = DecodeAt(list, pos);
        pos += low.length;
        if (pos + 1 < list.size() && list[pos] == '-') {
            const Character high = DecodeAt(list, pos + 1);
            pos += 1 + high.length;
            if (low.code <= code && code <= high.code) {
                return true;
            }
        } else if (low.code == code) {
            return true;
        }
    }
    return false;
}

bool Fits(const Token& token, std::string_view name, std::size_t pos, Character c, Rule rule) {
    switch (token.kind) {
        case TokenKind::AnyRun:
        case TokenKind::AnyOne:
            return true;
        case TokenKind::Digit:
            return c.code >= '0' && c.code <= '9';
        case TokenKind::Set:
            return InSet(token.text, c.code) != token.negated;
        case TokenKind::Literal:
            break;
    }
    const std::string_view bytes = name.substr(pos, c.length);
    if (rule == Rule::Find && bytes.size() == 1 && token.text.size() == 1) {
        return AsciiLower(bytes[0]) == AsciiLower(token.text[0]);
    }
    return bytes == token.text;
}

// Every token but "*" takes exactly one character, so the classic scan that remembers only
// the last "*" is exact: when a later part fails, letting an earlier "*" take more could
// only be replayed by the last "*" as well. The cost stays within name length times pattern
// length, whatever the pattern.
bool WildcardMatch(std::string_view name, std::string_view pattern, Rule rule) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t afterStar = kNone;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const Token token = TokenAt(pattern, p, rule);
            if (token.kind == TokenKind::AnyRun) {
                afterStar = token.end;
                starName = n;
                p = token.end;
                continue;
            }
            const Character c = DecodeAt(name, n);
            if (Fits(token, name, n, c, rule)) {
                p = token.end;
                n += c.length;
                continue;
            }
        }
        if (afterStar == kNone) {
            return false;
        }
        starName += DecodeAt(name, starName).length;
        n = starName;
        p = afterStar;
    }
    while (p < pattern.size()) {
        const Token token = TokenAt(pattern, p, rule);
        if (token.kind != TokenKind::AnyRun) {
            return false;
        }
        p = token.end;
    }
    return true;
}

}  // namespace

bool MatchesFindMask(std::string_view name, std::string_view mask) {
    if (mask.empty()) {
        return false;
    }
    if (mask == "*.*") {
        return true;
    }
    return WildcardMatch(name, mask, Rule::Find);
}

bool ApiTextMatch(std::string_view name, std::string_view maskList) {
    if (TrimBlanks(maskList).empty()) {
        return true;
    }
    for (std::string_view part : SplitMaskList(maskList)) {
        if (part == "*.*") {
            part = "*";
        }
        if (WildcardMatch(name, part, Rule::Text)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string_view> SplitMaskList(std::string_view maskList) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = maskList.find(';', start);
        if (semicolon == std::string_view::npos) {
            parts.push_back(maskList.substr(start));
            return parts;
        }
        parts.push_back(maskList.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

}  // namespace tessivar

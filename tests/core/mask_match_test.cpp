/*
 * Tests two wildcard matchers and a list splitter. MatchesFindMask folds ASCII case only, counts
 * each ? as one UTF-8 character, and treats brackets and # as plain text. ApiTextMatch is
 * case-sensitive, takes a semicolon-separated list of masks, reads # as one digit and supports
 * bracket classes with ranges and ! negation. SplitMaskList cuts at every semicolon without
 * trimming.
 */
#include "platform/mask_match.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessivar {
namespace {

struct MatchCase {
    std::string name;
    std::string mask;
    bool expected;
};

TEST(MaskMatchTest, FindMaskIgnoresAsciiCaseAndCountsUtf8Characters) {
    // A multi-byte UTF-8 character counts as one ?, while the malformed byte pairs here still
    // match two. "*.*" matches even names with no dot, and an empty mask matches nothing.
    const MatchCase cases[] = {
        {"a.tmp", "*.tmp", true},
        {"A.TMP", "*.tmp", true},
        {"report.doc", "*.DOC", true},
        {"report.docx", "*.doc", false},
        {"name", "*.*", true},
        {"a.b.c", "*.*", true},
        {".hidden", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abbc", "a?c", false},
        {"資料.txt", "??.txt", true},
        {"資料.txt", "?.txt", false},
        {"\xff\xfe.txt", "??.txt", true},
        {"\xe8\xb3.txt", "??.txt", true},
        {"Äb", "äb", false},
        {"x", "", false},
        {"file", "*", true},
        {"file#1", "file#?", true},
        {"file1", "file#", false},
        {"[a].txt", "[a].txt", true},
        {"a.txt", "[a].txt", false},
        {"mississippi", "m*iss*ppi", true},
        {"aab", "*ab", true},
        {"abcabd", "*abd", true},
        {"abcabe", "*abd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesFindMask(c.name, c.mask), c.expected)
            << "name \"" << c.name << "\" mask \"" << c.mask << "\"";
    }
}

TEST(MaskMatchTest, ApiTextMatchIsCaseSensitiveWithDigitsAndLists) {
    // Parts of a list are not trimmed, so " *.tmp" with its leading space fails, and a trailing
    // semicolon does no harm. An empty or all-blank mask matches everything. Inside brackets a
    // trailing "-" is literal, a reversed range matches nothing, "*" and "#" are plain characters,
    // and UTF-8 characters work as members and range ends; an unclosed "[" is plain text.
    const MatchCase cases[] = {
        {"a.tmp", "*.tmp", true},
        {"A.TMP", "*.tmp", false},
        {"a.doc", "*.DOC", false},
        {"a.tmp", "*.bak;*.tmp", true},
        {"a.tmp", "*.bak; *.tmp", false},
        {"a.tmp", "*.tmp;", true},
        {"anything", "", true},
        {"anything", "   ", true},
        {"name", "*.*", true},
        {"name", "x;*.*", true},
        {"name", "*.*x", false},
        {"file7.log", "file#.log", true},
        {"filex.log", "file#.log", false},
        {"file12.log", "file#.log", false},
        {"b.txt", "[a-c].txt", true},
        {"d.txt", "[a-c].txt", false},
        {"B.txt", "[a-c].txt", false},
        {"d.txt", "[!a-c].txt", true},
        {"b.txt", "[!a-c].txt", false},
        {"-", "[a-]", true},
        {"5", "[x0-9]", true},
        {"b", "[z-a]", false},
        {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},
        {"a#b", "a[#]b", true},
        {"[x.txt", "[x.txt", true},
        {"x.txt", "[x.txt", false},
        {"資料", "[資]料", true},
        {"資料", "[!資]料", false},
        {"é", "[à-ÿ]", true},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"a", "a*", true},
        {"abc", "a*c*", true},
        {"abcd", "a*c", false},
        {"mississippi", "m*iss*ppi", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApiTextMatch(c.name, c.mask), c.expected)
            << "name \"" << c.name << "\" mask \"" << c.mask << "\"";
    }
}

// A matcher that retries every split of every "*" needs ages for these; a linear-ish one
// answers at once.
TEST(MaskMatchTest, ManyStarsAgainstALongNameFinish) {
    const std::string name(20000, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(ApiTextMatch(name, pattern));
    EXPECT_FALSE(MatchesFindMask(name, pattern));
    EXPECT_TRUE(ApiTextMatch(name + "b", pattern));
    // This passes only because MatchesFindMask ignores case, letting the pattern's lowercase b
    // meet the name's B.
    EXPECT_TRUE(MatchesFindMask(name + "B", pattern));
}

TEST(MaskMatchTest, SplitMaskListKeepsEveryPartUntrimmed) {
    // An empty list yields one empty part, and every doubled or trailing semicolon yields another,
    // so there is always one part more than there are separators.
    const struct {
        std::string list;
        std::vector<std::string_view> parts;
    } cases[] = {
        {"", {""}},
        {"*.doc", {"*.doc"}},
        {"*.doc; *.txt", {"*.doc", " *.txt"}},
        {"a;;b", {"a", "", "b"}},
        {"x;", {"x", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitMaskList(c.list), c.parts) << "list \"" << c.list << "\"";
    }
}

}  // namespace
}  // namespace tessivar

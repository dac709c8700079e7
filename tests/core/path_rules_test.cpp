/*
 * Table-driven checks of the path helpers: appending a separator after trimming, trimming spaces,
 * detecting a root path, recognising FTP addresses and searching a value for disallowed
 * characters. Each row pairs an input with the expected result, and each failure message names the
 * input so a failing row identifies itself.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivar {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// Trimming runs first, so blank input becomes a lone separator. Input already ending in a
// separator, even a doubled one, comes back unchanged, and a leading tab survives because only
// spaces are trimmed.
TEST(PathRulesTest, AddBackslashTrimsAndAppendsOneSeparator) {
    const TextCase cases[] = {
        {"", "/"},    {"  ", "/"}, {"/data", "/data/"}, {" /data/ ", "/data/"},
        {"a/", "a/"}, {"/", "/"},  {"a//", "a//"},      {"\tx", "\tx/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddBackslash(c.input), c.expected) << "input \"" << c.input << "\"";
    }
}

TEST(PathRulesTest, TrimBlanksTouchesSpacesOnly) {
    const TextCase cases[] = {
        {"  a b  ", "a b"},
        {"   ", ""},
        {"\ta\t", "\ta\t"},
        {" 資料 ", "資料"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanks(c.input), c.expected) << "input \"" << c.input << "\"";
    }
}

// Spaces around a slash and a doubled slash still count as root. Empty or blank text does not, and
// neither does a slash with a name before or after it.
TEST(PathRulesTest, IsRootPath) {
    const struct {
        std::string input;
        bool expected;
    } cases[] = {
        {"/", true},   {"//", true},  {" / ", true}, {"", false},
        {"  ", false}, {"/a", false}, {"a/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRootPath(c.input), c.expected) << "input \"" << c.input << "\"";
    }
}

// The scheme must start the text and be followed by two slashes, and its case is ignored. A single
// slash, a bare scheme or a scheme later in the path all count as local.
TEST(PathRulesTest, PathKindRecognisesFtpInAnyCase) {
    EXPECT_EQ(PathKindOf("ftp://host/a"), PathKind::Ftp);
    EXPECT_EQ(PathKindOf("FtP://host"), PathKind::Ftp);
    EXPECT_EQ(PathKindOf("ftp:/host"), PathKind::Local);
    EXPECT_EQ(PathKindOf("ftp:"), PathKind::Local);
    EXPECT_EQ(PathKindOf("/srv/ftp://x"), PathKind::Local);
}

// An empty or blank value returns the not-set message before any character is searched. Otherwise
// the first set member found in the value is named, with case ignored and the character spelled as
// the set spells it, so "ABC" with set "b" reports b.
TEST(PathRulesTest, FindInvalidChar) {
    const std::string kFileTypeSet = "|\"<>/\\:";
    const struct {
        std::string value;
        std::string characters;
        std::string expected;
    } cases[] = {
        {"", kFileTypeSet, "檔案或資料夾並未設定"},
        {"   ", kFileTypeSet, "檔案或資料夾並未設定"},
        {"*.doc", kFileTypeSet, ""},
        {"報告.doc", kFileTypeSet, ""},
        {"a:b", kFileTypeSet, "Invalid Character - :"},
        // The set is searched in its own order, not in the value's.
        {"a:b|c", kFileTypeSet, "Invalid Character - |"},
        {"x\\y", kFileTypeSet, "Invalid Character - \\"},
        {"ABC", "b", "Invalid Character - b"},
        {"abc", "B", "Invalid Character - B"},
        {"年度報告", "X報", "Invalid Character - 報"},
        // A character matches only as a whole: 堰 shares its first two bytes with 報.
        {"堰", "報", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindInvalidChar(c.value, c.characters), c.expected)
            << "value \"" << c.value << "\" set \"" << c.characters << "\"";
    }
}

}  // namespace
}  // namespace tessivar

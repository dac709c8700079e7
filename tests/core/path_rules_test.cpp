#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivar {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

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

TEST(PathRulesTest, GetPathRoot) {
    const TextCase cases[] = {
        {"/home/x/y", "/"},     {"data/x", "data/"}, {"data", "data/"}, {"ftp://host/x", "ftp:"},
        {"FTP://host", "FTP:"}, {"/", "/"},          {"  /srv ", "/"},  {"", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathRoot(c.input), c.expected) << "input \"" << c.input << "\"";
    }
}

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

TEST(PathRulesTest, PathKindRecognisesFtpInAnyCase) {
    EXPECT_EQ(PathKindOf("ftp://host/a"), PathKind::Ftp);
    EXPECT_EQ(PathKindOf("FtP://host"), PathKind::Ftp);
    EXPECT_EQ(PathKindOf("ftp:/host"), PathKind::Local);
    EXPECT_EQ(PathKindOf("ftp:"), PathKind::Local);
    EXPECT_EQ(PathKindOf("/srv/ftp://x"), PathKind::Local);
}

}  // namespace
}  // namespace tessivar

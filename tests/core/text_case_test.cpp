// Job names, masks and filter-set names compare without regard to letter case over all of
// Unicode, whatever locale the user runs; bytes kept from a job file stay as they are.
#include "platform/text_case.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(TextCaseTest, LowersEveryAlphabetAndKeepsBytesThatAreNotUtf8) {
    struct Case {
        std::string text;
        std::string lower;
    };
    const Case cases[] = {
        {"*.DOC;*.Txt", "*.doc;*.txt"},
        {"ÄÖÜ ÉTÉ", "äöü été"},
        {"ΣΟΦΙΑ Москва", "σοφια москва"},
        {"ＡＢＣ", "ａｂｃ"},  // full-width letters, as typed with a Chinese input method
        {"備份文件", "備份文件"},
        {std::string("A\xff\xa4Z", 4), std::string("a\xff\xa4z", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LowerCaseText(c.text), c.lower);
    }
    EXPECT_TRUE(SameTextIgnoringCase("Café", "CAFÉ"));
    EXPECT_FALSE(SameTextIgnoringCase("Cafe", "Café"));
}

}  // namespace
}  // namespace tessivar

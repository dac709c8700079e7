/*
 * Checks that the computer name equals gethostname's result without NUL bytes, and that the user
 * name is the effective user's password-database login.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace tessivar {
namespace {

TEST(SystemInfoTest, ComputerNameIsTheHostName) {
    const std::string name = ApiComputerName();
    ASSERT_FALSE(name.empty());
    // Zeroed, and one byte held back, so a truncated host name still ends in NUL.
    char expected[256] = {};
    if (gethostname(expected, sizeof expected - 1) == 0 && expected[0] != '\0') {
        EXPECT_EQ(name, expected);
    }
    EXPECT_EQ(name.find('\0'), std::string::npos);
}

TEST(SystemInfoTest, UserNameIsTheEffectiveUsersLoginName) {
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ApiUserName(), entry->pw_name);
}

}  // namespace
}  // namespace tessivar

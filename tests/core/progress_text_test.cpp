/*
 * Checks that copy progress prints both byte counts with thousands separators, zero included.
 */
#include <gtest/gtest.h>

#include "engine/progress_text.h"

namespace tessivar {
namespace {

TEST(ProgressText, CopyProgress) {
    EXPECT_EQ(CopyProgressText(65536, 1048576), "65,536 bytes / 1,048,576 bytes");
    EXPECT_EQ(CopyProgressText(0, 0), "0 bytes / 0 bytes");
}

}  // namespace
}  // namespace tessivar

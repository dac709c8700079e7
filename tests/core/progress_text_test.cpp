#include <gtest/gtest.h>

#include "engine/progress_text.h"

namespace tessivar {
namespace {

TEST(ProgressText, LabelsAndCopyProgress) {
    struct Case {
        FileOutcome Outcome;
        const char* Source;
        const char* Destination;
    };
    const Case cases[] = {
        {FileOutcome::Unchanged, "比對來源：/s/a", "比對目標 (成功)：/d/a"},
        {FileOutcome::Failed, "檢查來源：/s/a", "備份目標 (錯誤)：/d/a"},
        {FileOutcome::Copied, "檢查來源：/s/a", "備份目標 (成功)：/d/a"},
        {FileOutcome::RestoreFailed, "檢查來源：/s/a", "還原目標 (錯誤)：/d/a"},
        {FileOutcome::Restored, "檢查來源：/s/a", "還原目標 (成功)：/d/a"},
    };
    for (const Case& c : cases) {
        const auto [source, destination] = ProgressLabels(c.Outcome, "/s/a", "/d/a");
        EXPECT_EQ(source, c.Source);
        EXPECT_EQ(destination, c.Destination);
    }
    EXPECT_EQ(CopyProgressText(65536, 1048576), "65,536 bytes / 1,048,576 bytes");
}

}  // namespace
}  // namespace tessivar

// Finding the folders a destination with date tokens has produced.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dated_folders.h"
#include "platform/path_template.h"
#include "support/temp_folder.h"
#include "support/tree.h"

namespace tessivar {
namespace {

using testing::SetModified;
using testing::TempFolder;

TEST(DatedFoldersTest, TheFolderBeforeTheFirstToken) {
    struct Case {
        const char* Template;
        const char* Folder;
        bool Dated;
    };
    const Case cases[] = {
        {"/home/ann/Backup/<yyyy>-<mm>-<dd>/", "/home/ann/Backup/", true},
        {"/home/ann/Backup/day-<dd>/", "/home/ann/Backup/", true},
        {"/home/ann/Backup/<yyyy>/<mm>/", "/home/ann/Backup/", true},
        // A group without a token is fixed text: it names the same folder at every moment.
        {"/home/ann/<backup>/<yyyy>/", "/home/ann/backup/", true},
        {"/home/ann/<backup>/", "/home/ann/backup/", false},
        {"/home/ann/Backup/", "/home/ann/Backup/", false},
        {"/home/ann/<b/", "/home/ann/<b/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Template);
        EXPECT_EQ(FolderBeforeFirstField(c.Template), c.Folder);
        EXPECT_EQ(HasDateFields(c.Template), c.Dated);
    }
}

class NewestDatedFolderTest : public ::testing::Test {
protected:
    // Makes the folder (below the temporary folder) with that modification time.
    void Make(const std::string& relative, time_t modified = 1700000000) {
        std::filesystem::create_directories(root + relative);
        SetModified(root + relative, modified);
    }

    std::optional<std::string> Newest(const std::string& pathTemplate, const std::string& tail) {
        return NewestDatedFolder(
            PathTemplatePattern(root + pathTemplate) + tail,
            [](const std::string& path) { return std::filesystem::is_directory(path); });
    }

    TempFolder folder;
    std::string root = folder.Path() + "/";
};

// Only names the template can give count, and of those the newest date wins, whatever the
// folders' times.
TEST_F(NewestDatedFolderTest, TheNewestNameTheTemplateCanGiveWins) {
    Make("2026-12-02-09-30/src", 1000);
    Make("2026-11-30-23-59/src", 2000000000);
    Make("2026-12-02-09-05/src", 1500);
    Make("2026-12-31-24-00/src");    // no such hour
    Make("2027-13-01-00-00/src");    // no such month
    Make("2026-12-3-10-00/src");     // not zero-filled
    Make("2026-12-30-10-00x/src");   // more text
    Make("2027-01-01-00-00/other");  // holds no backup of this source
    Make("copy of 2027-01-01-00-00/src");
    EXPECT_EQ(Newest("<yyyy>-<mm>-<dd>-<hh>-<nn>/", "src"), root + "2026-12-02-09-30/src/");
}

TEST_F(NewestDatedFolderTest, FieldsOverSeveralLevelsAndPlainNumbersMatch) {
    Make("2026/9/5/src");
    Make("2026/10/1/src");
    Make("2026/10/02/src");  // a plain day has no leading zero
    Make("2025/12/31/src");
    EXPECT_EQ(Newest("<yyyy>/<m>/<d>/", "src"), root + "2026/10/1/src/");
}

// Without a year the names cannot be put in order: the folder written last is the newest.
TEST_F(NewestDatedFolderTest, WithoutAYearTheLatestWrittenWins) {
    Make("day-31/src", 1000);
    Make("day-02/src", 3000);
    Make("day-15/src", 2000);
    EXPECT_EQ(Newest("day-<dd>/", "src"), root + "day-02/src/");
}

TEST_F(NewestDatedFolderTest, NothingThereIsNoFolder) {
    Make("notes/src");
    EXPECT_EQ(Newest("<yyyy>-<mm>-<dd>/", "src"), std::nullopt);
    EXPECT_EQ(NewestDatedFolder(PathTemplatePattern(root + "gone/<yyyy>/") + "src",
                                [](const std::string&) { return true; }),
              std::nullopt);
}

}  // namespace
}  // namespace tessivar

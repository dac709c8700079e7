#include "platform/app_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

TEST(AppFolderTest, ChoosesThePortableFolderOnlyWhenWritableAndNotTheSystems) {
    const struct {
        const char* executableFolder;
        bool writable;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/home/ann/Tessivar", true, "", "/home/ann", "/home/ann/Tessivar"},
        {"/home/ann/Tessivar", false, "", "/home/ann", "/home/ann/.local/share/tessivar"},
        // root may write /usr/bin, yet a system installation never holds data.
        {"/usr/bin", true, "", "/root", "/root/.local/share/tessivar"},
        {"/usr/local/bin", true, "/data/x/", "/root", "/data/x/tessivar"},
        {"/opt/tessivar/bin", true, "", "/home/ann", "/home/ann/.local/share/tessivar"},
        {"/usr/bin", false, "/home/ann/.data", "/home/ann", "/home/ann/.data/tessivar"},
        // A relative $XDG_DATA_HOME is invalid and ignored.
        {"/usr/bin", false, "rel/data", "/home/ann", "/home/ann/.local/share/tessivar"},
        // /usrlocal is not /usr.
        {"/usrlocal/bin", true, "", "/home/ann", "/usrlocal/bin"},
        {"/usr/bin", false, "", "", ""},
    };
    for (const auto& c : cases) {
        const AppFolderInputs inputs{c.executableFolder, c.writable, c.xdgDataHome, c.home};
        EXPECT_EQ(ChooseAppFolder(inputs), c.expected)
            << c.executableFolder << " writable=" << c.writable << " xdg=" << c.xdgDataHome;
    }
}

TEST(AppFolderTest, PerUserFolderIsMadeOnFirstStartForTheUserAlone) {
    testing::TempFolder temp;
    const std::string dataHome = temp.File("deep/data");
    testing::ScopedEnvironment xdg("XDG_DATA_HOME", dataHome);
    const AppFolderResult result = ResolveAppFolder("/usr/bin");
    ASSERT_EQ(result.ErrorCode, 0);
    EXPECT_FALSE(result.Portable);
    EXPECT_EQ(result.Folder, dataHome + "/tessivar");
    struct stat made {};
    ASSERT_EQ(::stat(result.Folder.c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0700u);
    // A second start finds it.
    EXPECT_EQ(ResolveAppFolder("/usr/bin").ErrorCode, 0);
}

TEST(AppFolderTest, PerUserFolderThatCannotBeMadeReportsWhy) {
    testing::TempFolder temp;
    temp.Write("file", "x");
    testing::ScopedEnvironment xdg("XDG_DATA_HOME", temp.File("file"));
    const AppFolderResult result = ResolveAppFolder("/usr/bin");
    EXPECT_EQ(result.ErrorCode, ENOTDIR);
    EXPECT_EQ(AppFolderFailureMessage(result),
              "無法建立資料夾 " + temp.File("file") + "/tessivar：路徑中有一項不是資料夾");
}

TEST(AppFolderTest, WritableCopiedFolderIsUsedAsItIs) {
    testing::TempFolder temp;
    testing::ScopedEnvironment xdg("XDG_DATA_HOME", temp.File("unused"));
    const AppFolderResult result = ResolveAppFolder(temp.Path());
    EXPECT_TRUE(result.Portable);
    EXPECT_EQ(result.Folder, temp.Path());
    EXPECT_FALSE(temp.Exists("unused"));
}

// The sound comes from the installation, never from the user's data folder.
TEST(AppFolderTest, ShippedFilesComeFromBesideTheExecutableElseTheSharedFolder) {
    testing::TempFolder temp;
    std::filesystem::create_directories(temp.File("bin"));
    std::filesystem::create_directories(temp.File("share/tessivar"));
    temp.Write("share/tessivar/Ok.Wav", "RIFF");
    const std::string bin = temp.File("bin");
    EXPECT_EQ(ShippedFile(bin, "Ok.Wav"), temp.File("share/tessivar/Ok.Wav"));
    temp.Write("bin/Ok.Wav", "RIFF");
    EXPECT_EQ(ShippedFile(bin, "Ok.Wav"), temp.File("bin/Ok.Wav"));
    EXPECT_EQ(ShippedFile(bin, "missing.txt"), std::nullopt);
}

}  // namespace
}  // namespace tessivar

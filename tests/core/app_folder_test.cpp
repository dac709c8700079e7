#include "platform/app_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_plan.h"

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
        bool installed = false;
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
        // Installed into a prefix of the user's own: the executable's folder is no data folder.
        {"/home/ann/.local/bin", true, "", "/home/ann", "/home/ann/.local/share/tessivar", true},
        {"/home/ann/.local/bin", true, "", "/home/ann", "/home/ann/.local/bin", false},
    };
    for (const auto& c : cases) {
        const AppFolderInputs inputs{c.executableFolder, c.writable, c.xdgDataHome, c.home,
                                     c.installed};
        EXPECT_EQ(ChooseAppFolder(inputs), c.expected)
            << c.executableFolder << " writable=" << c.writable << " xdg=" << c.xdgDataHome
            << " installed=" << c.installed;
    }
}

// An executable with ../share/tessivar beside it was installed; a built or copied folder
// has none.
TEST(AppFolderTest, AnInstallationIsToldByItsSharedFolder) {
    testing::TempFolder temp;
    std::filesystem::create_directories(temp.File("prefix/bin"));
    std::filesystem::create_directories(temp.File("prefix/share/tessivar"));
    std::filesystem::create_directories(temp.File("build/bin"));
    std::filesystem::create_directories(temp.File("build/share"));
    EXPECT_TRUE(IsInstallationFolder(temp.File("prefix/bin")));
    EXPECT_FALSE(IsInstallationFolder(temp.File("build/bin")));
    EXPECT_FALSE(IsInstallationFolder("/"));
}

// A prefix of the user's own, as ~/.local is, once taken for a portable copy: its bin
// folder holds the jobs, the filter sets, the logs and the lock.
class InstalledDataMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp.File("prefix/share/tessivar"));
        std::filesystem::create_directories(temp.File("prefix/bin/Log"));
        for (const auto& [name, bytes] : kData) {
            temp.Write(std::string("prefix/bin/") + name, bytes);
        }
        temp.Write("prefix/bin/quillmere-cli", "program");
    }

    static constexpr std::pair<const char*, const char*> kData[] = {
        {"Backup.rtm", "jobs\r\n"},
        {"FileType.txt", "sets\r\n"},
        {"Log/SPFlog.log", "rows\r\n"},
        {"Log/2026年12月13日09時30分.Txt", "log\r\n"},
    };

    testing::TempFolder temp;
    testing::ScopedEnvironment xdg{"XDG_DATA_HOME", temp.File("data")};
    std::string bin = temp.File("prefix/bin");
    std::string user = temp.File("data/tessivar");
};

TEST_F(InstalledDataMoveTest, DataBesideAnInstalledExecutableMovesOnceAndIsSaidOnce) {
    temp.Write("prefix/bin/.quillmere.lock", "");
    const AppFolderResult result = ResolveAppFolder(bin);
    ASSERT_EQ(result.ErrorCode, 0);
    EXPECT_EQ(result.Folder, user);
    EXPECT_FALSE(result.Portable);
    EXPECT_EQ(result.MoveNotice, "Tessivar 的資料 (備份專案、檔案類型與備份紀錄) 已從 " + bin +
                                     " 搬到 " + user +
                                     "，以後都存放在這裡；移除程式不會刪除這些資料。");
    for (const auto& [name, bytes] : kData) {
        EXPECT_EQ(temp.Read(std::string("data/tessivar/") + name), bytes) << name;
        EXPECT_FALSE(temp.Exists(std::string("prefix/bin/") + name)) << name;
    }
    EXPECT_FALSE(temp.Exists("prefix/bin/.quillmere.lock"));
    EXPECT_TRUE(temp.Exists("prefix/bin/quillmere-cli"));

    const AppFolderResult again = ResolveAppFolder(bin);
    EXPECT_EQ(again.Folder, user);
    EXPECT_EQ(again.MoveNotice, "");
}

// Whatever step fails, the old folder keeps everything and stays in use, and the failure
// is said; within one file system or across two.
TEST_F(InstalledDataMoveTest, AMoveThatFailsLeavesEverythingWhereItWas) {
    struct Case {
        const char* Name;
        std::vector<std::pair<FaultPoint, int>> Faults;  // for the old job file
        const char* FailedItem;
        const char* Reason;
    };
    const Case cases[] = {
        {"the last rename", {{FaultPoint::Rename, EACCES}}, "Backup.rtm", "沒有權限"},
        {"a copy to another disk",
         {{FaultPoint::Rename, EXDEV}, {FaultPoint::Write, ENOSPC}},
         "Backup.rtm",
         "磁碟空間不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        temp.Write("data/tessivar/FileType.txt", "the user's own\r\n");
        // The Log folder goes to another disk: its copy is undone too.
        FaultPlan faults;
        faults.Fail(FaultPoint::Rename, bin + "/Log", EXDEV);
        for (const auto& [point, error] : c.Faults) {
            faults.Fail(point, bin + "/Backup.rtm", error);
        }
        const AppFolderResult result = ResolveAppFolder(bin, &faults);
        EXPECT_EQ(result.Folder, bin);
        EXPECT_TRUE(result.Portable);
        EXPECT_EQ(result.ErrorCode, 0);
        EXPECT_NE(result.MoveNotice.find(bin + "/" + c.FailedItem + "：" + c.Reason),
                  std::string::npos)
            << result.MoveNotice;
        EXPECT_NE(result.MoveNotice.find("這次仍使用 " + bin), std::string::npos);
        for (const auto& [name, bytes] : kData) {
            EXPECT_EQ(temp.Read(std::string("prefix/bin/") + name), bytes) << name;
            EXPECT_FALSE(temp.Exists(std::string("data/tessivar/") + name) &&
                         std::string(name) != "FileType.txt")
                << name;
        }
        // What the per-user folder held before is as it was.
        EXPECT_EQ(temp.Read("data/tessivar/FileType.txt"), "the user's own\r\n");
        EXPECT_FALSE(temp.Exists("data/tessivar/FileType.txt.old"));
    }
}

// Across file systems the data is copied and only then removed; what the per-user folder
// already held of the same name is kept beside it.
TEST_F(InstalledDataMoveTest, ACopyToAnotherDiskKeepsWhatTheNewFolderHeld) {
    std::filesystem::create_directories(user + "/Log");
    temp.Write("data/tessivar/Log/SPFlog.log", "older rows\r\n");
    FaultPlan faults;
    faults.Fail(FaultPoint::Rename, bin + "/Log", EXDEV);
    const AppFolderResult result = ResolveAppFolder(bin, &faults);
    EXPECT_EQ(result.Folder, user);
    for (const auto& [name, bytes] : kData) {
        EXPECT_EQ(temp.Read(std::string("data/tessivar/") + name), bytes) << name;
    }
    EXPECT_FALSE(temp.Exists("prefix/bin/Log"));
    EXPECT_EQ(temp.Read("data/tessivar/Log.old/SPFlog.log"), "older rows\r\n");
}

// A per-user folder with jobs of its own is in use already: nothing moves over it.
TEST_F(InstalledDataMoveTest, APerUserFolderWithJobsIsNeverOverwritten) {
    std::filesystem::create_directories(user);
    temp.Write("data/tessivar/Backup.rtm", "newer jobs\r\n");
    const AppFolderResult result = ResolveAppFolder(bin);
    EXPECT_EQ(result.Folder, user);
    EXPECT_EQ(result.MoveNotice, "");
    EXPECT_EQ(temp.Read("data/tessivar/Backup.rtm"), "newer jobs\r\n");
    EXPECT_EQ(temp.Read("prefix/bin/Backup.rtm"), "jobs\r\n");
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

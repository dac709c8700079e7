/*
 * Tests the platform file helpers, each against real files in a fresh TempFolder. Most helpers
 * return 0 on success and an errno value on failure. The tests check the effect with lstat or
 * std::filesystem rather than trusting the return code alone. Several checks confirm that a call
 * on a symbolic link acts on the link itself and leaves its target untouched, and that folder
 * removal refuses root paths and never recurses.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

void MakeFolder(const TempFolder& temp, const std::string& name) {
    // ASSERT_EQ in a void helper only returns from this helper, so the calling test goes on. The
    // name is streamed so a failure shows which folder could not be made.
    ASSERT_EQ(::mkdir(temp.File(name).c_str(), 0755), 0) << name;
}

class ChangePathTest : public ::testing::Test {
protected:
    // Uses lstat so that for a link the link's own mode is read, not its target's.
    mode_t ModeOf(const std::string& name) const {
        struct stat info {};
        EXPECT_EQ(::lstat(temp_.File(name).c_str(), &info), 0) << name;
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
        // bits, so the result compares directly with values such as 0464.
        return info.st_mode & 07777;
    }
    TempFolder temp_;
};

TEST_F(ChangePathTest, SetPathAttributesSwitchesTheOwnersWritePermissionOnly) {
    temp_.Write("f", "x");
    // Starts from a known 0664 so each expected mode differs only in the owner's write bit (0200):
    // read-only turns 0664 into 0464, and group write stays set.
    ASSERT_EQ(::chmod(temp_.File("f").c_str(), 0664), 0);
    const struct {
        std::uint32_t attributes;
        mode_t mode;
    } steps[] = {
        {kAttributeReadOnly, 0464},
        {kAttributeReadOnly | kAttributeHidden | kAttributeArchive, 0464},
        {kAttributeNormal, 0664},
        {kAttributeReadOnly, 0464},
        {kAttributeHidden | kAttributeSystem, 0664},
    };
    // Steps run in order on the same file, each starting from the mode the previous step left. For
    // example, the last step comes after a read-only step and still yields 0664, so any set
    // without the read-only flag gives the owner write back.
    for (const auto& step : steps) {
        EXPECT_EQ(SetPathAttributes(temp_.File("f"), step.attributes), 0) << step.attributes;
        EXPECT_EQ(ModeOf("f"), step.mode) << step.attributes;
    }
    // A missing path reports ENOENT itself rather than -1.
    EXPECT_EQ(SetPathAttributes(temp_.File("gone"), kAttributeNormal), ENOENT);
}

TEST_F(ChangePathTest, SetPathAttributesLeavesALinksTargetAlone) {
    temp_.Write("target", "x");
    ASSERT_EQ(::chmod(temp_.File("target").c_str(), 0644), 0);
    // The link's target is relative, so it resolves inside the temp folder.
    ASSERT_EQ(::symlink("target", temp_.File("link").c_str()), 0);
    EXPECT_EQ(SetPathAttributes(temp_.File("link"), kAttributeReadOnly), 0);
    // The target keeps 0644, so the attribute change was not made through the link.
    EXPECT_EQ(ModeOf("target"), 0644u);
}

TEST_F(ChangePathTest, DeleteFilePath) {
    temp_.Write("read-only", "x");
    ASSERT_EQ(::chmod(temp_.File("read-only").c_str(), 0444), 0);
    // A 0444 file is still deleted, since removing a name needs write permission on the folder,
    // not on the file.
    EXPECT_EQ(DeleteFilePath(temp_.File("read-only")), 0);
    EXPECT_FALSE(temp_.Exists("read-only"));

    temp_.Write("target", "keep me");
    MakeFolder(temp_, "folder");
    ASSERT_EQ(::symlink("target", temp_.File("file-link").c_str()), 0);
    ASSERT_EQ(::symlink("folder", temp_.File("folder-link").c_str()), 0);
    EXPECT_EQ(DeleteFilePath(temp_.File("file-link")), 0);
    EXPECT_EQ(DeleteFilePath(temp_.File("folder-link")), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(temp_.File("file-link")));
    EXPECT_FALSE(std::filesystem::is_symlink(temp_.File("folder-link")));
    // Deleting either link removed only the link; the target's content and the real folder remain.
    EXPECT_EQ(temp_.Read("target"), "keep me");
    EXPECT_TRUE(std::filesystem::is_directory(temp_.File("folder")));

    // A folder named without a slash is refused with EISDIR, while the same path with a trailing
    // slash removes the empty folder and returns 0.
    EXPECT_EQ(DeleteFilePath(temp_.File("folder")), EISDIR);
    EXPECT_EQ(DeleteFilePath(temp_.File("folder") + "/"), 0);
    EXPECT_FALSE(temp_.Exists("folder"));
    EXPECT_EQ(DeleteFilePath(temp_.File("missing")), ENOENT);
}

TEST_F(ChangePathTest, RemoveFolderPathNeverRecursesAndRefusesTheRoot) {
    // An empty path is a no-op that succeeds. The root, also as "//" or with spaces around it, is
    // refused with -1 rather than an errno value.
    EXPECT_EQ(RemoveFolderPath(""), 0);
    for (const char* root : {"/", "//", " / "}) {
        EXPECT_EQ(RemoveFolderPath(root), -1) << root;
    }
    EXPECT_TRUE(std::filesystem::exists(temp_.Path()));

    MakeFolder(temp_, "full");
    temp_.Write("full/keep.txt", "x");
    // A non-empty folder gives ENOTEMPTY and its file is left in place.
    EXPECT_EQ(RemoveFolderPath(temp_.File("full")), ENOTEMPTY);
    EXPECT_EQ(temp_.Read("full/keep.txt"), "x");

    MakeFolder(temp_, "real");
    ASSERT_EQ(::symlink("real", temp_.File("link").c_str()), 0);
    // A link to a folder is not followed: the call reports ENOTDIR and the real folder survives.
    EXPECT_EQ(RemoveFolderPath(temp_.File("link")), ENOTDIR);
    EXPECT_TRUE(std::filesystem::is_directory(temp_.File("real")));

    MakeFolder(temp_, "empty");
    EXPECT_EQ(RemoveFolderPath(temp_.File("empty") + "/"), 0);
    EXPECT_FALSE(temp_.Exists("empty"));
    // Removing the same folder again gives ENOENT.
    EXPECT_EQ(RemoveFolderPath(temp_.File("empty")), ENOENT);
}

// Links are followed, so a link to a folder counts and a dangling link does not. A pipe, a path
// below a plain file and blank strings all give false, while an ftp address counts as a folder.
TEST(FolderExistsTest, FollowsLinksAndCountsFtpAddresses) {
    TempFolder temp;
    temp.Write("file", "x");
    ASSERT_EQ(::mkdir(temp.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("folder", temp.File("folder-link").c_str()), 0);
    ASSERT_EQ(::symlink("file", temp.File("file-link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", temp.File("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(temp.File("pipe").c_str(), 0644), 0);
    const struct {
        std::string path;
        bool folder;
    } cases[] = {
        {temp.File("folder"), true},
        {temp.File("folder") + "/", true},
        {temp.File("file"), false},
        {temp.File("folder-link"), true},
        {temp.File("file-link"), false},
        {temp.File("dangling"), false},
        {temp.File("pipe"), false},
        {temp.File("missing"), false},
        {temp.File("file/below"), false},
        {"", false},
        {"   ", false},
        {"ftp://host/data", true},
    };
    for (const auto& c : cases) {
        // The path is quoted so the blank cases are visible in a failure message.
        EXPECT_EQ(FolderExists(c.path), c.folder) << "\"" << c.path << "\"";
    }
}

TEST(WaitSecondsTest, EndsWhenStopIsSetOrTheTimeHasPassed) {
    std::atomic<bool> stop{false};
    // A return of false means the full time passed with stop never set.
    EXPECT_FALSE(WaitSeconds(0, stop));
    EXPECT_FALSE(WaitSeconds(1, stop));

    // Sets the flag after 100 ms, so the 30-second wait below must return true long before its
    // time.
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    // Without the stop this would wait half a minute and then fail.
    EXPECT_TRUE(WaitSeconds(30, stop));
    // The thread must be joined before it is destroyed, or std::terminate is called.
    stopper.join();
    // With stop still set, a later wait again reports true.
    EXPECT_TRUE(WaitSeconds(30, stop));
}

}  // namespace
}  // namespace tessivar

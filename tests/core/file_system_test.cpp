#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mask_match.h"
#include "support/scoped_time_zone.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::ScopedTimeZone;
using testing::TempFolder;

struct Produced {
    std::string name;
    std::int32_t mask;
    bool operator==(const Produced&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Produced& p) {
    return out << p.name << "@" << p.mask;
}

// Runs a whole search and gives what it produced.
std::vector<Produced> ListAll(FileEntry& entry, const std::string& folder, std::string_view masks) {
    std::vector<Produced> produced;
    if (FindFirstEntry(entry, folder, masks) > 0) {
        do {
            EXPECT_TRUE(entry.Found);
            EXPECT_FALSE(entry.Failed) << entry.Name;
            EXPECT_GT(entry.SearchHandle, 0);
            produced.push_back({entry.Name, entry.MaskIndex});
        } while (FindNextEntry(entry));
    }
    return produced;
}

// The folder's names in the order readdir gives them, "." and ".." left out.
std::vector<std::string> ReaddirOrder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    return names;
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

void MakeFolder(const TempFolder& temp, const std::string& name, mode_t mode = 0755) {
    ASSERT_EQ(::mkdir(temp.File(name).c_str(), mode), 0) << name;
}

class FindEntryTest : public ::testing::Test {
protected:
    TempFolder temp_;
};

TEST_F(FindEntryTest, MasksComeInTurnInListingOrderAndEachNameOnce) {
    for (const char* name : {"b.doc", "notes.txt", "a.DOC", "readme.txt", "run.log", "c.doc"}) {
        temp_.Write(name, "x");
    }
    MakeFolder(temp_, "reports.doc");
    const std::vector<std::string> masks = {"*.doc", "*.txt", "r*"};

    // "readme.txt" fits "*.txt" and "r*", "reports.doc" fits "*.doc" and "r*": each comes
    // once, under its first mask; "run.log" is the only one left for "r*".
    std::vector<Produced> expected;
    for (std::int32_t m = 0; m < static_cast<std::int32_t>(masks.size()); ++m) {
        for (const std::string& name : ReaddirOrder(temp_.Path())) {
            std::int32_t first = -1;
            for (std::int32_t k = 0; k < static_cast<std::int32_t>(masks.size()); ++k) {
                if (first < 0 && MatchesFindMask(name, masks[k])) {
                    first = k;
                }
            }
            if (first == m) {
                expected.push_back({name, m});
            }
        }
    }
    ASSERT_EQ(expected.size(), 7u);

    FileEntry entry;
    EXPECT_EQ(ListAll(entry, temp_.Path(), "*.doc;*.txt;r*"), expected);
    EXPECT_FALSE(entry.Found);
    EXPECT_FALSE(entry.Failed);
    EXPECT_EQ(entry.ErrorCode, 0u);
    EXPECT_EQ(entry.SearchHandle, -1);
    EXPECT_EQ(entry.Masks, masks);
    EXPECT_EQ(entry.LastMaskIndex, 2);
}

TEST_F(FindEntryTest, FirstMaskWithoutMatchesGoesStraightToTheNext) {
    temp_.Write("only.txt", "x");
    FileEntry entry;
    const std::intptr_t handle = FindFirstEntry(entry, temp_.Path() + "/", "*.doc;*.txt");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(entry.SearchHandle, handle);
    EXPECT_TRUE(entry.Found);
    EXPECT_EQ(entry.Name, "only.txt");
    EXPECT_EQ(entry.MaskIndex, 1);
    EXPECT_EQ(entry.SearchSpec, temp_.Path() + "/*.txt");
    EXPECT_EQ(entry.FolderPart, temp_.Path() + "/");
    EXPECT_EQ(entry.FullPath, temp_.File("only.txt"));
    EXPECT_EQ(entry.Extension, "txt");
    EXPECT_FALSE(FindNextEntry(entry));
}

TEST_F(FindEntryTest, NothingToProduceIsNotAFailure) {
    MakeFolder(temp_, "empty");
    MakeFolder(temp_, "other");
    temp_.Write("other/a.bak", "x");
    for (const char* folder : {"empty", "other"}) {
        FileEntry entry;
        SetLastApiError(99);
        EXPECT_EQ(FindFirstEntry(entry, temp_.File(folder), "*.doc;*.txt"), -1) << folder;
        EXPECT_FALSE(entry.Found) << folder;
        EXPECT_FALSE(entry.Failed) << folder;
        EXPECT_EQ(entry.ErrorCode, 0u) << folder;
        EXPECT_EQ(entry.SearchHandle, -1) << folder;
        EXPECT_EQ(LastApiError(), 0) << folder;
    }
    FileEntry entry;
    EXPECT_EQ(ListAll(entry, temp_.File("other"), "*.txt"), std::vector<Produced>{});
}

TEST_F(FindEntryTest, AFolderThatCannotBeListedIsAFailure) {
    temp_.Write("file", "x");
    ASSERT_EQ(::mkfifo(temp_.File("pipe").c_str(), 0644), 0);
    const struct {
        std::string folder;
        int error;
    } cases[] = {
        {temp_.File("missing"), ENOENT},
        {temp_.File("missing/deeper"), ENOENT},
        {temp_.File("file"), ENOTDIR},
        {temp_.File("pipe"), ENOTDIR},
    };
    for (const auto& c : cases) {
        FileEntry entry;
        EXPECT_EQ(FindFirstEntry(entry, c.folder, "*.*"), -1) << c.folder;
        EXPECT_FALSE(entry.Found) << c.folder;
        EXPECT_TRUE(entry.Failed) << c.folder;
        EXPECT_EQ(entry.ErrorCode, static_cast<std::uint32_t>(c.error)) << c.folder;
        EXPECT_EQ(LastApiError(), c.error) << c.folder;
        EXPECT_EQ(entry.SearchHandle, -1) << c.folder;
    }
}

// The listing result goes out through the exit status, so the child never returns into
// the test runner.
int ListingErrorFor(const std::string& folder) {
    FileEntry entry;
    const std::intptr_t handle = FindFirstEntry(entry, folder, "*.*");
    if (handle != -1 || entry.Found || !entry.Failed || entry.ErrorCode > 250) {
        return 255;
    }
    return static_cast<int>(entry.ErrorCode);
}

TEST_F(FindEntryTest, AnUnreadableFolderIsAFailure) {
    MakeFolder(temp_, "locked");
    temp_.Write("locked/inside.txt", "x");
    ASSERT_EQ(::chmod(temp_.File("locked").c_str(), 0), 0);
    // Without this an ordinary user could not clean the folder up afterwards.
    struct Unlock {
        std::string path;
        ~Unlock() { ::chmod(path.c_str(), 0755); }
    } unlock{temp_.File("locked")};
    if (::geteuid() != 0) {
        EXPECT_EQ(ListingErrorFor(temp_.File("locked")), EACCES);
        return;
    }
    // Root reads every folder: ask as an ordinary user instead. The temporary folder
    // itself must let that user pass through.
    ASSERT_EQ(::chmod(temp_.Path().c_str(), 0711), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            ::_exit(254);
        }
        ::_exit(ListingErrorFor(temp_.File("locked")));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EACCES);
}

TEST_F(FindEntryTest, LinksComeAsFilesAndAreNeverFollowed) {
    MakeFolder(temp_, "real");
    temp_.Write("real/deep.txt", "x");
    ASSERT_EQ(::symlink("real", temp_.File("to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("self", temp_.File("self").c_str()), 0);
    ASSERT_EQ(::symlink("ping", temp_.File("pong").c_str()), 0);
    ASSERT_EQ(::symlink("pong", temp_.File("ping").c_str()), 0);
    ASSERT_EQ(::symlink(".", temp_.File("here").c_str()), 0);

    FileEntry entry;
    std::vector<std::string> links;
    ASSERT_GT(FindFirstEntry(entry, temp_.Path(), "*"), 0);
    do {
        ASSERT_FALSE(entry.Failed) << entry.Name;
        if (entry.Name == "real") {
            EXPECT_TRUE(entry.IsFolder);
            EXPECT_EQ(entry.Attributes, kAttributeFolder);
            EXPECT_EQ(entry.Size, 0);
            continue;
        }
        links.push_back(entry.Name);
        EXPECT_FALSE(entry.IsFolder) << entry.Name;
        EXPECT_TRUE(entry.IsFile) << entry.Name;
        EXPECT_EQ(entry.Attributes & kAttributeFolder, 0u) << entry.Name;
    } while (FindNextEntry(entry));
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"here", "ping", "pong", "self", "to-folder"}));
}

// Opening a FIFO for reading waits for a writer that never comes, so a listing that opened
// it would never end.
TEST_F(FindEntryTest, AFifoIsListedWithoutBeingOpened) {
    ASSERT_EQ(::mkfifo(temp_.File("pipe").c_str(), 0644), 0);
    FileEntry entry;
    ASSERT_GT(FindFirstEntry(entry, temp_.Path(), "*.*"), 0);
    EXPECT_EQ(entry.Name, "pipe");
    EXPECT_FALSE(entry.Failed);
    EXPECT_TRUE(entry.IsFile);
    EXPECT_EQ(entry.Size, 0);
    EXPECT_FALSE(FindNextEntry(entry));

    const FileEntry queried = QueryFileEntry(temp_.File("pipe"));
    EXPECT_FALSE(queried.Failed);
    EXPECT_TRUE(queried.IsFile);
}

// The folder is listed at the start; an entry that is gone when its turn comes still comes,
// marked as failed, and the search goes on.
TEST_F(FindEntryTest, AnEntryThatCannotBeReadComesAsAFailure) {
    temp_.Write("a1.txt", "x");
    MakeFolder(temp_, "b-folder");
    temp_.Write("c1.txt", "x");
    FileEntry entry;
    ASSERT_GT(FindFirstEntry(entry, temp_.Path(), "a*;b*;c*"), 0);
    EXPECT_EQ(entry.Name, "a1.txt");
    ASSERT_EQ(::rmdir(temp_.File("b-folder").c_str()), 0);

    ASSERT_TRUE(FindNextEntry(entry));
    EXPECT_EQ(entry.Name, "b-folder");
    EXPECT_TRUE(entry.Found);
    EXPECT_TRUE(entry.Failed);
    EXPECT_EQ(entry.ErrorCode, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(LastApiError(), ENOENT);
    EXPECT_EQ(entry.Size, -1);
    EXPECT_TRUE(entry.LastWritten.Invalid);
    // The listing told that it was a folder (temporary folders live on file systems that say).
    EXPECT_TRUE(entry.IsFolder);

    ASSERT_TRUE(FindNextEntry(entry));
    EXPECT_EQ(entry.Name, "c1.txt");
    EXPECT_FALSE(entry.Failed);
    EXPECT_EQ(entry.ErrorCode, 0u);
    EXPECT_FALSE(FindNextEntry(entry));
    EXPECT_FALSE(entry.Failed);
}

TEST_F(FindEntryTest, EndFindClosesTheFolderForEveryCopy) {
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) {
        temp_.Write(name, "x");
    }
    const int before = OpenDescriptors();
    FileEntry entry;
    ASSERT_GT(FindFirstEntry(entry, temp_.Path(), "*.txt"), 0);
    FileEntry copy = entry;
    ASSERT_TRUE(FindNextEntry(copy));
    ASSERT_TRUE(FindNextEntry(entry));
    EXPECT_NE(copy.Name, entry.Name);

    EXPECT_TRUE(EndFind(copy));
    EXPECT_EQ(copy.SearchHandle, -1);
    EXPECT_FALSE(copy.Found);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(FindNextEntry(entry));
    EXPECT_EQ(entry.SearchHandle, -1);
    EXPECT_TRUE(EndFind(entry));
    EXPECT_EQ(LastApiError(), 0);

    {
        FileEntry dropped;
        ASSERT_GT(FindFirstEntry(dropped, temp_.Path(), "*.txt"), 0);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FindEntryTest, NoSearchForAnEmptyFolderTextOrAnFtpAddress) {
    for (const char* folder : {"", "ftp://host/data", "FTP://host"}) {
        FileEntry entry;
        EXPECT_EQ(FindFirstEntry(entry, folder, "*.*"), 0) << folder;
        EXPECT_FALSE(entry.Found) << folder;
        EXPECT_FALSE(entry.Failed) << folder;
        EXPECT_EQ(entry.ErrorCode, 0u) << folder;
        EXPECT_FALSE(FindNextEntry(entry)) << folder;
    }
}

TEST_F(FindEntryTest, AnEmptyMaskListFindsThePathItself) {
    temp_.Write("one.txt", "abc");
    FileEntry entry;
    ASSERT_GT(FindFirstEntry(entry, temp_.File("one.txt"), ""), 0);
    EXPECT_TRUE(entry.Found);
    EXPECT_EQ(entry.Name, "one.txt");
    EXPECT_EQ(entry.FullPath, temp_.File("one.txt"));
    EXPECT_EQ(entry.Size, 3);
    EXPECT_FALSE(FindNextEntry(entry));

    EXPECT_EQ(FindFirstEntry(entry, temp_.File("none.txt"), ""), -1);
    EXPECT_TRUE(entry.Failed);
    EXPECT_EQ(entry.ErrorCode, static_cast<std::uint32_t>(ENOENT));
}

class QueryEntryTest : public ::testing::Test {
protected:
    TempFolder temp_;
};

void SetTimes(const std::string& path, const timespec& accessed, const timespec& written) {
    const timespec times[2] = {accessed, written};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::uint64_t RawOf(std::int64_t unixSeconds, long nanoseconds) {
    return static_cast<std::uint64_t>(unixSeconds + 11644473600) * 10000000u +
           static_cast<std::uint64_t>(nanoseconds / 100);
}

TEST_F(QueryEntryTest, FillsEveryFieldOfAFile) {
    const ScopedTimeZone taipei("Asia/Taipei");
    temp_.Write("archive.tar.gz", "12345");
    const std::string path = temp_.File("archive.tar.gz");
    // 2021-03-04 05:06:07.123456789 UTC and 1999-12-31 23:59:59.5 UTC.
    const timespec written{1614834367, 123456789};
    const timespec accessed{946684799, 500000000};
    SetTimes(path, accessed, written);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    SetLastApiError(99);
    const FileEntry entry = QueryFileEntry(path);
    ASSERT_FALSE(entry.Failed);
    EXPECT_EQ(entry.ErrorCode, 0u);
    EXPECT_EQ(LastApiError(), 0);
    EXPECT_FALSE(entry.Found);
    EXPECT_EQ(entry.Name, "archive.tar.gz");
    EXPECT_EQ(entry.ShortName, "archive.tar.gz");
    EXPECT_EQ(entry.Extension, "gz");
    EXPECT_EQ(entry.FolderPart, temp_.Path() + "/");
    EXPECT_EQ(entry.FullPath, path);
    EXPECT_EQ(entry.Kind, PathKind::Local);
    EXPECT_EQ(entry.Attributes, kAttributeReadOnly);
    EXPECT_TRUE(entry.IsFile);
    EXPECT_FALSE(entry.IsFolder);
    EXPECT_EQ(entry.Size, 5);
    EXPECT_EQ(entry.SpaceOnDisk, 5);

    EXPECT_FALSE(entry.LastWritten.Invalid);
    EXPECT_EQ(entry.LastWritten.Universal, DateTime::FromCivil(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(entry.LastWritten.Local, DateTime::FromCivil(2021, 3, 4, 13, 6, 7));
    EXPECT_EQ(entry.LastWritten.Raw, RawOf(written.tv_sec, written.tv_nsec));
    EXPECT_FALSE(entry.LastAccessed.Invalid);
    EXPECT_EQ(entry.LastAccessed.Universal, DateTime::FromCivil(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(entry.LastAccessed.Local, DateTime::FromCivil(2000, 1, 1, 7, 59, 59));
    EXPECT_EQ(entry.LastAccessed.Raw, RawOf(accessed.tv_sec, accessed.tv_nsec));
    // The creation time exists only where the file system keeps one, and was never set.
    if (!entry.Created.Invalid) {
        EXPECT_NE(entry.Created.Raw, ~std::uint64_t{0});
        EXPECT_GT(entry.Created.Universal, DateTime::FromCivil(2020, 1, 1));
    }
}

TEST_F(QueryEntryTest, AttributesSizesAndNames) {
    temp_.Write("plain", "abcdef");
    temp_.Write(".x", "ab");
    MakeFolder(temp_, "sub");
    temp_.Write("sub/inner", "a");
    MakeFolder(temp_, ".config");
    MakeFolder(temp_, "locked", 0555);
    ASSERT_EQ(::symlink("plain", temp_.File("link").c_str()), 0);
    const struct {
        std::string path;
        std::uint32_t attributes;
        std::int64_t size;
        std::string name;
        std::string extension;
    } cases[] = {
        {temp_.File("plain"), kAttributeNormal, 6, "plain", ""},
        {temp_.File(".x"), kAttributeHidden, 2, ".x", "x"},
        {temp_.File("sub"), kAttributeFolder, 0, "sub", ""},
        {temp_.File("sub/"), kAttributeFolder, 0, "sub", ""},
        {temp_.File(".config"), kAttributeFolder | kAttributeHidden, 0, ".config", "config"},
        {temp_.File("locked"), kAttributeFolder | kAttributeReadOnly, 0, "locked", ""},
        {temp_.File("link"), kAttributeNormal, 5, "link", ""},
    };
    for (const auto& c : cases) {
        const FileEntry entry = QueryFileEntry(c.path);
        ASSERT_FALSE(entry.Failed) << c.path;
        EXPECT_EQ(entry.Attributes, c.attributes) << c.path;
        EXPECT_EQ(entry.IsFolder, (c.attributes & kAttributeFolder) != 0) << c.path;
        EXPECT_EQ(entry.Size, c.size) << c.path;
        EXPECT_EQ(entry.SpaceOnDisk, c.size) << c.path;
        EXPECT_EQ(entry.Name, c.name) << c.path;
        EXPECT_EQ(entry.Extension, c.extension) << c.path;
        EXPECT_EQ(entry.FullPath, temp_.File(c.name)) << c.path;
        EXPECT_EQ(GetPathAttributes(c.path), static_cast<std::int64_t>(c.attributes)) << c.path;
    }
}

TEST_F(QueryEntryTest, RootMissingPathAndFtpAddress) {
    const FileEntry root = QueryFileEntry("/");
    EXPECT_FALSE(root.Failed);
    EXPECT_TRUE(root.IsFolder);
    EXPECT_EQ(root.Name, "");
    EXPECT_EQ(root.FullPath, "/");

    const FileEntry missing = QueryFileEntry(temp_.File("missing.txt"));
    EXPECT_TRUE(missing.Failed);
    EXPECT_EQ(missing.ErrorCode, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(LastApiError(), ENOENT);
    EXPECT_EQ(missing.Size, -1);
    EXPECT_TRUE(missing.LastWritten.Invalid);
    EXPECT_EQ(GetPathAttributes(temp_.File("missing.txt")), -1);

    SetLastApiError(7);
    const FileEntry ftp = QueryFileEntry("ftp://host/file.txt");
    EXPECT_FALSE(ftp.Failed);
    EXPECT_EQ(ftp.ErrorCode, 0u);
    EXPECT_EQ(ftp.Kind, PathKind::Ftp);
    EXPECT_TRUE(ftp.Name.empty());
}

TEST(FileTimeTest, ConvertsToBothClocksAndTheRawCount) {
    const ScopedTimeZone taipei("Asia/Taipei");
    const FileTime epoch = FileTimeFromTimespec(timespec{0, 999});
    EXPECT_FALSE(epoch.Invalid);
    EXPECT_EQ(epoch.Raw, 116444736000000009u);
    EXPECT_EQ(epoch.Universal, DateTime::FromCivil(1970, 1, 1));
    EXPECT_EQ(epoch.Local, DateTime::FromCivil(1970, 1, 1, 8, 0, 0));

    // Before 1970 the seconds count down, the nanoseconds still count up.
    const FileTime before = FileTimeFromTimespec(timespec{-1, 500000000});
    EXPECT_EQ(before.Universal, DateTime::FromCivil(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(before.Raw, 116444735995000000u);

    const FileTime tooEarly = FileTimeFromTimespec(timespec{-11644473601, 0});
    EXPECT_TRUE(tooEarly.Invalid);
    EXPECT_EQ(tooEarly.Raw, ~std::uint64_t{0});
    EXPECT_EQ(tooEarly.Universal, DateTime::FromCivil(1601, 1, 1).value().PlusSeconds(-1));
}

class ChangePathTest : public ::testing::Test {
protected:
    mode_t ModeOf(const std::string& name) const {
        struct stat info {};
        EXPECT_EQ(::lstat(temp_.File(name).c_str(), &info), 0) << name;
        return info.st_mode & 07777;
    }
    TempFolder temp_;
};

TEST_F(ChangePathTest, SetPathAttributesSwitchesTheOwnersWritePermissionOnly) {
    temp_.Write("f", "x");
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
    for (const auto& step : steps) {
        EXPECT_EQ(SetPathAttributes(temp_.File("f"), step.attributes), 0) << step.attributes;
        EXPECT_EQ(ModeOf("f"), step.mode) << step.attributes;
        EXPECT_EQ(GetPathAttributes(temp_.File("f")) & kAttributeReadOnly,
                  step.attributes & kAttributeReadOnly)
            << step.attributes;
    }
    EXPECT_EQ(SetPathAttributes(temp_.File("gone"), kAttributeNormal), ENOENT);
    EXPECT_EQ(LastApiError(), ENOENT);
}

TEST_F(ChangePathTest, SetPathAttributesLeavesALinksTargetAlone) {
    temp_.Write("target", "x");
    ASSERT_EQ(::chmod(temp_.File("target").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("target", temp_.File("link").c_str()), 0);
    EXPECT_EQ(SetPathAttributes(temp_.File("link"), kAttributeReadOnly), 0);
    EXPECT_EQ(ModeOf("target"), 0644u);
}

TEST_F(ChangePathTest, DeleteFilePath) {
    temp_.Write("read-only", "x");
    ASSERT_EQ(::chmod(temp_.File("read-only").c_str(), 0444), 0);
    EXPECT_EQ(DeleteFilePath(temp_.File("read-only")), 0);
    EXPECT_EQ(LastApiError(), 0);
    EXPECT_FALSE(temp_.Exists("read-only"));

    temp_.Write("target", "keep me");
    MakeFolder(temp_, "folder");
    ASSERT_EQ(::symlink("target", temp_.File("file-link").c_str()), 0);
    ASSERT_EQ(::symlink("folder", temp_.File("folder-link").c_str()), 0);
    EXPECT_EQ(DeleteFilePath(temp_.File("file-link")), 0);
    EXPECT_EQ(DeleteFilePath(temp_.File("folder-link")), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(temp_.File("file-link")));
    EXPECT_FALSE(std::filesystem::is_symlink(temp_.File("folder-link")));
    EXPECT_EQ(temp_.Read("target"), "keep me");
    EXPECT_TRUE(std::filesystem::is_directory(temp_.File("folder")));

    EXPECT_EQ(DeleteFilePath(temp_.File("folder")), EISDIR);
    EXPECT_EQ(DeleteFilePath(temp_.File("folder") + "/"), 0);
    EXPECT_FALSE(temp_.Exists("folder"));
    EXPECT_EQ(DeleteFilePath(temp_.File("missing")), ENOENT);
    EXPECT_EQ(LastApiError(), ENOENT);
}

TEST_F(ChangePathTest, RemoveFolderPathNeverRecursesAndRefusesTheRoot) {
    SetLastApiError(5);
    EXPECT_EQ(RemoveFolderPath(""), 0);
    EXPECT_EQ(LastApiError(), 5);
    for (const char* root : {"/", "//", " / "}) {
        EXPECT_EQ(RemoveFolderPath(root), -1) << root;
        EXPECT_EQ(LastApiError(), -1) << root;
    }
    EXPECT_TRUE(std::filesystem::exists(temp_.Path()));

    MakeFolder(temp_, "full");
    temp_.Write("full/keep.txt", "x");
    EXPECT_EQ(RemoveFolderPath(temp_.File("full")), ENOTEMPTY);
    EXPECT_EQ(temp_.Read("full/keep.txt"), "x");

    MakeFolder(temp_, "real");
    ASSERT_EQ(::symlink("real", temp_.File("link").c_str()), 0);
    EXPECT_EQ(RemoveFolderPath(temp_.File("link")), ENOTDIR);
    EXPECT_TRUE(std::filesystem::is_directory(temp_.File("real")));

    MakeFolder(temp_, "empty");
    EXPECT_EQ(RemoveFolderPath(temp_.File("empty") + "/"), 0);
    EXPECT_FALSE(temp_.Exists("empty"));
    EXPECT_EQ(RemoveFolderPath(temp_.File("empty")), ENOENT);
}

TEST_F(ChangePathTest, QueryFileSize) {
    temp_.Write("data", std::string(1234, 'z'));
    temp_.Write("empty", "");
    MakeFolder(temp_, "folder");
    ASSERT_EQ(::symlink("data", temp_.File("link").c_str()), 0);
    const struct {
        std::string name;
        std::int64_t size;
        int error;
    } cases[] = {
        {"data", 1234, 0},      {"empty", 0, 0},         {"link", 4, 0},
        {"folder", -1, EISDIR}, {"missing", -1, ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QueryFileSize(temp_.File(c.name)), c.size) << c.name;
        EXPECT_EQ(LastApiError(), c.error) << c.name;
    }
}

TEST(ExistsTest, FolderAndFileExistence) {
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
        bool file;
    } cases[] = {
        {temp.File("folder"), true, false},
        {temp.File("folder") + "/", true, false},
        {temp.File("file"), false, true},
        {temp.File("folder-link"), true, true},
        {temp.File("file-link"), false, true},
        {temp.File("dangling"), false, true},
        {temp.File("pipe"), false, true},
        {temp.File("missing"), false, false},
        {temp.File("file/below"), false, false},
        {"", false, false},
        {"   ", false, false},
        {"ftp://host/data", true, false},
    };
    for (const auto& c : cases) {
        SetLastApiError(3);
        EXPECT_EQ(FolderExists(c.path), c.folder) << "\"" << c.path << "\"";
        EXPECT_EQ(LastApiError(), 0) << "\"" << c.path << "\"";
        EXPECT_EQ(FileExists(c.path), c.file) << "\"" << c.path << "\"";
    }
}

TEST(LastApiErrorTest, EachThreadHasItsOwn) {
    SetLastApiError(5);
    int seenByOther = -2;
    std::thread other([&seenByOther] {
        seenByOther = LastApiError();
        SetLastApiError(7);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(LastApiError(), 5);
}

TEST(WaitSecondsTest, EndsWhenStopIsSetOrTheTimeHasPassed) {
    std::atomic<bool> stop{false};
    EXPECT_FALSE(WaitSeconds(0, stop));
    EXPECT_FALSE(WaitSeconds(1, stop));

    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    // Without the stop this would wait half a minute and then fail.
    EXPECT_TRUE(WaitSeconds(30, stop));
    stopper.join();
    EXPECT_TRUE(WaitSeconds(30, stop));
}

}  // namespace
}  // namespace tessivar

/*
 * Tests that ApiFileRecycle and ApiFolderRecycle move items into the trash under XDG_DATA_HOME,
 * leaving records that bring them back unchanged. The tests also cover a local-time deletion date,
 * a folder going as one entry, a read-only folder, symbolic links, refused paths and tmpfs items.
 * Every test runs in a TrashTest fixture. SetUp refuses a real data folder, makes a scratch folder
 * per test, and skips when GIO would not use that trash. Tests find entries by scanning the info
 * folder through ReadRecord. TearDown deletes the entries whose original path lies under the
 * scratch folder.
 */
#include "platform/trash.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scoped_time_zone.h"
#include "support/trash_records.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tessivar {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::PercentDecode;
using testing::ReadRecord;
using testing::ScopedTimeZone;
using testing::TrashRecord;

// Bytes a text editor would choke on, so that a copy that re-encodes shows.
const std::string kContent = "head\0\xFF\xFE\r\nmiddle\ttail"s;

void WriteBytes(const std::string& path, std::string_view bytes) {
    // Binary mode keeps the carriage return and NUL bytes as written, and trunc lets a case
    // rewrite a path from scratch.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte, NUL included; a path that cannot be opened yields an empty string, which
    // never equals kContent.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the path itself exists (a dangling link counts).
bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::optional<dev_t> DeviceOf(const std::string& path) {
    struct stat info {};
    // stat follows links, so this is the device of the target; a missing path gives nullopt, and
    // two missing paths compare equal.
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_dev;
}

// Uses HOME when it is set and non-empty, else the password entry of the effective user, else an
// empty string.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Every test works in a folder of its own inside the data folder, so that its items share
// the file system of the trash there; the trash entries it made go when it ends.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(dataHome != nullptr && *dataHome != '\0')
            << "XDG_DATA_HOME is not set: these tests move files into the trash, so run them "
               "through ctest, which points XDG_DATA_HOME at a folder of the build tree";
        const std::string home = HomeFolder();
        std::error_code ignored;
        // With an error code, fs::equivalent returns false when either path is missing, so a home
        // without .local/share passes; an empty home skips the check.
        ASSERT_FALSE(!home.empty() && fs::equivalent(dataHome, home + "/.local/share", ignored))
            << "XDG_DATA_HOME is the real data folder " << dataHome
            << "; point it at a scratch folder";

        trash_ = std::string(dataHome) + "/Trash";
        std::string pattern = std::string(dataHome) + "/work-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's real
        // name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a folder in " << dataHome;
        work_ = pattern;

        // GIO takes the trash of XDG_DATA_HOME only for items on the file system of the home
        // folder; anywhere else it would look for a trash at the top of that mount.
        if (DeviceOf(home) != DeviceOf(work_)) {
            // An empty home gives nullopt here, which differs from work_'s device, so such a run
            // is skipped too.
            GTEST_SKIP() << "the home folder " << home << " is on another file system than "
                         << work_ << ", so GIO would not use the trash in XDG_DATA_HOME";
        }
    }

    void TearDown() override {
        // work_ stays empty when an assertion ended SetUp before the folder was made, and then
        // there is nothing to clean.
        if (work_.empty()) {
            return;
        }
        std::error_code ignored;
        for (const TrashRecord& record : RecordsUnder(work_)) {
            // Owner permissions go back on first, since remove_all cannot empty a trashed folder
            // that lost its write bit; every error is ignored.
            fs::permissions(record.trashedPath, fs::perms::owner_all, fs::perm_options::add,
                            ignored);
            fs::remove_all(record.trashedPath, ignored);
            fs::remove(record.infoFile, ignored);
        }
        fs::remove_all(work_, ignored);
    }

    // The trash entries whose original path is the path or lies below it.
    std::vector<TrashRecord> RecordsUnder(const std::string& path) const {
        std::vector<TrashRecord> records;
        std::error_code error;
        // When the info folder does not exist yet, the iterator sets error and the loop runs zero
        // times, giving an empty list.
        for (const auto& entry : fs::directory_iterator(trash_ + "/info", error)) {
            std::optional<TrashRecord> record = ReadRecord(trash_, entry.path().filename());
            // Matching against path plus a separator keeps album1 from claiming entries of
            // album10; rfind at position 0 is a prefix test.
            if (record &&
                (record->originalPath == path || record->originalPath.rfind(path + "/", 0) == 0)) {
                records.push_back(*record);
            }
        }
        return records;
    }

    // The one entry made for exactly this path; fails the test when there is not one.
    std::optional<TrashRecord> RecordFor(const std::string& path) const {
        std::vector<TrashRecord> found;
        for (TrashRecord& record : RecordsUnder(path)) {
            if (record.originalPath == path) {
                found.push_back(std::move(record));
            }
        }
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a
        // value; callers ASSERT on the optional.
        EXPECT_EQ(found.size(), 1u) << "trash entries for " << path;
        return found.size() == 1 ? std::optional<TrashRecord>(found.front()) : std::nullopt;
    }

    // Moves an item back where its record says it came from.
    static void Restore(const TrashRecord& record) {
        ASSERT_EQ(::rename(record.trashedPath.c_str(), record.originalPath.c_str()), 0)
            << "cannot move " << record.trashedPath << " back";
        // Removing the info file ends the entry, so RecordsUnder no longer finds it and TearDown
        // leaves the restored item to the work folder cleanup.
        ASSERT_EQ(::unlink(record.infoFile.c_str()), 0);
    }

    std::string trash_;
    std::string work_;
};

// The names are an invalid UTF-8 byte and one carrying percent, hash, ampersand and a newline, so
// the record's path must round-trip through its escaping to restore the file.
TEST_F(TrashTest, FileGoesWithARecordThatBringsItBackByteForByte) {
    const struct {
        const char* label;
        std::string name;
    } cases[] = {
        {"plain name", "report.txt"},
        {"name that is not UTF-8", "bad\xFFname"},
        {"characters the record must escape", "50% off #1 & more\n.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = work_ + "/" + c.name;
        WriteBytes(path, kContent);

        // Success is reported as true; the path must then be gone, checked with lstat.
        ASSERT_TRUE(ApiFileRecycle(path));
        EXPECT_FALSE(PathExists(path));

        const std::optional<TrashRecord> record = RecordFor(path);
        ASSERT_TRUE(record);
        EXPECT_EQ(ReadBytes(record->trashedPath), kContent);

        Restore(*record);
        EXPECT_EQ(ReadBytes(path), kContent);
        // After restoring, no entry for the path may remain, which also checks that the right info
        // file was removed.
        EXPECT_TRUE(RecordsUnder(path).empty());
    }
}

TEST_F(TrashTest, DeletionDateIsTheLocalTimeOfTheMove) {
    // Ten and a half hours east of UTC: a stamp written in UTC is far off, not a little.
    ScopedTimeZone zone("<+1030>-10:30");
    const std::string path = work_ + "/dated.txt";
    WriteBytes(path, kContent);

    ASSERT_TRUE(ApiFileRecycle(path));
    const std::optional<TrashRecord> record = RecordFor(path);
    ASSERT_TRUE(record);

    // regex_match needs the whole text to match, so a stamp with an offset, a zone letter or
    // fractions of a second fails here.
    ASSERT_TRUE(std::regex_match(record->deletionDate,
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})")))
        << record->deletionDate;
    std::tm stamp{};
    ASSERT_NE(::strptime(record->deletionDate.c_str(), "%Y-%m-%dT%H:%M:%S", &stamp), nullptr);
    // -1 lets mktime decide daylight saving for the stamp in the scoped zone.
    stamp.tm_isdst = -1;
    // mktime reads the stamp as local time in the +10:30 zone; a stamp written in UTC would be off
    // by 10.5 × 3600 = 37800 seconds, far past the hour allowed.
    const double offBy = std::difftime(std::mktime(&stamp), std::time(nullptr));
    EXPECT_LT(offBy < 0 ? -offBy : offBy, 3600.0)
        << record->deletionDate << " is not the local time of the move";
}

TEST_F(TrashTest, FolderGoesAsOneItemWithWhatItHolds) {
    const struct {
        const char* label;
        bool (*recycle)(std::string_view);
        const char* suffix;
    } cases[] = {
        {"folder path", ApiFolderRecycle, ""},
        {"folder path with its separator", ApiFolderRecycle, "/"},
        {"file call given a folder path with its separator", ApiFileRecycle, "/"},
    };
    // Each file's content starts with its own name, so two files swapped in the restore would
    // show.
    const std::vector<std::string> files = {"a.txt", "bad\xFFname", "sub/c.txt"};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh album1, album2, album3 per case, so a folder restored by an earlier case never
        // collides.
        const std::string folder = work_ + "/album" + std::to_string(++round);
        // create_directories returns false when the folder already exists, so this also proves the
        // name is new.
        ASSERT_TRUE(fs::create_directories(folder + "/sub"));
        for (const std::string& name : files) {
            WriteBytes(folder + "/" + name, name + kContent);
        }

        // The third case hands a folder to the file call with a trailing separator; it must still
        // go as the folder.
        ASSERT_TRUE(c.recycle(folder + c.suffix));
        EXPECT_FALSE(PathExists(folder));

        // One entry for the folder, none for what it holds.
        ASSERT_EQ(RecordsUnder(folder).size(), 1u);
        const std::optional<TrashRecord> record = RecordFor(folder);
        ASSERT_TRUE(record);
        EXPECT_TRUE(fs::is_directory(record->trashedPath));

        Restore(*record);
        for (const std::string& name : files) {
            EXPECT_EQ(ReadBytes(folder + "/" + name), name + kContent) << name;
        }
    }
}

TEST_F(TrashTest, ReadOnlyFolderIsMadeWritableAndGoes) {
    const std::string folder = work_ + "/locked";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "/inside.txt", kContent);
    // 0555 leaves the folder without write permission, so the file inside cannot be unlinked from
    // it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    ASSERT_TRUE(ApiFolderRecycle(folder));
    const std::optional<TrashRecord> record = RecordFor(folder);
    ASSERT_TRUE(record);
    struct stat info {};
    ASSERT_EQ(::lstat(record->trashedPath.c_str(), &info), 0);
    // The trashed folder must come out with mode 0755; the 07777 mask drops the file type bits and
    // keeps permission and special bits.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(ReadBytes(record->trashedPath + "/inside.txt"), kContent);
}

TEST_F(TrashTest, SymbolicLinkGoesAsTheLinkAndItsTargetStays) {
    const std::string targetFile = work_ + "/target.txt";
    const std::string targetFolder = work_ + "/target-folder";
    WriteBytes(targetFile, kContent);
    ASSERT_EQ(::mkdir(targetFolder.c_str(), 0755), 0);
    WriteBytes(targetFolder + "/kept.txt", kContent);

    const struct {
        const char* label;
        std::string target;
        std::string link;
        const char* suffix;
    } cases[] = {
        {"link to a file", targetFile, work_ + "/to-file", ""},
        {"link to a folder, named with a separator", targetFolder, work_ + "/to-folder", "/"},
        {"dangling link", work_ + "/nothing-here", work_ + "/dangling", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(::symlink(c.target.c_str(), c.link.c_str()), 0);

        // With the trailing separator, a path to the folder link would resolve to the folder
        // itself; the test expects the link to go.
        ASSERT_TRUE(ApiFileRecycle(c.link + c.suffix));
        EXPECT_FALSE(PathExists(c.link));

        const std::optional<TrashRecord> record = RecordFor(c.link);
        ASSERT_TRUE(record);
        std::error_code error;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(record->trashedPath, error)));
        // The link keeps the exact target text it had, dangling or not.
        EXPECT_EQ(fs::read_symlink(record->trashedPath, error).string(), c.target);
    }
    EXPECT_EQ(ReadBytes(targetFile), kContent);
    EXPECT_EQ(ReadBytes(targetFolder + "/kept.txt"), kContent);
    // The targets were never moved, so no entry names them.
    EXPECT_TRUE(RecordsUnder(targetFile).empty());
    EXPECT_TRUE(RecordsUnder(targetFolder).empty());
}

TEST_F(TrashTest, RefusedPathsTouchNothing) {
    // GIO reads an empty path as the current folder: make that a folder worth keeping.
    const std::string current = work_ + "/current";
    ASSERT_EQ(::mkdir(current.c_str(), 0755), 0);
    WriteBytes(current + "/kept.txt", kContent);
    std::error_code error;
    // The current folder is switched for the refused cases and set back afterwards; the loop uses
    // only EXPECT, so the restore is always reached.
    const fs::path before = fs::current_path(error);
    ASSERT_FALSE(error);
    fs::current_path(current, error);
    ASSERT_FALSE(error);

    const struct {
        const char* label;
        bool (*recycle)(std::string_view);
        std::string path;
    } cases[] = {
        {"empty path, file call", ApiFileRecycle, ""},
        {"empty path, folder call", ApiFolderRecycle, ""},
        {"root, file call", ApiFileRecycle, "/"},
        {"root, folder call", ApiFolderRecycle, "/"},
        {"root written twice", ApiFolderRecycle, "//"},
        {"missing file", ApiFileRecycle, work_ + "/missing.txt"},
        {"missing folder", ApiFolderRecycle, work_ + "/missing/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each call must report failure, and the folder an empty path could mean must keep its
        // file.
        EXPECT_FALSE(c.recycle(c.path));
        EXPECT_EQ(ReadBytes(current + "/kept.txt"), kContent);
    }
    fs::current_path(before, error);
    EXPECT_TRUE(RecordsUnder(work_).empty());
    // Looks for an entry whose original path is the root itself.
    EXPECT_TRUE(RecordsUnder("/").empty());
}

// A tmpfs such as /dev/shm is a system mount GIO keeps no trash for: the item must stay,
// never be deleted in place of a move.
TEST_F(TrashTest, ItemOnTmpfsStaysWhereItIs) {
    const std::string shm = "/dev/shm";
    // Skipped when /dev/shm cannot be stat'ed or lies on the same device as work_, where it would
    // not show a separate mount.
    if (!DeviceOf(shm) || DeviceOf(shm) == DeviceOf(work_)) {
        GTEST_SKIP() << shm << " is missing or not a file system of its own here";
    }
    std::string pattern = shm + "/tessivar-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The destructor removes the tmpfs folder even when an assertion returns early, since TearDown
    // cleans only work_.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{pattern};
    const std::string file = pattern + "/note.txt";
    const std::string folder = pattern + "/folder";
    WriteBytes(file, kContent);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "/inside.txt", kContent);
    // The per-user trash folder name at the top of a mount is .Trash- followed by the user's id.
    const std::string shmTrash = shm + "/.Trash-" + std::to_string(::geteuid());
    // Noted beforehand, so a trash folder that already existed is not taken as made by these
    // calls.
    const bool hadShmTrash = PathExists(shmTrash);

    EXPECT_FALSE(ApiFileRecycle(file));
    EXPECT_FALSE(ApiFolderRecycle(folder + "/"));

    EXPECT_EQ(ReadBytes(file), kContent);
    EXPECT_EQ(ReadBytes(folder + "/inside.txt"), kContent);
    EXPECT_TRUE(RecordsUnder(pattern).empty());
    if (!hadShmTrash) {
        EXPECT_FALSE(PathExists(shmTrash));
    }
}

}  // namespace
}  // namespace tessivar

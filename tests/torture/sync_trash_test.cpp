// A sync with the trash option moves what it removes into $XDG_DATA_HOME/Trash, with a
// record that brings each item back byte for byte, names that are not UTF-8 included.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>

#include "support/trash_records.h"
#include "support/tree.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using testing::PercentDecode;
using testing::ReadTree;
using testing::Tree;
using testing::WriteTree;

// Ten and a half hours east of UTC: a deletion date written in UTC is far off, not a little.
constexpr const char* kTimeZone = "TZ=<+1030>-10:30";
// Matches the TZ string above, where POSIX writes zones east of UTC with a minus sign: 10·3600 +
// 30·60 = 37800 seconds. Subtracting it from a local clock reading taken as UTC gives the real
// moment.
constexpr std::time_t kZoneOffset = 10 * 3600 + 30 * 60;

// One parsed .trashinfo file. A field stays empty when its line is absent, and HasHeader stays
// false when the first line is not exactly the section header.
struct TrashRecord {
    std::string InfoFile;
    std::string Item;          // the item in files/
    std::string RawPath;       // Path= as written
    std::string OriginalPath;  // Path=, decoded
    std::string DeletionDate;
    bool HasHeader = false;
};

// Reads every record in trash/info. A missing or unreadable info folder sets the error code and
// yields no entries, so the result is then empty. The order follows the directory listing.
std::vector<TrashRecord> ReadTrash(const std::string& trash) {
    static constexpr std::string_view kSuffix = ".trashinfo";
    std::vector<TrashRecord> records;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(trash + "/info", error)) {
        const std::string name = entry.path().filename().string();
        // Keeps only names that end in the suffix and have something before it, so a file named
        // just ".trashinfo" is skipped.
        if (name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
            continue;
        }
        TrashRecord record;
        record.InfoFile = entry.path().string();
        // The item shares the record's name minus the suffix, for example info/gone.txt.trashinfo
        // → files/gone.txt.
        record.Item = trash + "/files/" + name.substr(0, name.size() - kSuffix.size());
        std::ifstream in(record.InfoFile, std::ios::binary);
        std::string line;
        // The header must be the very first line, byte for byte; a trailing carriage return would
        // fail it.
        record.HasHeader = std::getline(in, line) && line == "[Trash Info]";
        while (std::getline(in, line)) {
            // rfind at position 0 is a prefix test. A repeated Path= line overwrites the earlier
            // one. A path that fails to decode leaves OriginalPath empty, so the scratch-prefix
            // filters below drop that record.
            if (line.rfind("Path=", 0) == 0) {
                record.RawPath = line.substr(5);
                record.OriginalPath = PercentDecode(record.RawPath).value_or("");
            } else if (line.rfind("DeletionDate=", 0) == 0) {
                // 13 is the length of "DeletionDate=".
                record.DeletionDate = line.substr(13);
            }
        }
        records.push_back(record);
    }
    return records;
}

class SyncTrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(dataHome != nullptr && *dataHome != '\0')
            << "XDG_DATA_HOME is not set: this test moves files into the trash, so run it "
               "through ctest, which points XDG_DATA_HOME at a folder of the build tree";
        const char* home = std::getenv("HOME");
        ASSERT_TRUE(home != nullptr && *home != '\0');
        std::error_code ignored;
        // Refuses to run against the user's real data folder. With the error-code overload a path
        // that does not exist compares as not equivalent, so a fresh data folder passes.
        ASSERT_FALSE(fs::equivalent(dataHome, std::string(home) + "/.local/share", ignored))
            << "XDG_DATA_HOME is the real data folder " << dataHome;
        trash_ = std::string(dataHome) + "/Trash";
        scratch_ = std::make_unique<ScratchFolder>(dataHome);
        ASSERT_FALSE(scratch_->Path().empty());
        // GIO takes the trash of XDG_DATA_HOME only for items on the file system of the home
        // folder.
        struct stat homeStat {};
        struct stat scratchStat {};
        // Any failed stat also skips, since the trash location cannot then be judged.
        if (::stat(home, &homeStat) != 0 || ::stat(scratch_->Path().c_str(), &scratchStat) != 0 ||
            homeStat.st_dev != scratchStat.st_dev) {
            GTEST_SKIP() << "the home folder " << home << " is on another file system than "
                         << scratch_->Path() << ", so the trash of XDG_DATA_HOME is not used";
        }
    }

    // scratch_ is set before the skip check, so cleanup also runs for a skipped test.
    void TearDown() override {
        if (!scratch_) {
            return;
        }
        for (const TrashRecord& record : ReadTrash(trash_)) {
            // The trailing slash keeps a sibling folder whose name merely starts with the scratch
            // path from matching.
            if (record.OriginalPath.rfind(scratch_->Path() + "/", 0) == 0) {
                RemoveTree(record.Item);
                fs::remove(record.InfoFile);
            }
        }
    }

    std::string trash_;
    std::unique_ptr<ScratchFolder> scratch_;
};

TEST_F(SyncTrashTest, RemovedItemsGoToTheTrashWithRecordsThatBringThemBack) {
    const std::string app = InstallCli(scratch_->Path() + "/app");
    const std::string source = scratch_->Path() + "/src/";
    const std::string destination = scratch_->Path() + "/out/";
    const std::string backup = destination + "src";
    WriteJobFile(app, {SyncJob("mirror", source, destination, 3, true)});

    const Tree kept = {
        {"keep.txt", "still in the source"},
        {"docs/", ""},
        {"docs/report.txt", "report"},
    };
    // The explicit length 9 keeps the embedded NUL: five letters, then \0, \xFF, \r and \n.
    const Tree removed = {
        {"gone.txt", std::string("bytes\0\xFF\r\n", 9)},
        {"old\xFF\xFE.bin", "a name that is not UTF-8"},
        {"retired/a.txt", "retired file"},
        {"retired/deep/b\xFF.txt", "deeper and not UTF-8"},
        {"retired/empty/", ""},
        {"stale-link", "->gone.txt"},
        {"docs/draft.txt", "removed from a folder that stays"},
    };
    Tree everything = kept;
    everything.insert(removed.begin(), removed.end());
    WriteTree(source, everything);
    const CliResult first = RunCli(app, {"run", "mirror"});
    ASSERT_EQ(first.ExitCode, 0) << first.Description << "\n" << first.Stdout << first.Stderr;
    const Tree before = ReadTree(backup);
    ASSERT_EQ(before, ReadTree(source));

    // Removing "retired" takes its whole subtree, the empty folder included.
    for (const char* path :
         {"gone.txt", "old\xFF\xFE.bin", "retired", "stale-link", "docs/draft.txt"}) {
        RemoveTree(source + path);
    }
    ASSERT_EQ(ReadTree(source), kept);
    // start and end bracket the sync, so every deletion date must fall between them, give or take
    // 60 seconds.
    const std::time_t start = std::time(nullptr);
    CliOptions options;
    // The time zone is set only in the child's environment, so the test's own clock calls are
    // unaffected.
    options.Environment = {kTimeZone};
    const CliResult sync = RunCli(app, {"run", "mirror"}, options);
    const std::time_t end = std::time(nullptr);
    ASSERT_TRUE(sync.Ended);
    EXPECT_EQ(sync.ExitCode, 0) << sync.Description << "\n" << sync.Stdout << sync.Stderr;
    EXPECT_TRUE(TreeDifferences(source, backup).empty())
        << ::testing::PrintToString(TreeDifferences(source, backup));
    const DiffResult diff = DiffTrees(source, backup);
    EXPECT_EQ(diff.Status, 0) << diff.Output;

    std::vector<TrashRecord> records;
    for (TrashRecord& record : ReadTrash(trash_)) {
        if (record.OriginalPath.rfind(scratch_->Path() + "/", 0) == 0) {
            records.push_back(std::move(record));
        }
    }
    ASSERT_FALSE(records.empty()) << "nothing went to the trash " << trash_;
    const auto folderRecord =
        std::find_if(records.begin(), records.end(),
                     [&](const TrashRecord& r) { return r.OriginalPath == backup + "/retired"; });
    EXPECT_TRUE(folderRecord != records.end() && fs::is_directory(folderRecord->Item))
        << "the removed folder is not in the trash";
    // A removed folder is one record however much it held, so the summary's files plus folders
    // must equal the record count. A missing label gives −1 and breaks the equality.
    EXPECT_EQ(static_cast<std::int64_t>(records.size()),
              SummaryCount(sync.Stdout, kRecycledFilesLabel).value_or(-1) +
                  SummaryCount(sync.Stdout, kRecycledFoldersLabel).value_or(-1))
        << sync.Stdout;

    const std::regex stamp(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})");
    for (const TrashRecord& record : records) {
        SCOPED_TRACE(Printable(record.OriginalPath));
        EXPECT_TRUE(record.HasHeader) << record.InfoFile;
        // The record names the item by its whole original path, every byte beyond printable
        // ASCII escaped.
        EXPECT_TRUE(std::all_of(record.RawPath.begin(), record.RawPath.end(), [](char c) {
            return c > 0x20 && c < 0x7F;
        })) << Printable(record.RawPath);
        // Every kept record must lie below the backup folder; a failure ends the test here rather
        // than reading a bad substring.
        ASSERT_EQ(record.OriginalPath.rfind(backup + "/", 0), 0u);
        const std::string relative = record.OriginalPath.substr(backup.size() + 1);
        // Folders appear in the tree with a trailing slash, so "retired" is looked up as
        // "retired/".
        EXPECT_TRUE(before.count(relative) == 1 || before.count(relative + "/") == 1)
            << "the trash holds " << Printable(relative) << ", which the backup never had";
        EXPECT_TRUE(kept.count(relative) == 0) << "an item the source still has was removed";
        // A local time: in this zone a time in UTC would be hours away.
        ASSERT_TRUE(std::regex_match(record.DeletionDate, stamp)) << record.DeletionDate;
        std::tm parts{};
        ASSERT_NE(::strptime(record.DeletionDate.c_str(), "%Y-%m-%dT%H:%M:%S", &parts), nullptr);
        // For example, a record reading 12:00:00 is taken as 12:00 UTC by timegm; subtracting
        // 10:30 gives 01:30 UTC, the real moment. A date written in UTC would land 10½ hours
        // outside the window.
        const std::time_t moment = ::timegm(&parts) - kZoneOffset;
        EXPECT_GE(moment, start - 60) << record.DeletionDate;
        EXPECT_LE(moment, end + 60) << record.DeletionDate;
    }
    const std::string notUtf8 = backup + "/old\xFF\xFE.bin";
    const auto notUtf8Record =
        std::find_if(records.begin(), records.end(),
                     [&](const TrashRecord& r) { return r.OriginalPath == notUtf8; });
    ASSERT_TRUE(notUtf8Record != records.end()) << "no record for the name that is not UTF-8";
    // The non-UTF-8 item must hold its bytes unchanged.
    EXPECT_EQ(ReadFileBytes(notUtf8Record->Item), "a name that is not UTF-8");

    // Moving every item back where its record says, folders before what they hold, gives
    // the backup as it was before the sync.
    std::sort(records.begin(), records.end(), [](const TrashRecord& a, const TrashRecord& b) {
        // A parent's path is strictly shorter than any path below it, so each folder is moved back
        // before anything that needs it to exist.
        return a.OriginalPath.size() < b.OriginalPath.size();
    });
    for (const TrashRecord& record : records) {
        ASSERT_EQ(::rename(record.Item.c_str(), record.OriginalPath.c_str()), 0)
            << "cannot move " << Printable(record.Item) << " back";
        // Removing the info file each time leaves no record that TearDown would try to clean
        // again.
        ASSERT_EQ(::unlink(record.InfoFile.c_str()), 0);
    }
    // Equality with the tree read before the sync shows that nothing was lost or altered on the
    // way through the trash.
    EXPECT_EQ(ReadTree(backup), before);
}

}  // namespace
}  // namespace tessivar::torture

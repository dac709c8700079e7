// A job's backups and the versions of one item across them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/item_versions.h"
#include "engine/job_backups.h"
#include "support/manual_clock.h"
#include "support/temp_folder.h"
#include "support/tree.h"

namespace tessivar {
namespace {

using testing::SetModified;
using testing::TempFolder;
using testing::Tree;
using testing::WriteTree;

// Builds a local DateTime in the tests' one year, with seconds at zero; the dereference takes for
// granted that every date a test passes is a real one.
DateTime At(int month, int day, int hour, int minute = 0) {
    return *DateTime::FromCivil(2026, month, day, hour, minute, 0);
}

// Fixture for listing a job's backups: a job whose destination template is dated to the minute,
// under a temporary folder, and a clock that stands after every backup the tests make.
class JobBackupsTest : public ::testing::Test {
protected:
    JobBackupsTest() {
        job.Name = "docs";
        job.Source.Path = root + "src/";
        // With this template each backup is a folder named by the filled-in fields, and the job's
        // data sits in a "src" folder inside it, the source folder's own name.
        job.Destination.Path = root + "out/<yyyy>-<mm>-<dd>-<hh>-<nn>/";
    }

    // A backup made at that moment, holding the tree; each file modified at the second
    // its entry gives (files of the same second and size are the same version).
    void Backup(const std::string& name, const Tree& tree,
                const std::map<std::string, time_t>& times) {
        // The same layout that ListJobBackups looks for: the dated folder, then the source's
        // folder name inside it.
        const std::string folder = root + "out/" + name + "/src";
        WriteTree(folder, tree);
        // Only the listed paths get a set time; any other file keeps the time it was written at.
        for (const auto& [path, seconds] : times) {
            SetModified(folder + "/" + path, seconds);
        }
    }

    TempFolder temp;
    std::string root = temp.Path() + "/";
    ManualClock clock{At(12, 20, 12)};
    JobRecord job;
};

// The three dated folders are written out of order and must come back sorted by start, newest
// first. Started is read from the folder's name, not from when the folder was made.
TEST_F(JobBackupsTest, ADatedJobsBackupsAreItsDatedFoldersNewestFirst) {
    Backup("2026-12-02-09-30", {{"a", "a"}}, {});
    Backup("2026-12-14-09-30", {{"a", "a"}}, {});
    Backup("2026-12-09-18-05", {{"a", "a"}}, {});
    // A dated folder that does not hold the source's folder is not a backup of this job, and a
    // folder whose name does not fit the template is not one either.
    std::filesystem::create_directories(root + "out/2026-12-15-09-30/other");  // not this source
    std::filesystem::create_directories(root + "out/notes/src");
    const std::vector<JobBackup> backups = ListJobBackups(job, clock);
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_EQ(backups[0].Folder, root + "out/2026-12-14-09-30/src");
    EXPECT_EQ(backups[0].Name, "2026-12-14-09-30");
    EXPECT_EQ(backups[0].Started, At(12, 14, 9, 30));
    EXPECT_EQ(backups[1].Started, At(12, 9, 18, 5));
    EXPECT_EQ(backups[2].Name, "2026-12-02-09-30");
}

// Over two levels the name is both; a template without minutes starts the backup on the
// hour; without a year only the folder's own time can tell when it was made.
TEST_F(JobBackupsTest, TheNameAndStartOfABackupComeFromTheFieldsItHas) {
    struct Case {
        const char* Template;
        const char* Folder;
        const char* Name;
        DateTime Started;
    };
    // Only used when the template has no year to read, as in the last two cases.
    const time_t modified = 1781100000;  // the folder's own time
    // Two levels give a name with a slash in it. The day-of-year field 032 is day 32, which is 31
    // days of January plus one, so February 1st. A template with no year falls back to the
    // folder's modified time.
    const Case cases[] = {
        {"out/<yyyy>/<mm>-<dd>/", "out/2026/12-14", "2026/12-14", At(12, 14, 0)},
        {"out/<yyyy>-<mm>-<dd> <hh>h/", "out/2026-12-14 09h", "2026-12-14 09h", At(12, 14, 9)},
        {"out/<yyyy>-<ddoy>/", "out/2026-032", "2026-032", At(2, 1, 0)},
        {"out/day-<dd>/", "out/day-14", "day-14", LocalTimeFromUnix(modified)},
        {"out/plain/", "out/plain", "plain", LocalTimeFromUnix(modified)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Template);
        // Cleared for each case, so that exactly one backup can be found.
        std::filesystem::remove_all(root + "out");
        job.Destination.Path = root + c.Template;
        const std::string folder = root + c.Folder + "/src";
        std::filesystem::create_directories(folder);
        // The time is set on the folder itself, because that is what a template without a year
        // falls back to.
        SetModified(folder, modified);
        const std::vector<JobBackup> backups = ListJobBackups(job, clock);
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(backups[0].Folder, folder);
        EXPECT_EQ(backups[0].Name, c.Name);
        EXPECT_EQ(backups[0].Started, c.Started);
    }
}

// By name, only the whole name matches: a prefix does not, and neither does a folder path relative
// to the destination. A full folder path matches, even with a trailing slash.
TEST_F(JobBackupsTest, ABackupIsChosenByNameFolderOrMoment) {
    Backup("2026-12-02-09-30", {}, {});
    Backup("2026-12-09-18-05", {}, {});
    Backup("2026-12-14-09-30", {}, {});
    const std::vector<JobBackup> backups = ListJobBackups(job, clock);
    struct Case {
        const char* Wanted;
        const char* Found;  // nullptr: none
    };
    const Case byName[] = {
        {"2026-12-09-18-05", "2026-12-09-18-05"},
        {"2026-12-09-18-0", nullptr},
        {"out/2026-12-09-18-05/src", nullptr},  // a folder is named by its whole path
    };
    for (const Case& c : byName) {
        SCOPED_TRACE(c.Wanted);
        const std::optional<JobBackup> found = FindBackupByName(backups, c.Wanted);
        EXPECT_EQ(found ? found->Name : std::string("none"), c.Found ? c.Found : "none");
    }
    EXPECT_EQ(FindBackupByName(backups, root + "out/2026-12-02-09-30/src/")->Name,
              "2026-12-02-09-30");

    struct MomentCase {
        DateTime Moment;
        const char* Found;
    };
    // The newest backup that started at or before the moment. A moment between the second and
    // third backups picks the second, a moment after the last picks the last, and one before the
    // first finds none.
    const MomentCase byMoment[] = {
        {At(12, 9, 18, 5), "2026-12-09-18-05"},  // at it
        {At(12, 13, 23, 59), "2026-12-09-18-05"},
        {At(12, 31, 0), "2026-12-14-09-30"},
        {At(12, 2, 9, 29), nullptr},  // before the first backup
    };
    for (const MomentCase& c : byMoment) {
        SCOPED_TRACE(c.Found ? c.Found : "none");
        const std::optional<JobBackup> found = NewestBackupAtOrBefore(backups, c.Moment);
        EXPECT_EQ(found ? found->Name : std::string("none"), c.Found ? c.Found : "none");
    }
}

// A path inside the source becomes an item relative to it: "." and ".." parts and doubled slashes
// are folded, and a relative path is taken from the source. Anything outside the source, a sibling
// whose name starts the same, or the source itself, gives no item.
TEST(ItemPathTest, APathIsTakenRelativeToTheSource) {
    JobRecord job;
    job.Source.Path = "/home/ann/Docs/";
    struct Case {
        const char* Path;
        const char* Item;  // nullptr: not an item of the job
    };
    const Case cases[] = {
        {"/home/ann/Docs/report.txt", "report.txt"},
        {"/home/ann/Docs/a/b/", "a/b"},
        {"a/./b/../c.txt", "a/c.txt"},
        {"/home/ann/Docs//a//x", "a/x"},
        {"/home/ann/Docs2/x", nullptr},  // beside the source, not in it
        {"/home/ann/other.txt", nullptr},
        {"../Docs/x", nullptr},
        {"a/../../x", nullptr},
        {"/home/ann/Docs/", nullptr},  // the source itself
        {".", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::optional<std::string> item = ItemPathInSource(job, c.Path);
        EXPECT_EQ(item.value_or("none"), c.Item ? c.Item : "none");
    }
    // With the root as the source, every absolute path below it is an item.
    job.Source.Path = "/";
    EXPECT_EQ(ItemPathInSource(job, "/etc/fstab").value_or("none"), "etc/fstab");
}

// Five backups: report.txt changed twice, gone.txt deleted after the second backup,
// old.txt renamed to new.txt before the fourth, and back.txt missing from one backup.
TEST_F(JobBackupsTest, VersionsAreTheDistinctRunsOfAnItemNewestFirst) {
    // Two modification seconds. A version is a run of backups in which the item keeps the same
    // time and size.
    const time_t v1 = 1780000000, v2 = 1780100000;
    Backup("2026-12-01-09-00",
           {{"report.txt", "one"}, {"gone.txt", "g"}, {"old.txt", "o"}, {"back.txt", "b"}},
           {{"report.txt", v1}, {"gone.txt", v1}, {"old.txt", v1}, {"back.txt", v1}});
    Backup("2026-12-02-09-00", {{"report.txt", "one"}, {"gone.txt", "g"}, {"old.txt", "o"}},
           {{"report.txt", v1}, {"gone.txt", v1}, {"old.txt", v1}});
    Backup("2026-12-03-09-00", {{"report.txt", "two"}, {"old.txt", "o"}, {"back.txt", "b"}},
           {{"report.txt", v2}, {"old.txt", v1}, {"back.txt", v1}});
    Backup("2026-12-04-09-00", {{"report.txt", "two"}, {"new.txt", "o"}, {"back.txt", "b"}},
           {{"report.txt", v2}, {"new.txt", v1}, {"back.txt", v1}});
    // The same time, another size: changed all the same.
    Backup("2026-12-05-09-00", {{"report.txt", "three"}, {"new.txt", "o"}, {"back.txt", "b"}},
           {{"report.txt", v2}, {"new.txt", v1}, {"back.txt", v1}});
    const std::vector<JobBackup> backups = ListJobBackups(job, clock);
    ASSERT_EQ(backups.size(), 5u);

    // Each version as "first..until size".
    const auto describe = [&](const std::string& item) {
        std::vector<std::string> lines;
        for (const ItemVersion& v : ItemVersions(backups, item)) {
            lines.push_back(v.First.Name.substr(8, 2) + ".." + v.Until.Name.substr(8, 2) + " " +
                            std::to_string(v.Size) + (v.Folder ? "/" : ""));
        }
        return lines;
    };
    using Lines = std::vector<std::string>;
    // report.txt holds "one" (3 bytes, v1) in backups 01 and 02, and "two" (3 bytes, v2) in 03 and
    // 04. In 05 it holds "three" (5 bytes) with the same time v2, yet that still starts a new
    // version because the size differs.
    EXPECT_EQ(describe("report.txt"), (Lines{"05..05 5", "03..04 3", "01..02 3"}));
    EXPECT_EQ(describe("gone.txt"), (Lines{"01..02 1"}));
    // No rename is tracked: old.txt's run ends at 03 and new.txt's starts at 04, even though the
    // content and time are the same.
    EXPECT_EQ(describe("old.txt"), (Lines{"01..03 1"}));
    EXPECT_EQ(describe("new.txt"), (Lines{"04..05 1"}));
    // back.txt is missing from backup 02, which splits it into two runs even though the content
    // and time never changed.
    EXPECT_EQ(describe("back.txt"), (Lines{"03..05 1", "01..01 1"}));
    EXPECT_EQ(describe("never.txt"), Lines{});

    const std::vector<ItemVersion> report = ItemVersions(backups, "report.txt");
    // Modified is the file's own time; First and Until are the backups at either end of the run,
    // here 03 and 04.
    EXPECT_EQ(report[1].Modified, LocalTimeFromUnix(v2));
    EXPECT_EQ(report[1].First.Started, At(12, 3, 9));
    EXPECT_EQ(report[1].Until.Folder, root + "out/2026-12-04-09-00/src");
}

}  // namespace
}  // namespace tessivar

// Reading a job's backups for the browser: one folder at a time, and a search by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backup_browse.h"
#include "support/temp_folder.h"
#include "support/tree.h"

namespace tessivar {
namespace {

using testing::SetModified;
using testing::TempFolder;
using testing::WriteTree;

class BackupBrowseTest : public ::testing::Test {
protected:
    BackupBrowseTest() {
        job.Source.Path = root + "src/";
        for (const char* name : {"2026-12-02", "2026-12-01"}) {
            backups.push_back(JobBackup{root + "out/" + name + "/src", name, DateTime()});
        }
    }

    TempFolder temp;
    std::string root = temp.Path() + "/";
    JobRecord job;
    std::vector<JobBackup> backups;
};

TEST_F(BackupBrowseTest, AFolderListsFoldersFirstAndSaysWhatTheSourceLacks) {
    WriteTree(backups[0].Folder, {{"b.txt", "bbb"},
                                  {"a.txt", "a"},
                                  {"zdir/inner.txt", "i"},
                                  {"gone/x", "x"},
                                  {"sub/kept.txt", "k"},
                                  {"sub/deleted.txt", "d"}});
    SetModified(backups[0].Folder + "/b.txt", 1780000000);
    WriteTree(job.Source.Path, {{"b.txt", "changed"}, {"zdir/", ""}, {"sub/kept.txt", "k"}});

    struct Row {
        std::string Name;
        bool Folder;
        std::int64_t Size;
        bool InSource;
        bool operator==(const Row&) const = default;
    };
    const auto rows = [&](const std::string& folder) {
        const BackupFolderListing listing = ListBackupFolder(job, backups[0], folder);
        EXPECT_EQ(listing.Error, 0);
        std::vector<Row> out;
        for (const BackupEntry& e : listing.Entries) {
            out.push_back({e.Name, e.Folder, e.Size, e.InSource});
        }
        return out;
    };
    EXPECT_EQ(rows(""), (std::vector<Row>{{"gone", true, 0, false},
                                          {"sub", true, 0, true},
                                          {"zdir", true, 0, true},
                                          {"a.txt", false, 1, false},
                                          {"b.txt", false, 3, true}}));
    EXPECT_EQ(rows("sub"),
              (std::vector<Row>{{"deleted.txt", false, 1, false}, {"kept.txt", false, 1, true}}));
    // Below a folder the source lacks, nothing is in the source.
    EXPECT_EQ(rows("gone"), (std::vector<Row>{{"x", false, 1, false}}));
    EXPECT_EQ(ListBackupFolder(job, backups[0], "").Entries[4].Modified,
              LocalTimeFromUnix(1780000000));
    EXPECT_NE(ListBackupFolder(job, backups[0], "nothing-here").Error, 0);
}

TEST_F(BackupBrowseTest, SearchFindsANameInEveryBackupUpToALimit) {
    WriteTree(backups[0].Folder, {{"Reports/2026 Report.TXT", "r"}, {"other.txt", "o"}});
    WriteTree(backups[1].Folder, {{"old/report-draft.txt", "d"}});
    const StopFlag stop{false};
    std::vector<std::string> found;
    for (const FoundItem& item : FindInBackups(backups, "report", 10, stop)) {
        found.push_back(backups[item.Backup].Name + ":" + item.Item + (item.Folder ? "/" : ""));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<std::string>{"2026-12-01:old/report-draft.txt", "2026-12-02:Reports/",
                                        "2026-12-02:Reports/2026 Report.TXT"}));
    EXPECT_EQ(FindInBackups(backups, "report", 2, stop).size(), 2u);
    EXPECT_TRUE(FindInBackups({backups[1]}, "other", 10, stop).empty());
    const StopFlag stopped{true};
    EXPECT_TRUE(FindInBackups(backups, "report", 10, stopped).empty());
}

}  // namespace
}  // namespace tessivar

// The rules of the backup browser, driven without widgets.
#include <gtest/gtest.h>

#include "app/backups/browse_rules.h"
#include "platform/date_text.h"
#include "support/temp_folder.h"
#include "support/tree.h"

namespace tessivar::app {
namespace {

using testing::SetModified;
using testing::TempFolder;
using testing::WriteTree;

// Dereferences FromCivil's result, assuming the time is valid; the tests use only the day to tell
// the backups apart.
DateTime Day(int day) {
    return *DateTime::FromCivil(2026, 12, day, 9, 30, 0);
}

class BrowseRulesTest : public ::testing::Test {
protected:
    // Two backups, the newer first: the newer holds kept.txt, deleted.txt and sub/x, the older an
    // older kept.txt and deleted.txt, and the source holds kept.txt and sub/x, so only deleted.txt
    // is missing from the source.
    BrowseRulesTest() {
        job.Name = "docs";
        job.Source.Path = root + "src/";
        for (const int day : {3, 2}) {
            const std::string name = "2026-12-0" + std::to_string(day);
            backups.push_back(JobBackup{root + "out/" + name + "/src", name, Day(day)});
        }
        WriteTree(backups[0].Folder, {{"kept.txt", "k"}, {"deleted.txt", "d"}, {"sub/x", "x"}});
        WriteTree(backups[1].Folder, {{"kept.txt", "old"}, {"deleted.txt", "d"}});
        WriteTree(job.Source.Path, {{"kept.txt", "current"}, {"sub/x", "x"}});
    }

    // The folder as the dialog lists it: off the window's thread in the program.
    void ListNow(BrowseRules& rules, const std::string& folder) {
        // Does synchronously what the program does off the window's thread, tagging the listing
        // with the selected backup so that Listed can match it to the tree shown.
        rules.Listed(*rules.SelectedBackup(), folder,
                     ListBackupFolder(job, backups[*rules.SelectedBackup()], folder));
    }

    // Keeps the order of the rows, so the tests can check the order as well as the names.
    static std::vector<std::string> Names(const std::vector<BackupEntry>& rows) {
        std::vector<std::string> names;
        for (const BackupEntry& row : rows) {
            names.push_back(row.Name);
        }
        return names;
    }

    TempFolder temp;
    std::string root = temp.Path() + "/";
    JobRecord job;
    std::vector<JobBackup> backups;
};

TEST_F(BrowseRulesTest, TheNewestBackupIsShownFirstAndEachFolderIsListedOnce) {
    BrowseRules rules(job, backups);
    ASSERT_EQ(rules.BackupRows().size(), 2u);
    EXPECT_EQ(rules.BackupRows()[0].Name, "2026-12-03");
    EXPECT_EQ(rules.BackupRows()[0].Started, GeneralDateText(Day(3)));
    EXPECT_EQ(rules.SelectedBackup(), 0u);
    EXPECT_TRUE(rules.EmptyText().empty());

    // Open is true only when a listing has to be started; a second call while that listing is
    // pending returns false.
    EXPECT_TRUE(rules.Open(""));
    EXPECT_FALSE(rules.Open("")) << "already being listed";
    EXPECT_TRUE(rules.Listing(""));
    EXPECT_TRUE(rules.Rows("").empty());
    ListNow(rules, "");
    EXPECT_FALSE(rules.Listing(""));
    // The expected order puts the folder sub ahead of the two files.
    EXPECT_EQ(Names(rules.Rows("")), (std::vector<std::string>{"sub", "deleted.txt", "kept.txt"}));
    EXPECT_FALSE(rules.Open("")) << "listed already";

    // A listing that arrives after another backup was chosen belongs to no tree shown.
    EXPECT_TRUE(rules.Open("sub"));
    // Choosing another backup drops the tree built for backup 0, including its pending listing of
    // sub.
    rules.SelectBackup(1);
    EXPECT_TRUE(rules.Rows("").empty()) << "the other backup's tree starts again";
    EXPECT_TRUE(rules.Open(""));
    EXPECT_TRUE(rules.Open("sub"));
    // The listing is tagged with backup 0 while backup 1 is selected, so it is dropped and sub
    // keeps waiting.
    rules.Listed(0, "sub", ListBackupFolder(job, backups[0], "sub"));
    EXPECT_TRUE(rules.Rows("sub").empty());
    EXPECT_TRUE(rules.Listing("sub")) << "still waiting for this backup's listing";

    // With no backups there is a text to show in place of the list, and no folder can be opened.
    EXPECT_EQ(BrowseRules(job, {}).EmptyText(), kNoBackupText);
    EXPECT_FALSE(BrowseRules(job, {}).Open(""));
}

// kept.txt is hidden because the source still has it, and deleted.txt stays because the source
// lacks it.
TEST_F(BrowseRulesTest, OnlyMissingLeavesOutTheFilesTheSourceStillHolds) {
    BrowseRules rules(job, backups);
    rules.Open("");
    ListNow(rules, "");
    rules.SetOnlyMissing(true);
    // sub/ stays: deleted files may lie below it.
    EXPECT_EQ(Names(rules.Rows("")), (std::vector<std::string>{"sub", "deleted.txt"}));
    rules.SetOnlyMissing(false);
    EXPECT_EQ(Names(rules.Rows("")).size(), 3u);
}

TEST_F(BrowseRulesTest, SearchCoversTheSelectedBackupOrAll) {
    BrowseRules rules(job, backups);
    // A query of blanks only is refused, and StartSearch then returns no backups to search.
    EXPECT_FALSE(BrowseRules::SearchAllowed("  "));
    EXPECT_TRUE(rules.StartSearch(" ", true).empty());
    rules.SelectBackup(1);
    // Without the all flag, only the selected backup is returned.
    const std::vector<JobBackup> one = rules.StartSearch("kept", false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Name, "2026-12-02");
    const StopFlag stop{false};
    // The stop flag stays false, so the search runs to the end, capped at kMostFound; Found maps
    // each hit back to the backup's index in the full list.
    rules.Found(FindInBackups(one, "kept", kMostFound, stop));
    ASSERT_EQ(rules.FoundRows().size(), 1u);
    EXPECT_EQ(rules.FoundRows()[0].Backup, 1u) << "its place in the whole list";
    EXPECT_EQ(rules.FoundRows()[0].BackupName, "2026-12-02");

    const std::vector<JobBackup> all = rules.StartSearch("kept", true);
    EXPECT_EQ(all.size(), 2u);
    rules.Found(FindInBackups(all, "kept", kMostFound, stop));
    EXPECT_EQ(rules.FoundRows().size(), 2u);
}

TEST_F(BrowseRulesTest, TheSelectedItemsVersionsRestoresAndQuestion) {
    BrowseRules rules(job, backups);
    // With no item selected, no action is enabled and no restore request is made.
    EXPECT_FALSE(rules.ItemActionsEnabled());
    EXPECT_FALSE(rules.RestoreRequest(ItemTarget::InPlace));
    // The modification time of the older backup's copy, which the question must show later.
    SetModified(backups[1].Folder + "/kept.txt", 1780000000);
    rules.SelectItem(1, "kept.txt", false);
    ASSERT_TRUE(rules.ItemActionsEnabled());
    // kept.txt is in both backups, so it has two versions.
    EXPECT_EQ(rules.Versions().size(), 2u);

    const std::optional<ItemRestoreRequest> beside = rules.RestoreRequest(ItemTarget::Beside);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->Item, "kept.txt");
    EXPECT_EQ(beside->Backup.Name, "2026-12-02");
    EXPECT_EQ(beside->Target, ItemTarget::Beside);
    EXPECT_FALSE(rules.RestoreRequest(ItemTarget::IntoFolder)) << "a folder must be picked";
    EXPECT_EQ(rules.RestoreRequest(ItemTarget::IntoFolder, root + "picked")->Folder,
              root + "picked");

    const DateTime current = Day(14);
    // The question names the source file, the backup's time, the given current time and the copy's
    // modification time; the phrase checked last appears only when a current time is given.
    const std::string question = rules.InPlaceQuestion(current);
    EXPECT_NE(question.find(job.Source.Path + "kept.txt"), std::string::npos) << question;
    EXPECT_NE(question.find(GeneralDateText(Day(2))), std::string::npos) << question;
    EXPECT_NE(question.find(GeneralDateText(current)), std::string::npos) << question;
    EXPECT_NE(question.find(GeneralDateText(LocalTimeFromUnix(1780000000))), std::string::npos)
        << question;
    EXPECT_NE(question.find("資源回收筒"), std::string::npos) << question;
    EXPECT_EQ(rules.InPlaceQuestion(std::nullopt).find("資源回收筒"), std::string::npos);
}

}  // namespace
}  // namespace tessivar::app

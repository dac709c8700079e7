// Jobs whose backup disk is away when they fall due: they wait for it instead of running
// into the refusal, and nobody is asked about their missed run at start-up.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/disk_wait.h"
#include "support/engine_fixture.h"
#include "support/scripted_prompt.h"

namespace tessivar {
namespace {

using testing::EngineTest;
using testing::ScriptedPrompt;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Two sticks listed in fstab, neither plugged in until a test mounts one.
class DiskWaitTest : public EngineTest {
protected:
    void SetUp() override {
        mounts.Mounted = folder.Path() + "/mounts";
        mounts.Fstab = folder.Path() + "/fstab";
        Unplug();
        WriteText(mounts.Fstab, "LABEL=STICK " + stick + " vfat noauto,user 0 0\n" +
                                    "LABEL=OTHER " + other + " vfat noauto,user 0 0\n");
    }
    void Unplug() { WriteText(mounts.Mounted, "/dev/sda1 / ext4 rw 0 0\n"); }
    void Plug(const std::string& point) {
        WriteText(mounts.Mounted, "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + point + " vfat rw 0 0\n");
    }
    DateTime Past() const { return *DateTime::FromCivil(2026, 3, 5, 9, 0, 0); }
    DateTime Future() const { return *DateTime::FromCivil(2026, 3, 5, 11, 0, 0); }

    std::string stick = folder.Path() + "/stick";
    std::string other = folder.Path() + "/other";
};

TEST_F(DiskWaitTest, ADueJobWhoseDiskIsAwayWaitsAndTheOthersRun) {
    struct Case {
        const char* Name;
        std::string Destination;
        bool Due;
    };
    const Case cases[] = {
        {"stick", stick + "/Backup/", true},
        // The date tokens are expanded before the disk is looked for.
        {"dated", stick + "/<yyyy>/", true},
        {"home", destination, true},
        {"not due", stick + "/Backup/", false},
        // Another stick that is plugged in.
        {"other", other + "/Backup/", true},
    };
    for (const Case& c : cases) {
        JobRecord& job = AddJob(c.Name);
        job.Destination.Path = c.Destination;
        job.NextRun = c.Due ? Past() : Future();
    }
    Plug(other);

    const DueJobGroups due = SortDueJobs(table, clock, &mounts);
    EXPECT_EQ(due.ToRun, (std::vector<std::size_t>{2, 4}));
    ASSERT_EQ(due.Waiting.size(), 2u);
    EXPECT_EQ(due.Waiting[0].Entry, 0u);
    EXPECT_EQ(due.Waiting[0].Folder, stick);
    EXPECT_EQ(due.Waiting[1].Entry, 1u);
    EXPECT_EQ(due.Waiting[1].Folder, stick);

    // Plugged in, they are due like any other job.
    Plug(stick);
    EXPECT_EQ(SortDueJobs(table, clock, &mounts).ToRun, (std::vector<std::size_t>{0, 1, 2}));
}

// A "now" answer could not run the job and "later" would move it past the day its disk
// comes: the question is not asked, and the job stays due.
TEST_F(DiskWaitTest, StartUpAsksNoQuestionAboutAJobThatWaitsForItsDisk) {
    AddJob("stick").Destination.Path = stick + "/Backup/";
    AddJob("home");
    for (JobRecord& job : table.Jobs) {
        job.NextRun = Past();
    }
    ASSERT_TRUE(session.SaveJobs().Ok());
    session.SetMountTables(&mounts);

    ScriptedPrompt prompt({testing::kAnswerLater});
    session.Load(prompt);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].Message.find("【home】"), std::string::npos)
        << prompt.asked[0].Message;
    EXPECT_EQ(table.Jobs[0].NextRun, Past());
    EXPECT_GT(table.Jobs[1].NextRun, clock.Now());
    // The file keeps the waiting job's missed run.
    ScriptedPrompt again;
    session.Load(again);
    EXPECT_EQ(table.Jobs[0].NextRun, Past());
    EXPECT_TRUE(again.asked.empty());

    // With the disk there, its missed run is asked about as usual.
    Plug(stick);
    ScriptedPrompt plugged;
    session.Load(plugged);
    ASSERT_EQ(plugged.asked.size(), 1u);
    EXPECT_NE(plugged.asked[0].Message.find("【stick】"), std::string::npos);
}

}  // namespace
}  // namespace tessivar

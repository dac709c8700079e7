// The job editor's versions page, driven through the editor's rules without widgets.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "app/job_editor/job_editor.h"
#include "app/job_editor/versions_page.h"
#include "jobs/job_texts.h"
#include "support/job_editor_fixture.h"

namespace tessivar::app {
namespace {

using Kind = ScriptedMessageService::Kind;
using KeepTexts = std::array<std::string, kKeepFieldCount>;

// The destination already carries date tokens, so Apply does not ask to add them.
constexpr const char* kDatedDestination = "/media/backup/<yyyy>-<mm>-<dd>/";

class VersionsPageTest : public testing::JobEditorFixture {
protected:
    // An incremental job, which may keep versions, open on the editor's job page.
    JobEditor& OpenJob(const std::string& destination) {
        JobRecord job = Job("文件");
        job.Destination.Path = destination;
        job.CompareFlags = kCompareTime;
        return OpenJob(job);
    }
    JobEditor& OpenJob(const JobRecord& job) {
        // This replaces the job file and the editor on every call, so any earlier JobEditor
        // reference is then destroyed.
        WriteJobFile({job});
        editor_ = std::make_unique<JobEditor>(session_, filterSets_, services_);
        editor_->Load(0);
        editor_->EditSelected();
        return *editor_;
    }
    void Type(const KeepTexts& texts) {
        // Fields are typed in index order: last, days, weeks, months, years, free GB. An empty
        // KeepTexts clears all six.
        for (int field = 0; field < kKeepFieldCount; ++field) {
            editor_->SetKeepText(field, texts[static_cast<std::size_t>(field)]);
        }
    }
    const KeepTexts& Shown() const { return editor_->Versions().State().Keep; }
    // This is the table's first row, where Apply stores the job; it is not the job file.
    const JobRecord& Applied() const { return editor_->Table().Jobs[0]; }

    std::unique_ptr<JobEditor> editor_;
};

TEST_F(VersionsPageTest, TurningVersionsOnFillsTheUsualRulesOnlyWhenNoneIsSet) {
    // In field order: keep the last 10, 14 days, 8 weeks and 12 months, no yearly versions, and no
    // free-space rule.
    const KeepTexts usual = {"10", "14", "8", "12", "0", ""};
    const struct {
        const char* what;
        KeepTexts typed;
        KeepTexts shown;
    } cases[] = {
        {"all empty", {}, usual},
        {"blanks only", {" ", "", "", "", "", ""}, usual},
        {"a free-space rule", {"", "", "", "", "", "50"}, {"", "", "", "", "", "50"}},
        // Zero is a rule that is set: no yearly versions.
        {"a zero", {"", "", "", "", "0", ""}, {"", "", "", "", "0", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobEditor& editor = OpenJob(kDatedDestination);
        Type(c.typed);
        // Turning versions on fills the usual rules only when every field is unset. Any single
        // rule that is set, even 0 or free space, blocks it.
        editor.ClickVersions(true);
        EXPECT_TRUE(editor.Versions().State().Versions);
        EXPECT_EQ(Shown(), c.shown);
        // Turning them off again leaves the rules as they are.
        editor.ClickVersions(false);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(editor.State().ApplyEnabled);
    }
}

TEST_F(VersionsPageTest, AJobShowsItsOwnRulesAndKeepsThemWhenVersionsAreTurnedOn) {
    JobRecord job = Job("文件");
    job.Destination.Path = kDatedDestination;
    // Comparing by size also makes the job incremental.
    job.CompareFlags = kCompareSize;
    job.Keep.Weeks = 3;
    job.Keep.FreeGb = 20;
    JobEditor& editor = OpenJob(job);
    EXPECT_FALSE(editor.Versions().State().Versions);
    // The job's own rules are shown even while versions are off. Since they are set, turning
    // versions on keeps them.
    EXPECT_EQ(Shown(), (KeepTexts{"", "", "3", "", "", "20"}));
    editor.ClickVersions(true);
    EXPECT_EQ(Shown(), (KeepTexts{"", "", "3", "", "", "20"}));
}

TEST_F(VersionsPageTest, ThePageIsUsableExactlyWhileAJobIsOpen) {
    JobEditor& editor = OpenJob(kDatedDestination);
    EXPECT_TRUE(editor.Versions().State().ControlsEnabled);
    editor.CloseJob();
    EXPECT_FALSE(editor.Versions().State().ControlsEnabled);
    editor.EditSelected();
    editor.SetText(TypedField::Name, "文件二");
    editor.Apply();
    // A successful Apply returns the editor to the list, so no job is open and the page is
    // disabled.
    EXPECT_FALSE(editor.Versions().State().ControlsEnabled);
}

// Versions need a date in the destination's name; the editor offers one.
TEST_F(VersionsPageTest, TheDateTokenOfferAppendsTheTokensOnYesAndSavesNothingOnNo) {
    const struct {
        const char* what;
        std::string destination;
        bool versions;
        std::string keepLast;  // a keep rule alone needs the tokens too
        bool answer;
        std::string stored;  // empty: nothing applied
    } cases[] = {
        {"yes", "/media/backup/", true, "", true, "/media/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/"},
        {"yes without a separator", " /media/backup ", true, "", true,
         "/media/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/"},
        {"yes, rules alone", "/media/backup/", false, "5", true,
         "/media/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/"},
        {"no", "/media/backup/", true, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This uses the default destination of Job; the case's own destination is typed in
        // afterwards.
        JobEditor& editor = OpenJob(Job("文件").Destination.Path);
        editor.SetText(TypedField::Destination, c.destination);
        editor.SetKeepText(kKeepLast, c.keepLast);
        editor.ClickVersions(c.versions);
        // Apply only changes the table. The job file must come out byte for byte as before.
        const std::string before = JobFileBytes();
        beeps_ = 0;
        // One queued answer covers the one question. It comes with a single beep.
        messages_.QueueAnswer(c.answer);
        editor.Apply();
        ASSERT_EQ(messages_.ShownMessages().size(), 1U);
        EXPECT_EQ(messages_.ShownMessages()[0].kind, Kind::Question);
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{kAppendDateTokensQuestion});
        EXPECT_EQ(beeps_, 1);
        if (c.stored.empty()) {
            // After No, the table row stays as it was loaded and the editor stays on the job.
            EXPECT_EQ(Applied().Destination.Path, "/media/backup/");
            EXPECT_FALSE(Applied().UsesVersionFields());
            EXPECT_EQ(editor.State().Mode, EditorMode::Job);
            EXPECT_FALSE(editor.State().ChangesPending);
        } else {
            EXPECT_EQ(Applied().Destination.Path, c.stored);
            EXPECT_EQ(Applied().Versions, c.versions);
            // With versions on and keep-last empty, the usual 10 is filled in. With versions off,
            // the typed 5 is kept.
            EXPECT_EQ(Applied().Keep.Last, c.versions ? 10 : 5);
            EXPECT_EQ(editor.State().Mode, EditorMode::List);
        }
        EXPECT_EQ(JobFileBytes(), before);
    }
}

TEST_F(VersionsPageTest, AMissingSourceIsAskedAboutOnceWhenTheTokensAreAdded) {
    JobRecord job = Job("文件", "/nowhere/at/all/");
    job.CompareFlags = kCompareTime;
    JobEditor& editor = OpenJob(job);
    editor.ClickVersions(true);
    // Two answers are queued in the order the questions come: first the missing source, then the
    // date tokens.
    messages_.QueueAnswer(true);
    messages_.QueueAnswer(true);
    editor.Apply();
    EXPECT_EQ(TakeMessages(),
              (std::vector<std::string>{kSourceNotFound, kAppendDateTokensQuestion}));
    EXPECT_EQ(Applied().Destination.Path, "/media/backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/");
    EXPECT_TRUE(Applied().Versions);
}

TEST_F(VersionsPageTest, ACountOutsideZeroTo9999IsRefusedWithAMessage) {
    const struct {
        int field;
        const char* typed;
        std::optional<int> stored;  // nullopt: refused
    } cases[] = {
        {kKeepLast, "10000", std::nullopt},
        {kKeepDays, "99999999999", std::nullopt},  // beyond an int
        {kKeepWeeks, "-1", std::nullopt},
        {kKeepMonths, "1x", std::nullopt},
        {kKeepFreeGb, "12000", std::nullopt},
        {kKeepYears, "9999", 9999},
        {kKeepFreeGb, "0", 0},
        {kKeepLast, " 7 ", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        JobEditor& editor = OpenJob(kDatedDestination);
        editor.SetKeepText(c.field, c.typed);
        beeps_ = 0;
        editor.Apply();
        // Keep.All() gives the six optional rules in field order, so the field number indexes it.
        const std::optional<int>* stored = Applied().Keep.All()[static_cast<std::size_t>(c.field)];
        if (c.stored) {
            EXPECT_TRUE(TakeMessages().empty());
            EXPECT_EQ(*stored, c.stored);
            // An accepted rule gives the job a StableId, which its versions are tied to.
            EXPECT_FALSE(Applied().StableId.empty());
        } else {
            EXPECT_EQ(TakeMessages(), std::vector<std::string>{kKeepCountOutOfRange});
            EXPECT_EQ(beeps_, 1);
            // A refused value stores no version fields and leaves the editor on the job.
            EXPECT_FALSE(Applied().UsesVersionFields());
            EXPECT_EQ(editor.State().Mode, EditorMode::Job);
        }
    }
}

TEST_F(VersionsPageTest, TheSettingsReachTheSavedJobAndCanBeTurnedOffAgain) {
    JobEditor& editor = OpenJob(kDatedDestination);
    editor.ClickVersions(true);
    // Clearing years removes the usual 0, so that rule is saved unset rather than as zero.
    editor.SetKeepText(kKeepYears, "");
    editor.SetKeepText(kKeepFreeGb, "50");
    editor.Apply();
    ASSERT_TRUE(editor.SaveAndClose());
    JobRecord saved = TableInFile().Jobs.at(0);
    EXPECT_TRUE(saved.Versions);
    EXPECT_EQ(saved.Keep, (KeepRules{10, 14, 8, 12, std::nullopt, 50}));
    EXPECT_EQ(saved.StableId.size(), 32U);
    const std::string id = saved.StableId;

    JobEditor& again = OpenJob(saved);
    EXPECT_EQ(Shown(), (KeepTexts{"10", "14", "8", "12", "", "50"}));
    again.ClickVersions(false);
    // Typing empty text into all six fields clears every rule before the second Apply.
    Type({});
    again.Apply();
    ASSERT_TRUE(again.SaveAndClose());
    saved = TableInFile().Jobs.at(0);
    EXPECT_FALSE(saved.Versions);
    EXPECT_FALSE(saved.Keep.Any());
    // The versions already made still belong to the job.
    EXPECT_EQ(saved.StableId, id);
}

}  // namespace
}  // namespace tessivar::app

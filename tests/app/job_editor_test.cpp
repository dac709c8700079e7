// The job editor's rules, driven without widgets.
#include "app/job_editor/job_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "jobs/job_texts.h"
#include "support/job_editor_fixture.h"
#include "support/scripted_prompt.h"

namespace tessivar::app {
namespace {

using testing::At;
using testing::kAnswerLater;
using testing::kAnswerNow;
using testing::ScriptedPrompt;
using Kind = ScriptedMessageService::Kind;

// Open writes the jobs only when some are given, so Open({}) loads whatever job file is already
// there, or none. mainRow is the row passed to Load as the main window's selection. Each call
// replaces editor_, so every loop case starts from a fresh editor.
class JobEditorTest : public testing::JobEditorFixture {
protected:
    JobEditor& Open(const std::vector<JobRecord>& jobs, int mainRow = -1) {
        if (!jobs.empty()) {
            WriteJobFile(jobs);
        }
        editor_ = std::make_unique<JobEditor>(session_, filterSets_, services_);
        editor_->Load(mainRow);
        return *editor_;
    }
    // Returns the editor's live state by reference. A test that compares before and after must
    // copy it, as the refusal test does.
    const JobEditorState& State() const { return editor_->State(); }
    // Lists only the visible rows. TableNames lists every table entry, including removed ones,
    // which show as empty names.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        for (const JobListRow& row : State().Rows) {
            texts.push_back(row.Text);
        }
        return texts;
    }
    std::vector<std::string> TableNames() const {
        std::vector<std::string> names;
        for (const JobRecord& job : editor_->Table().Jobs) {
            names.push_back(job.Name);
        }
        return names;
    }

    std::unique_ptr<JobEditor> editor_;
};

TEST_F(JobEditorTest, LoadsTheJobFileAndSelectsTheMainWindowsRow) {
    struct Case {
        int mainRow;
        int selected;
        bool edit, up, down;
    };
    // A mainRow from 0 to 2 selects that row. -1 and the out-of-range 7 select nothing and disable
    // edit, remove, up and down. Up is off on the first row and down on the last.
    const Case cases[] = {
        {-1, -1, false, false, false}, {0, 0, true, false, true},    {1, 1, true, true, true},
        {2, 2, true, true, false},     {7, -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainRow);
        JobEditor& editor = Open({Job("甲"), Job("乙"), Job("丙")}, c.mainRow);
        EXPECT_EQ(RowTexts(), (std::vector<std::string>{"甲", "乙", "丙"}));
        for (int row = 0; row < 3; ++row) {
            // After loading, each row's TableIndex and each job's ListPos equal its position.
            EXPECT_EQ(State().Rows[static_cast<std::size_t>(row)].TableIndex, row);
            EXPECT_EQ(editor.Table().Jobs[static_cast<std::size_t>(row)].ListPos, row);
        }
        EXPECT_EQ(State().SelectedRow, c.selected);
        EXPECT_EQ(State().EditEnabled, c.edit);
        EXPECT_EQ(State().RemoveEnabled, c.edit);
        EXPECT_EQ(State().UpEnabled, c.up);
        EXPECT_EQ(State().DownEnabled, c.down);
        EXPECT_TRUE(State().ListEnabled && State().NewEnabled && State().SaveEnabled);
        EXPECT_EQ(State().Mode, EditorMode::List);
        EXPECT_EQ(State().Page, EditorPage::List);
        EXPECT_FALSE(State().JobPageEnabled);
        EXPECT_STREQ(State().SaveCaption, "關　閉");
        EXPECT_FALSE(State().CancelEnabled);
        EXPECT_FALSE(State().JobButtonsDefault);
        EXPECT_EQ(State().FilterText, "所有檔案");
    }
}

TEST_F(JobEditorTest, AJobFileThatCannotBeReadLeavesTheListEmptyWithAMessage) {
    // A directory in the job file's place makes the load fail: one error message and an empty
    // list.
    std::filesystem::create_directory(app_.File(kJobFileName));
    JobEditor& editor = Open({});
    EXPECT_TRUE(State().Rows.empty());
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, Kind::Error);
    EXPECT_TRUE(messages_.ShownMessages()[0].text.startsWith(QStringLiteral("無法載入設定")));

    // The dialog works on: a new job still goes in.
    std::filesystem::remove(app_.File(kJobFileName));
    editor.NewJob();
    editor.SetText(TypedField::Source, "/");
    editor.Apply();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"新的備份專案"}));
}

// A job that is due when the editor reads the job file is asked about as at start-up:
// "later" moves its next run and the file keeps it; "now" leaves it due for the scheduler.
TEST_F(JobEditorTest, ADueJobIsAskedAboutWhenTheEditorLoads) {
    struct Case {
        MissedRunAnswer answer;
        DateTime nextRun;
    };
    const Case cases[] = {
        {kAnswerLater, At(2024, 3, 8, 9, 0, 0)},
        {kAnswerNow, At(2024, 3, 7, 9, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.Later);
        ScriptedPrompt prompt({c.answer});
        services_.missedRuns = &prompt;
        clock_.Set(At(2024, 3, 7, 9, 30, 0));
        JobEditor& editor = Open({Job("甲")});
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_NE(prompt.asked[0].Message.find("【甲】"), std::string::npos);
        EXPECT_EQ(editor.Table().Jobs[0].NextRun, c.nextRun);
        JobTable saved;
        LoadJobFile(saved, AppFolder(), clock_);
        ASSERT_EQ(saved.Jobs.size(), 1u);
        EXPECT_EQ(saved.Jobs[0].NextRun, c.nextRun);
    }
}

TEST_F(JobEditorTest, ApplyCanBeUsedAtOnceForAnExistingJobButNotForANewOne) {
    JobEditor& editor = Open({Job("文件")}, 0);

    editor.EditSelected();
    EXPECT_EQ(State().Mode, EditorMode::Job);
    EXPECT_EQ(State().Page, EditorPage::Job);
    // An existing job can be applied at once. A new job enables Apply only after its first change,
    // as the end of this test shows.
    EXPECT_TRUE(State().ApplyEnabled);
    EXPECT_TRUE(State().JobButtonsDefault);
    // In job mode the list, edit and save controls are disabled.
    EXPECT_FALSE(State().ListEnabled || State().EditEnabled || State().SaveEnabled);
    editor.CloseJob();

    editor.NewJob();
    EXPECT_EQ(State().Mode, EditorMode::Job);
    EXPECT_FALSE(State().ApplyEnabled);
    EXPECT_TRUE(State().CloseJobEnabled);
    editor.SetText(TypedField::Name, "新的備份專案 2");
    EXPECT_TRUE(State().ApplyEnabled);
}

TEST_F(JobEditorTest, ANewJobStartsFromTheDefaults) {
    JobEditor& editor = Open({});
    editor.NewJob();
    EXPECT_EQ(State().Name, "新的備份專案");
    EXPECT_EQ(State().Source, "");
    EXPECT_EQ(State().Destination, "/home/tester/Backup/");
    EXPECT_EQ(State().FilterSet, 0);
    EXPECT_EQ(State().FilterText, "所有檔案");
    EXPECT_EQ(State().Option, kOptionFull);
    EXPECT_FALSE(State().Exclude || State().SubFolders || State().Recycle.Checked);
    const JobRecord& job = editor.Editing();
    EXPECT_EQ(job.TableIndex, -1);
    // New jobs start with a 10-minute interval.
    EXPECT_EQ(job.IntervalMinutes, 10);
    // Every 10 minutes from 01:00 today: the first run not before 10:00 is 10:00 itself.
    EXPECT_EQ(job.NextRun, At(2024, 3, 6, 10, 0, 0));

    // One second past 10:00 pushes the first slot to 10:10. The next run is the first slot not
    // before the clock's time, and a slot equal to that time still counts.
    clock_.Set(At(2024, 3, 6, 10, 0, 1));
    editor.CloseJob();
    editor.NewJob();
    EXPECT_EQ(editor.Editing().NextRun, At(2024, 3, 6, 10, 10, 0));
}

TEST_F(JobEditorTest, ANewJobAppliedToAnEmptyTableBecomesEntryAndRowZero) {
    const std::string source = Folder("文件");
    JobEditor& editor = Open({});
    editor.NewJob();
    editor.SetText(TypedField::Source, source);
    // The destination is stored trimmed and with a trailing '/'. Filter set 1 is stored as that
    // set's mask text, and incremental mode stores all three compare flags.
    editor.SetText(TypedField::Destination, "  /media/備份  ");
    editor.ChooseFilterSet(1);
    editor.ClickSubFolders(true);
    editor.ChooseOption(kOptionIncremental);
    editor.Apply();

    ASSERT_EQ(editor.Table().Jobs.size(), 1u);
    const JobRecord& job = editor.Table().Jobs[0];
    EXPECT_EQ(job.TableIndex, 0);
    EXPECT_EQ(job.ListPos, 0);
    EXPECT_EQ(job.Name, "新的備份專案");
    EXPECT_EQ(job.Source.Path, source);
    EXPECT_EQ(job.Destination.Path, "/media/備份/");
    EXPECT_EQ(job.Filter, filterSets_.Sets[1].Masks);
    EXPECT_TRUE(job.SubFolders);
    EXPECT_EQ(job.CompareFlags, kCompareTime | kCompareSize | kCompareNewOnly);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"新的備份專案"}));
    EXPECT_EQ(State().Rows[0].TableIndex, 0);
    EXPECT_EQ(State().SelectedRow, 0);
    // Apply returns to list mode with the new row selected. The pending change switches the save
    // caption and enables Cancel. One row leaves both Up and Down disabled, and the compare boxes
    // are disabled outside the job page.
    EXPECT_EQ(State().Mode, EditorMode::List);
    EXPECT_EQ(State().Page, EditorPage::List);
    EXPECT_FALSE(State().JobPageEnabled);
    EXPECT_TRUE(State().ChangesPending);
    EXPECT_STREQ(State().SaveCaption, "儲 存 變 更");
    EXPECT_TRUE(State().CancelEnabled);
    EXPECT_TRUE(State().EditEnabled && State().RemoveEnabled);
    EXPECT_FALSE(State().UpEnabled || State().DownEnabled);
    EXPECT_FALSE(State().CompareTime.Enabled || State().CompareSize.Enabled ||
                 State().NewerOnly.Enabled || State().Recycle.Enabled);
    EXPECT_TRUE(messages_.ShownMessages().empty());
}

// Each refusal of "套　用" in its order: the beep, the message, and nothing in the table.
TEST_F(JobEditorTest, ApplyRefusesInOrderAndLeavesTheTableAlone) {
    struct Case {
        const char* label;
        std::string name;
        std::string source;
        std::string destination;
        int option;
        // An answer is queued in every case but only used when the missing-source question is
        // asked.
        bool sourceAnswer;  // to the question about a missing source, when asked
        int beeps;
        std::vector<std::pair<Kind, std::string>> messages;
    };
    const std::string missing = app_.File("沒有這個資料夾");
    // Cases in the order Apply checks them. A blank name beeps with no message. "Weekly"
    // duplicates after trimming and ignoring case. A missing source is asked about, and answering
    // yes goes on to the destination check, which makes two beeps. A blank source is refused
    // before the comparison check. The first two cases leave the source empty, which shows the
    // name checks come first.
    const Case cases[] = {
        {"blank name", "   ", "", "/media/", kOptionFull, false, 1, {}},
        {"name of another job in other letters",
         " weekly ",
         "",
         "/media/",
         kOptionFull,
         false,
         1,
         {{Kind::Information, "備份專案名稱重複，請另外指定一個新的備份專案名稱"}}},
        {"missing source answered no",
         "新",
         missing,
         "/media/",
         kOptionFull,
         false,
         1,
         {{Kind::QuestionWithoutIcon,
           "來源 / 目標資料夾無法偵測到它的存在，請點選確定重新指定。"}}},
        {"missing source answered yes, blank destination",
         "新",
         missing,
         "  ",
         kOptionFull,
         true,
         2,
         {{Kind::QuestionWithoutIcon, "來源 / 目標資料夾無法偵測到它的存在，請點選確定重新指定。"},
          {Kind::Information, "請先輸入一個目標資料夾！"}}},
        // A blank source would be stored as "/" and back up the whole disk.
        {"blank source",
         "新",
         "   ",
         "/media/",
         kOptionFull,
         false,
         1,
         {{Kind::Information, "請先輸入一個來源資料夾！"}}},
        {"incremental without a comparison",
         "新",
         "/",
         "/media/",
         kOptionIncremental,
         false,
         1,
         {{Kind::Information,
           "遞增備份請至少勾選「比對檔案時間與建立日期」或「比對檔案大小」其中一項！"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JobEditor& editor = Open({Job("Weekly")});
        editor.NewJob();
        editor.SetText(TypedField::Name, c.name);
        editor.SetText(TypedField::Source, c.source);
        editor.SetText(TypedField::Destination, c.destination);
        editor.ChooseOption(c.option);
        if (c.option == kOptionIncremental) {
            editor.ClickCompareTime(false);
            editor.ClickCompareSize(false);
        }
        // Drops messages from Open and NewJob so only those of Apply are compared.
        TakeMessages();
        messages_.QueueAnswer(c.sourceAnswer);
        beeps_ = 0;

        editor.Apply();

        EXPECT_EQ(beeps_, c.beeps);
        std::vector<std::pair<Kind, std::string>> shown;
        for (const auto& message : messages_.ShownMessages()) {
            shown.emplace_back(message.kind, message.text.toStdString());
        }
        EXPECT_EQ(shown, c.messages);
        // Each refusal leaves the table as loaded, stays on the job page, keeps the name untrimmed
        // in the state and leaves no change pending.
        EXPECT_EQ(TableNames(), (std::vector<std::string>{"Weekly"}));
        EXPECT_EQ(State().Mode, EditorMode::Job);
        EXPECT_EQ(State().Name, c.name);
        EXPECT_FALSE(State().ChangesPending);
    }
}

TEST_F(JobEditorTest, AMissingSourceAnsweredYesIsAppliedAsEntered) {
    const std::string missing = app_.File("稍後才會接上的磁碟");
    JobEditor& editor = Open({Job("文件")}, 0);
    editor.EditSelected();
    editor.SetText(TypedField::Source, missing);
    messages_.QueueAnswer(true);
    editor.Apply();
    // Apply stores a missing source as typed, with a trailing '/' added.
    EXPECT_EQ(editor.Table().Jobs[0].Source.Path, missing + "/");
    EXPECT_EQ(State().Mode, EditorMode::List);
}

TEST_F(JobEditorTest, AJobsOwnNameIsNoDuplicate) {
    JobEditor& editor = Open({Job("文件"), Job("Photos")}, 1);
    editor.EditSelected();
    // The duplicate check skips the job being edited, so its own name in other letters passes. The
    // name is stored trimmed in its new case, and the row text follows.
    editor.SetText(TypedField::Name, "PHOTOS ");
    editor.Apply();
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"文件", "PHOTOS"}));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"文件", "PHOTOS"}));
}

TEST_F(JobEditorTest, MasksOfNoSetComeBackLowerCasedAndAreStoredSo) {
    JobRecord typed = Job("文件");
    typed.Filter = "*.DOC;*.TXT";
    JobRecord ofASet = Job("圖片");
    ofASet.Filter = "*.JPEG;*.jpg;*.BMP;*.gif;*.dib;*.ico;*.png;*.psd;*.pcx";
    // The first job's masks match no set. The second job's masks match set 4 when letter case is
    // ignored.
    JobEditor& editor = Open({typed, ofASet}, 0);

    editor.EditSelected();
    EXPECT_EQ(State().FilterSet, -1);
    // Loaded masks of no set are shown lower-cased, and Apply stores that lower-cased text.
    EXPECT_EQ(State().FilterText, "*.doc;*.txt");
    editor.Apply();
    EXPECT_EQ(editor.Table().Jobs[0].Filter, "*.doc;*.txt");

    editor.ClickRow(1);
    editor.EditSelected();
    // Loaded masks recognised as a set show the set, and Apply stores the set's own mask text.
    EXPECT_EQ(State().FilterSet, 4);
    EXPECT_EQ(State().FilterText, "圖片檔案");
    editor.Apply();
    EXPECT_EQ(editor.Table().Jobs[1].Filter, filterSets_.Sets[4].Masks);

    // Typed masks replace the chosen set.
    editor.EditSelected();
    editor.SetText(TypedField::Filter, "*.RAW");
    editor.Apply();
    // Masks typed in the editor are stored as typed, not lower-cased.
    EXPECT_EQ(editor.Table().Jobs[1].Filter, "*.RAW");
}

TEST_F(JobEditorTest, TheModeOptionsSetTheCompareBoxes) {
    struct Case {
        int option;
        bool compare;  // the three compare boxes: ticked and enabled
        bool recycle;
    };
    const Case cases[] = {
        {kOptionFull, false, false}, {kOptionIncremental, true, false}, {kOptionSync, false, true}};
    JobEditor& editor = Open({});
    editor.NewJob();
    // Every from-to pair, including choosing the same option again. Toggling size and then
    // clearing the changed flag shows two things: ChooseOption resets the boxes itself, and
    // ChooseOption alone enables Apply.
    for (const int from : {kOptionFull, kOptionIncremental, kOptionSync}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << from << " to " << c.option);
            editor.ChooseOption(from);
            editor.ClickCompareSize(!State().CompareSize.Checked);
            editor.SetJobChanged(false);
            editor.ChooseOption(c.option);
            for (const CheckBoxState& box :
                 {State().CompareTime, State().CompareSize, State().NewerOnly}) {
                EXPECT_EQ(box.Checked, c.compare);
                EXPECT_EQ(box.Enabled, c.compare);
            }
            EXPECT_EQ(State().Recycle.Checked, c.recycle);
            EXPECT_EQ(State().Recycle.Enabled, c.recycle);
            EXPECT_TRUE(State().ApplyEnabled);
        }
    }
}

TEST_F(JobEditorTest, NewerOnlyFollowsTheDateTimeBoxAndIsNeverStoredWithoutIt) {
    JobEditor& editor = Open({});
    editor.NewJob();
    editor.SetText(TypedField::Source, "/");
    editor.ChooseOption(kOptionIncremental);
    EXPECT_TRUE(State().NewerOnly.Checked && State().NewerOnly.Enabled);

    // Unticking the date and time box unticks and disables newer-only.
    editor.ClickCompareTime(false);
    EXPECT_FALSE(State().NewerOnly.Checked);
    EXPECT_FALSE(State().NewerOnly.Enabled);
    // Even a tick left in the disabled box counts only with the date and time.
    editor.ClickNewerOnly(true);
    editor.Apply();
    ASSERT_EQ(editor.Table().Jobs.size(), 1u);
    // The tick left in the disabled box is ignored, so only the size flag is stored.
    EXPECT_EQ(editor.Table().Jobs[0].CompareFlags, kCompareSize);

    editor.EditSelected();
    EXPECT_FALSE(State().CompareTime.Checked);
    EXPECT_FALSE(State().NewerOnly.Checked || State().NewerOnly.Enabled);
    // Ticking date and time again re-enables newer-only and ticks it.
    editor.ClickCompareTime(true);
    EXPECT_TRUE(State().NewerOnly.Checked && State().NewerOnly.Enabled);
    editor.ClickNewerOnly(false);
    editor.Apply();
    EXPECT_EQ(editor.Table().Jobs[0].CompareFlags, kCompareSize | kCompareTime);
}

// What the job page shows for the stored mode and comparisons, and what applying it
// again stores.
TEST_F(JobEditorTest, ShowsTheStoredModeAndStoresItBack) {
    // flags, sync and recycle are what the job holds. option and the four boxes are what the page
    // shows, and storedFlags is what Apply writes back. Time stores 1 and size stores 2, so the 19
    // of the all-three case leaves 16 for newer-only. No flags and no sync show full; any flag
    // shows incremental; sync shows sync with the recycle box enabled and ticked as stored.
    struct Case {
        int flags;
        bool sync;
        bool recycle;
        int option;
        CheckBoxState time, size, newer, recycleBox;
        int storedFlags;
    };
    const Case cases[] = {
        {0, false, false, kOptionFull, {}, {}, {}, {}, 0},
        {kCompareTime | kCompareSize | kCompareNewOnly,
         false,
         false,
         kOptionIncremental,
         {true, true},
         {true, true},
         {true, true},
         {},
         19},
        {kCompareTime | kCompareSize,
         false,
         false,
         kOptionIncremental,
         {true, true},
         {true, true},
         {false, true},
         {},
         3},
        {kCompareSize,
         false,
         false,
         kOptionIncremental,
         {false, true},
         {true, true},
         {false, false},
         {},
         2},
        {kCompareTime,
         false,
         false,
         kOptionIncremental,
         {true, true},
         {false, true},
         {false, true},
         {},
         1},
        {0, true, true, kOptionSync, {}, {}, {}, {true, true}, 0},
        {0, true, false, kOptionSync, {}, {}, {}, {false, true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << (c.sync ? " sync" : ""));
        JobRecord job = Job("文件");
        job.CompareFlags = c.flags;
        job.SyncMode = c.sync;
        job.RecycleDeleted = c.recycle;
        JobEditor& editor = Open({job}, 0);
        editor.EditSelected();
        EXPECT_EQ(State().Option, c.option);
        const auto same = [](const CheckBoxState& a, const CheckBoxState& b) {
            return a.Checked == b.Checked && a.Enabled == b.Enabled;
        };
        EXPECT_TRUE(same(State().CompareTime, c.time));
        EXPECT_TRUE(same(State().CompareSize, c.size));
        EXPECT_TRUE(same(State().NewerOnly, c.newer));
        EXPECT_TRUE(same(State().Recycle, c.recycleBox));
        editor.Apply();
        const JobRecord& stored = editor.Table().Jobs[0];
        EXPECT_EQ(stored.CompareFlags, c.storedFlags);
        EXPECT_EQ(stored.SyncMode, c.sync);
        EXPECT_EQ(stored.RecycleDeleted, c.recycle);
    }
}

// Each change is made on a fresh new job, whose Apply starts disabled.
TEST_F(JobEditorTest, EveryChangeOfTheJobPageEnablesApply) {
    const std::vector<std::pair<const char*, std::function<void(JobEditor&)>>> changes = {
        {"name", [](JobEditor& e) { e.SetText(TypedField::Name, "x"); }},
        {"source", [](JobEditor& e) { e.SetText(TypedField::Source, "/x"); }},
        {"destination", [](JobEditor& e) { e.SetText(TypedField::Destination, "/x"); }},
        {"typed masks", [](JobEditor& e) { e.SetText(TypedField::Filter, "*.x"); }},
        {"chosen set", [](JobEditor& e) { e.ChooseFilterSet(2); }},
        {"exclude", [](JobEditor& e) { e.ClickExclude(true); }},
        {"sub-folders", [](JobEditor& e) { e.ClickSubFolders(true); }},
        {"mode", [](JobEditor& e) { e.ChooseOption(kOptionSync); }},
        {"recycle", [](JobEditor& e) { e.ClickRecycle(false); }},
        {"size", [](JobEditor& e) { e.ClickCompareSize(false); }},
        {"newer only", [](JobEditor& e) { e.ClickNewerOnly(false); }},
        {"date and time", [](JobEditor& e) { e.ClickCompareTime(false); }},
    };
    for (const auto& [label, change] : changes) {
        SCOPED_TRACE(label);
        JobEditor& editor = Open({});
        editor.NewJob();
        ASSERT_FALSE(State().ApplyEnabled);
        change(editor);
        EXPECT_TRUE(State().ApplyEnabled);
    }
    // The same text again is no change.
    JobEditor& editor = Open({});
    editor.NewJob();
    // Setting the name to the text it already has does not enable Apply.
    editor.SetText(TypedField::Name, "新的備份專案");
    EXPECT_FALSE(State().ApplyEnabled);
}

TEST_F(JobEditorTest, TextTheJobFileCannotHoldIsRefusedWhereItIsTyped) {
    struct Case {
        TypedField field;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {TypedField::Name, "文件\t2", "「專案名稱」不可含有定位字元或換行字元 (TAB、CR、LF)。"},
        {TypedField::Source, "/home/a\nb",
         "「來源資料夾」不可含有定位字元或換行字元 (TAB、CR、LF)。"},
        {TypedField::Destination, "/media/\r",
         "「目標資料夾」不可含有定位字元或換行字元 (TAB、CR、LF)。"},
        {TypedField::Name, "照片 😀",
         "「專案名稱」不可含有 Big5 (字碼頁 950) 無法儲存的字元「😀」。"},
        {TypedField::Filter, "*.한글",
         "「檔案類型」不可含有 Big5 (字碼頁 950) 無法儲存的字元「한」。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JobEditor& editor = Open({});
        editor.NewJob();
        // A copy, since State() returns the live state that the refused SetText must leave as it
        // was.
        const JobEditorState before = State();
        beeps_ = 0;
        TakeMessages();
        // Each refused text returns false with one beep and one message naming the field. Name,
        // source, destination, masks and chosen set stay unchanged, and Apply stays disabled.
        EXPECT_FALSE(editor.SetText(c.field, c.text));
        EXPECT_EQ(beeps_, 1);
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(State().Name, before.Name);
        EXPECT_EQ(State().Source, before.Source);
        EXPECT_EQ(State().Destination, before.Destination);
        EXPECT_EQ(State().FilterText, before.FilterText);
        EXPECT_EQ(State().FilterSet, before.FilterSet);
        EXPECT_FALSE(State().ApplyEnabled);
    }

    // A byte of the job file that is not code page 950 goes back as it came.
    JobEditor& editor = Open({});
    editor.NewJob();
    // The lossless decoder turns the byte into text that SetText accepts without a message.
    const std::string raw = DecodeCp950Lossless("\x80");
    EXPECT_TRUE(editor.SetText(TypedField::Name, "舊" + raw));
    EXPECT_TRUE(messages_.ShownMessages().empty());
}

TEST_F(JobEditorTest, MovingThenEditingLandsOnTheMovedJobAndTheFileFollowsTheNewOrder) {
    JobRecord c = Job("丙");
    c.Source.Path = Folder("丙的資料");
    // Row 2 is selected, and 丙 has its own source, which must survive the move and the edit.
    JobEditor& editor = Open({Job("甲"), Job("乙"), c}, 2);

    // Moving swaps both the rows and the table entries and keeps each row's TableIndex equal to
    // its position. The selection follows the moved job.
    editor.MoveUp();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"甲", "丙", "乙"}));
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"甲", "丙", "乙"}));
    EXPECT_EQ(State().SelectedRow, 1);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(State().Rows[static_cast<std::size_t>(row)].TableIndex, row);
        EXPECT_EQ(editor.Table().Jobs[static_cast<std::size_t>(row)].TableIndex, row);
    }
    EXPECT_TRUE(State().ChangesPending);
    EXPECT_TRUE(State().UpEnabled && State().DownEnabled);

    editor.EditSelected();
    // EditSelected opens the moved job at its new place, not the one that used to be at row 1.
    EXPECT_EQ(State().Name, "丙");
    editor.SetText(TypedField::Name, "丙二");
    editor.Apply();
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"甲", "丙二", "乙"}));
    EXPECT_EQ(editor.Table().Jobs[1].Source.Path, c.Source.Path);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"甲", "丙二", "乙"}));
    EXPECT_EQ(State().SelectedRow, 1);

    editor.MoveUp();
    EXPECT_EQ(State().SelectedRow, 0);
    EXPECT_FALSE(State().UpEnabled);
    // A move from row 0 changes nothing.
    editor.MoveUp();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"丙二", "甲", "乙"}));

    // Saving writes the new order. FileWritten reports that the file was replaced.
    const std::string before = JobFileBytes();
    ASSERT_TRUE(editor.SaveAndClose());
    EXPECT_NE(JobFileBytes(), before);
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"丙二", "甲", "乙"}));
    EXPECT_TRUE(editor.FileWritten());
}

TEST_F(JobEditorTest, MovingPastTheEndsOnlyDisablesThatButton) {
    JobEditor& editor = Open({Job("甲"), Job("乙")}, 0);
    // Moving past either end changes no order and sets no pending change; it only disables that
    // button.
    editor.MoveUp();
    EXPECT_FALSE(State().UpEnabled);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_FALSE(State().ChangesPending);
    editor.ClickRow(1);
    editor.MoveDown();
    EXPECT_FALSE(State().DownEnabled);
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_FALSE(State().ChangesPending);
}

TEST_F(JobEditorTest, MovesStepOverRemovedJobs) {
    JobEditor& editor = Open({Job("甲"), Job("乙"), Job("丙")}, 1);
    messages_.QueueAnswer(true);
    // Removal blanks the job's entry but keeps it in the table, so moves and table indexes have to
    // skip it.
    editor.RemoveJob();
    // Rows 甲 and 丙 are bound to entries 0 and 2; entry 1 is blank and marked.
    editor.MoveUp();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"丙", "甲"}));
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"丙", "", "甲"}));
    editor.EditSelected();
    editor.SetText(TypedField::Name, "丙二");
    editor.Apply();
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"丙二", "", "甲"}));
    ASSERT_TRUE(editor.SaveAndClose());
    // The blank marked entry is left out of the saved file.
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"丙二", "甲"}));
}

TEST_F(JobEditorTest, RemovingAsksThenSelectsTheRowThatTakesItsPlace) {
    struct Case {
        int jobs;
        int row;
        bool yes;
        std::vector<std::string> rows;
        int selected;
    };
    // Answering no keeps every row with the same one selected. Yes selects the row now at the
    // removed one's place, or the one above when the last row went. With no rows left, nothing is
    // selected.
    const Case cases[] = {
        {3, 1, false, {"甲", "乙", "丙"}, 1},
        {3, 1, true, {"甲", "丙"}, 1},
        {3, 2, true, {"甲", "乙"}, 1},
        {1, 0, true, {}, -1},
    };
    const char* names[] = {"甲", "乙", "丙"};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.jobs << " jobs, row " << c.row);
        std::vector<JobRecord> jobs;
        for (int i = 0; i < c.jobs; ++i) {
            jobs.push_back(Job(names[i]));
        }
        JobEditor& editor = Open(jobs, c.row);
        TakeMessages();
        messages_.QueueAnswer(c.yes);
        editor.RemoveJob();

        ASSERT_EQ(messages_.ShownMessages().size(), 1u);
        EXPECT_EQ(messages_.ShownMessages()[0].kind, Kind::Question);
        // Enter answers no.
        EXPECT_TRUE(messages_.ShownMessages()[0].noByDefault);  // Enter keeps the job
        EXPECT_EQ(messages_.ShownMessages()[0].text.toStdString(),
                  std::string("您確定要移除【") + names[c.row] + "】嗎？");
        EXPECT_EQ(RowTexts(), c.rows);
        EXPECT_EQ(State().SelectedRow, c.selected);
        EXPECT_EQ(State().ChangesPending, c.yes);
        EXPECT_TRUE(State().ListEnabled && State().NewEnabled);
        EXPECT_EQ(State().EditEnabled, c.selected >= 0);
        EXPECT_EQ(State().RemoveEnabled, c.selected >= 0);
        if (c.selected < 0) {
            EXPECT_FALSE(State().UpEnabled || State().DownEnabled);
        }
        // The removed entry stays in the table, marked and cleared, so the table's size does not
        // change.
        const JobRecord& removed = editor.Table().Jobs[static_cast<std::size_t>(c.row)];
        EXPECT_EQ(removed.Deleted, c.yes);
        EXPECT_EQ(editor.Table().Jobs.size(), static_cast<std::size_t>(c.jobs));
        if (c.yes) {
            EXPECT_EQ(removed.Name, "");
            EXPECT_EQ(removed.Source.Path, "");
            EXPECT_EQ(removed.IntervalDays, 0);
            EXPECT_TRUE(removed.NextRun.IsZero());
        }
    }
}

TEST_F(JobEditorTest, ANewJobAfterARemovalGoesBehindTheMarkedEntry) {
    JobEditor& editor = Open({Job("甲"), Job("乙")}, 1);
    messages_.QueueAnswer(true);
    editor.RemoveJob();
    editor.NewJob();
    // The removed job's name is free again.
    editor.SetText(TypedField::Name, "乙");
    editor.SetText(TypedField::Source, "/");
    editor.Apply();
    // The single message is the removal question. Reusing the removed name raises no duplicate
    // message.
    EXPECT_EQ(messages_.ShownMessages().size(), 1u);
    // The new job is appended after the marked entry, at table index 2, but shows as row 1.
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"甲", "", "乙"}));
    EXPECT_EQ(State().Rows.back().TableIndex, 2);
    EXPECT_EQ(State().SelectedRow, 1);
    ASSERT_TRUE(editor.SaveAndClose());
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"甲", "乙"}));
}

TEST_F(JobEditorTest, ClosingTheJobDropsItsChangesAndKeepsTheDialogsOwn) {
    for (const bool pendingBefore : {false, true}) {
        SCOPED_TRACE(pendingBefore);
        JobEditor& editor = Open({Job("甲"), Job("乙")}, 0);
        if (pendingBefore) {
            // A move before the edit gives the list a pending change of its own.
            editor.MoveDown();
        }
        editor.EditSelected();
        editor.SetText(TypedField::Name, "丁");
        editor.ChooseOption(kOptionIncremental);
        editor.CloseJob();
        EXPECT_EQ(State().Mode, EditorMode::List);
        EXPECT_EQ(State().Page, EditorPage::List);
        EXPECT_FALSE(State().JobPageEnabled || State().ApplyEnabled);
        EXPECT_FALSE(State().CompareTime.Enabled || State().CompareSize.Enabled ||
                     State().NewerOnly.Enabled || State().Recycle.Enabled);
        EXPECT_TRUE(State().ListEnabled);
        // CloseJob drops the name and mode edits. Cancel stays enabled only for the list's own
        // pending change, and the move stays in the table.
        EXPECT_EQ(State().CancelEnabled, pendingBefore);
        EXPECT_EQ(TableNames(), pendingBefore ? (std::vector<std::string>{"乙", "甲"})
                                              : (std::vector<std::string>{"甲", "乙"}));
    }
}

TEST_F(JobEditorTest, LeavingWritesTheFileOnlyWhenThereAreChanges) {
    const std::string written = WriteJobFile({Job("甲")});
    // Reuses the file written above. With no pending change, SaveAndClose leaves its bytes alone
    // and reports no write.
    JobEditor& editor = Open({}, 0);
    editor.EditSelected();
    editor.SetText(TypedField::Name, "乙");
    editor.CloseJob();
    ASSERT_TRUE(editor.SaveAndClose());
    EXPECT_EQ(JobFileBytes(), written);
    EXPECT_FALSE(editor.FileWritten());
}

TEST_F(JobEditorTest, AFailedSaveIsShownAndTheDialogStays) {
    JobEditor& editor = Open({Job("甲")}, 0);
    messages_.QueueAnswer(true);
    editor.RemoveJob();
    // The file's place is taken by a folder: it cannot be replaced.
    std::filesystem::remove(app_.File(kJobFileName));
    std::filesystem::create_directory(app_.File(kJobFileName));
    TakeMessages();
    EXPECT_FALSE(editor.SaveAndClose());
    EXPECT_FALSE(editor.FileWritten());
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, Kind::Error);
    EXPECT_TRUE(messages_.ShownMessages()[0].text.startsWith(QStringLiteral("無法儲存設定")));
    EXPECT_TRUE(State().ChangesPending);
}

TEST_F(JobEditorTest, JobTypesFillTheJobOnlyWhenTheirBoxIsTicked) {
    presetFolders_[PresetFolder::Documents] = "/home/tester/文件/";
    JobEditor& editor = Open({});
    editor.NewJob();
    editor.SetText(TypedField::Source, "/srv/");

    // With the job-type box unticked, choosing a type only records it and leaves name and source
    // alone.
    editor.ChooseJobType(1);
    EXPECT_EQ(State().JobType, 1);
    EXPECT_EQ(State().Name, "新的備份專案");
    EXPECT_EQ(State().Source, "/srv/");

    editor.ClickJobTypeBox(true);
    editor.ChooseFilterSet(3);
    editor.SetText(TypedField::Destination, "/media/");
    editor.SetJobChanged(false);
    // With the box ticked, the type fills the name, the preset source, the default destination and
    // the "*.*" masks with no set. This overrides the destination and set chosen above, and
    // enables Apply again.
    editor.ChooseJobType(1);
    EXPECT_EQ(State().Name, "我的文件夾");
    EXPECT_EQ(State().Source, "/home/tester/文件/");
    EXPECT_EQ(State().Destination, "/home/tester/Backup/");
    EXPECT_EQ(State().FilterText, "*.*");
    EXPECT_EQ(State().FilterSet, -1);
    EXPECT_TRUE(State().ApplyEnabled);

    // A type whose folder this system does not have leaves the source empty and says so.
    TakeMessages();
    editor.ChooseJobType(4);
    EXPECT_EQ(State().Name, "Outlook Express 郵件");
    EXPECT_EQ(State().Source, "");
    EXPECT_EQ(TakeMessages(),
              (std::vector<std::string>{
                  "這部電腦上找不到「Outlook Express 郵件」的資料夾，請自行指定一個來源資料夾。"}));
    // The empty source makes Apply refuse, so the table stays empty.
    editor.Apply();
    EXPECT_TRUE(editor.Table().Jobs.empty());

    // A folder whose name the job file cannot hold is refused like a typed one.
    presetFolders_[PresetFolder::Desktop] = "/home/tester/桌面😀/";
    // A source is set first so that the refusal visibly empties it.
    editor.SetText(TypedField::Source, "/srv/");
    TakeMessages();
    editor.ChooseJobType(2);
    EXPECT_EQ(State().Name, "桌面上的資料");
    EXPECT_EQ(State().Source, "");
    EXPECT_EQ(TakeMessages().size(), 1u);
}

TEST_F(JobEditorTest, TheBrowseButtonsTakeThePickedFolderAndBeepAtNothing) {
    JobEditor& editor = Open({});
    editor.NewJob();
    // Answers are handed out in order. A picked folder is stored trimmed.
    picker_.answers = {"  /home/tester/相片/  ", "/media/usb/"};
    editor.BrowseSource();
    editor.BrowseDestination();
    EXPECT_EQ(State().Source, "/home/tester/相片/");
    EXPECT_EQ(State().Destination, "/media/usb/");
    EXPECT_EQ(picker_.titles,
              (std::vector<QString>{QStringLiteral("來源資料夾"), QStringLiteral("目的資料夾")}));
    // Each picker opens at its box's text: the empty source and the default destination.
    EXPECT_EQ(picker_.initials, (std::vector<std::string>{"", "/home/tester/Backup/"}));
    EXPECT_EQ(beeps_, 0);

    // Cancelled over an empty text box: a beep, and the box stays empty.
    editor.SetText(TypedField::Source, "");
    editor.BrowseSource();
    EXPECT_EQ(State().Source, "");
    EXPECT_EQ(beeps_, 1);
}

TEST_F(JobEditorTest, FillFilterSetListFindsTheNamedSetInAnyCase) {
    // The two pushed sets differ only in letter case and land at 11 and 12.
    filterSets_.Sets.push_back({"*.cr2", "Raw"});
    filterSets_.Sets.push_back({"*.nef", "RAW"});
    struct Case {
        std::string name;
        int current;
    };
    // Matching ignores letter case and takes the first match, so "raw" and "rAw" both give 11. An
    // empty or unknown name falls back to set 0. The match also becomes the state's FilterSet.
    const Case cases[] = {{"", 0}, {"沒有這個", 0}, {"圖片檔案", 4}, {"raw", 11}, {"rAw", 11}};
    JobEditor& editor = Open({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.FillFilterSetList(c.name);
        ASSERT_EQ(State().FilterSets.Names.size(), filterSets_.Sets.size());
        EXPECT_EQ(State().FilterSets.Names[0], "所有檔案");
        EXPECT_EQ(State().FilterSets.Current, c.current);
        EXPECT_EQ(State().FilterSet, c.current);
    }
}

TEST_F(JobEditorTest, TheDestinationHelpShowsTheTemplateExpandedNow) {
    JobEditor& editor = Open({});
    editor.ShowHelp(4);
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, Kind::Information);
    const std::string text = messages_.ShownMessages()[0].text.toStdString();
    // The example is expanded with the fixture's clock and home folder: '~' becomes /home/tester
    // and the date tokens become 2024-03-06 10:00.
    EXPECT_NE(text.find("\n\n範例：~/Backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/\n\n"
                        "輸出：/home/tester/Backup/2024-03-06-10-00/\n\n"),
              std::string::npos)
        << text;
}

// The editor has no page for versions yet: a job keeps what the command line set for them
// through an edit, and a destination without date tokens is refused while they are on.
TEST_F(JobEditorTest, AnEditKeepsTheVersionsAndKeepRulesTheCommandLineSet) {
    JobRecord versioned = Job("文件");
    versioned.Destination.Path = "/media/backup/<yyyy>-<mm>-<dd>/";
    versioned.CompareFlags = kCompareTime | kCompareSize;
    versioned.StableId = "00112233445566778899aabbccddeeff";
    versioned.Versions = true;
    // StableId, Versions and Keep have no field on the job page, and Apply carries them through
    // unchanged.
    versioned.Keep = KeepRules{10, 14, 8, 12, 0, std::nullopt};
    JobEditor& editor = Open({versioned}, 0);
    editor.EditSelected();
    editor.SetText(TypedField::Name, "文件二");
    editor.Apply();
    ASSERT_TRUE(messages_.ShownMessages().empty());
    const JobRecord& applied = editor.Table().Jobs[0];
    EXPECT_EQ(applied.Name, "文件二");
    EXPECT_EQ(applied.StableId, versioned.StableId);
    EXPECT_TRUE(applied.Versions);
    EXPECT_EQ(applied.Keep, versioned.Keep);

    editor.EditSelected();
    // With versions on, a destination without date tokens triggers the append question. Answering
    // no refuses the apply, and the stored destination stays as it was.
    editor.SetText(TypedField::Destination, "/media/backup/");
    messages_.QueueAnswer(false);
    editor.Apply();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{kAppendDateTokensQuestion});
    EXPECT_EQ(editor.Table().Jobs[0].Destination.Path, versioned.Destination.Path);
}

}  // namespace
}  // namespace tessivar::app

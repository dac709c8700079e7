// A job made with quillmere-cli add is the job the editor makes for the same input: both
// start from the same job file and must leave the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/job_editor/job_editor.h"
#include "support/job_editor_fixture.h"
#include "torture/torture_support.h"

namespace tessivar::app {
namespace {

using testing::At;

struct Input {
    const char* what;
    std::function<void(JobEditor&)> edit;  // between the new job's name and source and apply
    int unit;                              // the schedule page's unit and its count
    int count;
    std::vector<int> skipped;             // weekdays, Sunday 1
    std::vector<std::string> cliOptions;  // the same on the command line
};

class EditorAndCommandLineTest : public testing::JobEditorFixture {
protected:
    // The job file of the editor's application folder after it made the job.
    std::string EditorFile(const Input& input, const std::string& source) {
        JobEditor editor(session_, filterSets_, services_);
        editor.Load(-1);
        editor.NewJob();
        editor.SetText(TypedField::Name, "新工作");
        editor.SetText(TypedField::Source, source);
        input.edit(editor);
        editor.PressSetTime();
        editor.Schedule().ChooseUnit(input.unit);
        editor.Schedule().SetCount(input.unit, input.count);
        for (const int weekday : input.skipped) {
            editor.Schedule().SetWeekday(weekday, true);
        }
        editor.Schedule().SetDate(CivilDateTime{2030, 1, 7, 0, 0, 0});
        editor.Schedule().SetTime(CivilDateTime{1899, 12, 30, 9, 0, 0});
        editor.PressSaveTime();
        editor.Apply();
        EXPECT_TRUE(TakeMessages().empty());
        EXPECT_TRUE(editor.SaveAndClose());
        return JobFileBytes();
    }

    int FilterSetItem(const std::string& name) const {
        for (std::size_t i = 0; i < filterSets_.Sets.size(); ++i) {
            if (filterSets_.Sets[i].SetName == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

TEST_F(EditorAndCommandLineTest, TheCommandLineWritesTheJobFileTheEditorWrites) {
    const std::vector<Input> inputs = {
        {"sync without the trash, a filter set excluded, sub-folders, every two hours",
         [this](JobEditor& editor) {
             editor.SetText(TypedField::Destination, "/media/backup/<yyyy>/");
             editor.ChooseOption(kOptionSync);
             editor.ClickRecycle(false);
             editor.ChooseFilterSet(FilterSetItem("文書檔案"));
             editor.ClickExclude(true);
             editor.ClickSubFolders(true);
         },
         kUnitHours,
         2,
         {1, 7},
         {"--destination", "/media/backup/<yyyy>/", "--mode", "sync", "--no-trash", "--filter-set",
          "文書檔案", "--exclude", "--sub-folders", "--every", "2h", "--skip", "sun,sat"}},
        {"incremental by time alone, typed masks, daily, the default destination",
         [](JobEditor& editor) {
             editor.ChooseOption(kOptionIncremental);
             editor.ClickCompareSize(false);
             editor.ClickNewerOnly(false);
             editor.SetText(TypedField::Filter, "*.DOC;*.Txt");
         },
         kUnitDays,
         1,
         {},
         {"--mode", "incremental", "--compare", "time", "--filter", "*.DOC;*.Txt", "--every",
          "1d"}},
        {"a full backup every three months",
         [](JobEditor&) {},
         kUnitMonths,
         3,
         {},
         {"--every", "3M"}},
    };
    JobRecord existing = Job("既有");
    // Far ahead, so that neither the editor's clock nor the real one finds a missed run.
    existing.NextRun = At(2030, 1, 1, 9, 0, 0);
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        const std::string start = WriteJobFile({existing});
        const std::string source = Folder("src");
        const std::string edited = EditorFile(input, source);

        torture::ScratchFolder cliFolder;
        torture::InstallCli(cliFolder.Path());
        torture::WriteFileBytes(cliFolder.Path() + "/Backup.rtm", start);
        std::vector<std::string> args = {"add", "新工作", "--source", source};
        args.insert(args.end(), input.cliOptions.begin(), input.cliOptions.end());
        args.insert(args.end(), {"--next", "2030-01-07T09:00"});
        const torture::CliResult added = torture::RunCli(
            cliFolder.Path(), args, torture::CliOptions{std::nullopt, {"HOME=/home/tester"}});
        ASSERT_EQ(added.ExitCode, 0) << added.Stderr;
        EXPECT_EQ(torture::ReadFileBytes(cliFolder.Path() + "/Backup.rtm"), edited)
            << DecodeCp950(edited);
    }
}

}  // namespace
}  // namespace tessivar::app

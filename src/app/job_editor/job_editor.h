// Folder job_editor/: the rules of the job editor, its pages and its presets.
//
// The rules of the job editor FrmSet: its list of jobs, the job page, the two modes, the
// enabling of every control, change marking, apply with its checks and messages in their
// order, remove, move, and leaving with or without saving. It works on its own copy of
// the job table, read from the job file when the dialog loads; the file is written only
// when the user leaves with changes. The window shows State() and forwards the user's
// actions; tests drive the same calls without widgets.
#pragma once

#include <string>
#include <vector>

#include "app/file_types/filter_set_list.h"
#include "app/job_editor/editor_page.h"
#include "app/job_editor/editor_services.h"
#include "app/job_editor/job_editor_texts.h"
#include "app/job_editor/schedule_page.h"
#include "app/job_editor/versions_page.h"
#include "engine/job_session.h"
#include "jobs/filter_sets.h"
#include "jobs/job_record.h"
#include "jobs/job_rules.h"

namespace tessivar::app {

enum class EditorMode { List, Job };

// The three option buttons OptType(0..2).
enum BackupOption : int { kOptionFull = 0, kOptionIncremental = 1, kOptionSync = 2 };

// The texts a user types, each checked as it is typed.
enum class TypedField { Name, Source, Destination, Filter };

struct CheckBoxState {
    bool Checked = false;
    bool Enabled = false;
};

// One row of lstJobs: the job's name and the table index of the job it shows.
struct JobListRow {
    std::string Text;
    int TableIndex = 0;
};

struct JobEditorState {
    EditorMode Mode = EditorMode::List;
    EditorPage Page = EditorPage::List;  // the visible panel

    // The list page and the list mode's buttons.
    std::vector<JobListRow> Rows;
    int SelectedRow = -1;
    bool ListEnabled = false;
    bool NewEnabled = false;
    bool EditEnabled = false;
    bool RemoveEnabled = false;
    bool UpEnabled = false;
    bool DownEnabled = false;
    bool SaveEnabled = false;  // btnSave
    const char* SaveCaption = kCaptionClose;
    bool CancelEnabled = false;  // btnCancel
    bool ChangesPending = false;

    // The job page and the job mode's buttons.
    bool JobPageEnabled = false;  // the job page's group, the schedule and versions pages' included
    bool ApplyEnabled = false;    // btnSaveJob
    bool CloseJobEnabled = false;  // btnCancelJob
    // Enter and Esc: btnSaveJob and btnCancelJob when true, else btnSave and btnCancel.
    bool JobButtonsDefault = false;
    bool JobTypeTicked = false;  // ChkType
    int JobType = 0;             // ComJobType
    std::string Name;
    std::string Source;
    std::string Destination;
    FilterSetList FilterSets;  // cboFF's items
    int FilterSet = -1;        // the chosen item; -1: FilterText is the masks as typed
    std::string FilterText;    // cboFF's text
    bool Exclude = false;
    bool SubFolders = false;
    int Option = kOptionFull;
    CheckBoxState CompareTime;  // chkDateTime
    CheckBoxState CompareSize;  // chkSize
    CheckBoxState NewerOnly;    // chkNewerOnly
    CheckBoxState Recycle;      // chkRecycle
};

class JobEditor {
public:
    // The editor reads and writes the session's job file; it works on a copy of the jobs
    // until they are saved.
    JobEditor(JobSession& session, const FilterSetTable& filterSets,
              const EditorServices& services);

    const JobEditorState& State() const { return state_; }
    const JobTable& Table() const { return table_; }
    // The working copy of the job on the job page.
    const JobRecord& Editing() const { return editJob_; }
    SchedulePage& Schedule() { return schedule_; }
    const SchedulePage& Schedule() const { return schedule_; }
    const VersionsPage& Versions() const { return versions_; }
    // True once leaving with "儲 存 變 更" wrote the job file.
    bool FileWritten() const { return fileWritten_; }

    // Loading the dialog: the filter sets, the jobs of the job file, and the row that is
    // selected in the main window (-1: none) selected here too.
    void Load(int mainRow);
    // cboFF lists every filter set; the one named `name` (any letter case) is current.
    void FillFilterSetList(const std::string& name);
    // Opens the job at this table index on the job page.
    void BeginEdit(int jobIndex);

    void EnableMain(bool enabled);
    void EnableJobPage(bool enabled);
    void SetJobChanged(bool changed);
    void SetChangesPending(bool pending);
    void ShowPage(EditorPage page);

    // The list page.
    void ClickRow(int row);
    // "編輯備份" and a double click: the selected row's job on the job page.
    void EditSelected();
    void NewJob();
    void RemoveJob();
    void MoveUp();
    void MoveDown();

    // btnSave: writes the job file when there are changes; false when that failed (the
    // message was shown) and the dialog stays. Leaving with btnCancel needs nothing: the
    // file stays as it was.
    bool SaveAndClose();

    // The job page. A typed text that the job file cannot hold is refused with a
    // message and the field keeps its text: then false.
    bool SetText(TypedField field, const std::string& text);
    void ChooseFilterSet(int item);
    void ClickExclude(bool checked);
    void ClickSubFolders(bool checked);
    void ChooseOption(int option);
    void ClickCompareTime(bool checked);
    void ClickCompareSize(bool checked);
    void ClickNewerOnly(bool checked);
    void ClickRecycle(bool checked);
    void ClickJobTypeBox(bool checked);
    void ChooseJobType(int entry);
    void BrowseSource();
    void BrowseDestination();
    void Apply();
    void CloseJob();
    // Esc: on a job, leaves it for the list, asking first when it has changes not applied;
    // on the list, asking first when there are changes not saved. True when the editor is
    // to close without writing anything.
    bool Escape();

    // The versions page: its box and its keep-rule fields (KeepField).
    void ClickVersions(bool checked);
    void SetKeepText(int field, const std::string& text);

    // The schedule page's two buttons.
    void PressSetTime();
    void PressSaveTime();

    void ShowHelp(int i);

private:
    void OpenJob(int jobIndex);
    void ShowJob(const JobRecord& job);
    void ApplyOptionRule(int option);
    void SetCompareTime(bool checked);
    void DisableCompareBoxes();
    void SwitchToListMode();
    void MoveJob(int delta);
    void Browse(TypedField field, const char* title);
    // The row bound to the table index; -1 when none is.
    int RowOf(int tableIndex) const;
    std::string DefaultDestination() const;
    void Beep();
    void Tell(const std::string& text);

    JobSession& session_;
    const FilterSetTable& filterSets_;
    const EditorServices& services_;
    JobTable table_;
    JobRecord editJob_;
    JobEditorState state_;
    SchedulePage schedule_;
    VersionsPage versions_;
    bool fileWritten_ = false;
    // The job on the job page was changed since it was opened ("套　用" is enabled also
    // for a job just opened, so its state does not tell).
    bool jobEdited_ = false;
};

using tessivar::TypedTextRefusal;

}  // namespace tessivar::app

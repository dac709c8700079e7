/*
 * Drives the job editor's state from its user events. Load reads the job file through the session
 * into a working copy of the table and into the list rows. OpenJob and NewJob copy one record into
 * editJob_ and show it, the handlers edit state_ and mark the job changed, and Apply validates
 * through ApplyJobFields and stores editJob_ back into the table. Rows reach table entries through
 * TableIndex, so moves and removals change rows and table together. Nothing reaches the file until
 * SaveAndClose hands the table to the session, and only while changes are pending.
 */
#include "app/job_editor/job_editor.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

#include "jobs/job_rules.h"
#include "platform/path_rules.h"
#include "schedule/next_run.h"

namespace tessivar::app {

namespace {

// The schedule's next run caught up to now; unchanged when the schedule has none.
DateTime CaughtUp(const JobRecord& job, DateTime now) {
    // CatchUpNextRun gives nothing when the schedule has no next run; value_or then keeps the
    // stored NextRun.
    return CatchUpNextRun(ScheduleOf(job), now).value_or(job.NextRun);
}

// A removed job stays in the table, blank and marked, until the next load.
void MarkDeleted(JobRecord& job) {
    // The entry is blanked rather than erased, so the TableIndex values held by other rows stay
    // valid.
    job.Deleted = true;
    job.Name.clear();
    job.Source.Path.clear();
    job.Destination.Path.clear();
    job.SubFolders = false;
    job.RecycleDeleted = false;
    job.CompareFlags = 0;
    job.IntervalMinutes = 0;
    job.IntervalHours = 0;
    job.IntervalDays = 0;
    job.IntervalWeeks = 0;
    job.IntervalMonths = 0;
    job.NextRun = DateTime();
}

const char* CaptionOf(TypedField field) {
    switch (field) {
        case TypedField::Name:
            return kFieldName;
        case TypedField::Source:
            return kFieldSource;
        case TypedField::Destination:
            return kFieldDestination;
        case TypedField::Filter:
            return kFieldFilter;
    }
    // Reached only for a value outside the enumerators.
    return "";
}

}  // namespace

JobEditor::JobEditor(JobSession& session, const FilterSetTable& filterSets,
                     const EditorServices& services)
    : session_(session), filterSets_(filterSets), services_(services), schedule_(services) {}

void JobEditor::Beep() {
    if (services_.beep) {
        services_.beep();
    }
}

void JobEditor::Tell(const std::string& text) {
    // services_.messages must be set, because the pointer is used without a check.
    services_.messages->Information(services_.parent, QString::fromStdString(text));
}

std::string JobEditor::DefaultDestination() const {
    return tessivar::DefaultDestination(services_.HomeFolder);
}

// A linear search that returns -1 when no row shows the table entry, as for a deleted or new job.
int JobEditor::RowOf(int tableIndex) const {
    for (std::size_t row = 0; row < state_.Rows.size(); ++row) {
        if (state_.Rows[row].TableIndex == tableIndex) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

void JobEditor::Load(int mainRow) {
    state_.JobType = 0;
    // An empty name leaves the filter list on its default current item.
    FillFilterSetList(std::string());

    state_.Rows.clear();
    state_.SelectedRow = -1;
    // The main window has just written the file. A job that is due is asked about as at
    // start-up: "later" moves its next run, which the file keeps.
    const SessionLoad loaded = services_.missedRuns != nullptr
                                   ? session_.Load(*services_.missedRuns)
                                   : session_.LoadReadOnly();
    // Without a MissedRunPrompt the read-only load is used and no missed run is asked about. Each
    // message the load reports is shown before the table is copied.
    for (const std::string& message : loaded.Messages) {
        ShowCoreError(*services_.messages, services_.parent, message);
    }
    table_ = session_.Jobs();
    // A failed load still copies the session's jobs, but adds no rows, so the list shows nothing.
    if (loaded.Loaded) {
        for (std::size_t index = 0; index < table_.Jobs.size(); ++index) {
            JobRecord& job = table_.Jobs[index];
            if (job.Deleted) {
                continue;
            }
            // ListPos counts only live entries, so row r shows the r-th job that is not deleted
            // and a main-window row number maps straight onto it. An out-of-range mainRow, such as
            // 2 with two rows, selects nothing.
            job.ListPos = static_cast<int>(state_.Rows.size());
            state_.Rows.push_back({job.Name, static_cast<int>(index)});
        }
    }
    // The main window's rows are the table's entries in order.
    ClickRow(mainRow >= 0 && mainRow < static_cast<int>(state_.Rows.size()) ? mainRow : -1);

    EnableJobPage(false);
    SetJobChanged(false);
    state_.Mode = EditorMode::List;
    ShowPage(EditorPage::List);
    EnableMain(true);
    SetChangesPending(false);
}

void JobEditor::FillFilterSetList(const std::string& name) {
    state_.FilterSets = app::FillFilterSetList(filterSets_, name);
    state_.FilterSet = state_.FilterSets.Current;
    // Names is indexed by Current; an empty table leaves no filter text.
    state_.FilterText = state_.FilterSets.Names.empty()
                            ? std::string()
                            : state_.FilterSets.Names[static_cast<std::size_t>(state_.FilterSet)];
}

void JobEditor::EnableMain(bool enabled) {
    state_.ListEnabled = enabled;
    state_.SaveEnabled = enabled;
    state_.NewEnabled = enabled;
    // Up and Down are each disabled at their end of the list; with one row both are off, because
    // row 0 is also the last row.
    const int row = state_.SelectedRow;
    const int last = static_cast<int>(state_.Rows.size()) - 1;
    if (row < 0) {
        state_.EditEnabled = false;
        state_.RemoveEnabled = false;
        state_.UpEnabled = false;
        state_.DownEnabled = false;
        return;
    }
    state_.EditEnabled = enabled;
    state_.RemoveEnabled = enabled;
    state_.UpEnabled = enabled && row != 0;
    state_.DownEnabled = enabled && row != last;
}

void JobEditor::EnableJobPage(bool enabled) {
    state_.JobPageEnabled = enabled;
    schedule_.EnableGroup(enabled);
    versions_.EnableGroup(enabled);
    state_.ApplyEnabled = enabled;
    state_.CloseJobEnabled = enabled;
    // JobButtonsDefault marks the job page as open, and Escape reads it to choose which question
    // to ask.
    state_.JobButtonsDefault = enabled;
}

void JobEditor::SetJobChanged(bool changed) {
    state_.ApplyEnabled = changed;
    // jobEdited_ keeps the changed flag even after EnableJobPage overwrites ApplyEnabled on its
    // own.
    jobEdited_ = changed;
}

void JobEditor::SetChangesPending(bool pending) {
    state_.ChangesPending = pending;
    state_.SaveCaption = pending ? kCaptionSaveChanges : kCaptionClose;
    state_.CancelEnabled = pending;
}

void JobEditor::ShowPage(EditorPage page) {
    state_.Page = page;
}

void JobEditor::ClickRow(int row) {
    // An out-of-range row becomes -1, so EnableMain then disables the row buttons.
    state_.SelectedRow = row >= 0 && row < static_cast<int>(state_.Rows.size()) ? row : -1;
    EnableMain(true);
}

void JobEditor::EditSelected() {
    if (state_.SelectedRow < 0) {
        return;
    }
    OpenJob(state_.Rows[static_cast<std::size_t>(state_.SelectedRow)].TableIndex);
}

void JobEditor::BeginEdit(int jobIndex) {
    // Bad indexes and deleted entries are ignored, and the editor stays as it is.
    if (jobIndex < 0 || jobIndex >= static_cast<int>(table_.Jobs.size()) ||
        table_.Jobs[static_cast<std::size_t>(jobIndex)].Deleted) {
        return;
    }
    state_.SelectedRow = RowOf(jobIndex);
    OpenJob(jobIndex);
}

void JobEditor::OpenJob(int jobIndex) {
    // editJob_ is a copy; the table entry changes only when Apply succeeds.
    editJob_ = table_.Jobs[static_cast<std::size_t>(jobIndex)];
    editJob_.TableIndex = jobIndex;
    editJob_.ListPos = RowOf(jobIndex);
    // Only the copy gets the caught-up next run; the table keeps the stored value until Apply.
    editJob_.NextRun = CaughtUp(editJob_, services_.clock->Now());
    // The list is locked while a job is open.
    EnableMain(false);
    ShowJob(editJob_);
    SetJobChanged(false);
    // Last, so that "套　用" can be used at once on a job that is already in the table.
    EnableJobPage(true);
}

void JobEditor::NewJob() {
    EnableMain(false);
    editJob_ = NewJobRecord(services_.HomeFolder, services_.clock->Now());
    ShowJob(editJob_);
    EnableJobPage(true);
    // "套　用" waits for the first change.
    SetJobChanged(false);
    ShowPage(EditorPage::Job);
}

void JobEditor::ShowJob(const JobRecord& job) {
    state_.Name = job.Name;
    state_.Source = job.Source.Path;
    state_.Destination = job.Destination.Path;

    // When the masks match a set, the set's name is shown. Otherwise the masks are shown
    // lower-cased and FilterSet is -1, so Apply writes the shown text back as the filter.
    const int set = FindFilterSetByMasks(filterSets_, job.Filter);
    state_.FilterSet = set;
    state_.FilterText = set >= 0 ? filterSets_.Sets[static_cast<std::size_t>(set)].SetName
                                 : LowerCaseText(job.Filter);

    state_.Exclude = job.ExcludeFilter;
    state_.SubFolders = job.SubFolders;

    // Any compare flag means incremental, and sync mode then overrides it. Recycle is restored
    // from the record after the option rule has set it.
    ApplyOptionRule(job.CompareFlags != 0 ? kOptionIncremental : kOptionFull);
    if (job.SyncMode) {
        ApplyOptionRule(kOptionSync);
    }
    state_.Recycle.Enabled = job.SyncMode;
    state_.Recycle.Checked = job.RecycleDeleted;
    versions_.Load(job);

    state_.CompareSize.Checked = (job.CompareFlags & kCompareSize) != 0;
    state_.NewerOnly.Checked = (job.CompareFlags & kCompareNewOnly) != 0;
    // Only a change of the date-time box applies its rule, as a click would.
    const bool compareTime = (job.CompareFlags & kCompareTime) != 0;
    if (state_.CompareTime.Checked != compareTime) {
        SetCompareTime(compareTime);
    }

    // In this order jobEdited_ ends false while EnableJobPage leaves Apply enabled; NewJob turns
    // Apply off again afterwards.
    SetJobChanged(false);
    EnableJobPage(true);
    state_.Mode = EditorMode::Job;
    ShowPage(EditorPage::Job);
}

void JobEditor::ApplyOptionRule(int option) {
    state_.Option = option;
    const bool incremental = option == kOptionIncremental;
    // For incremental all three compare boxes are ticked and enabled; for any other option they
    // are cleared and disabled. Recycle is ticked and enabled only for sync.
    for (CheckBoxState* box : {&state_.CompareTime, &state_.CompareSize, &state_.NewerOnly}) {
        box->Checked = incremental;
        box->Enabled = incremental;
    }
    state_.Recycle.Checked = option == kOptionSync;
    state_.Recycle.Enabled = option == kOptionSync;
}

void JobEditor::SetCompareTime(bool checked) {
    state_.CompareTime.Checked = checked;
    // "Newer files only" is a refinement of the time comparison.
    state_.NewerOnly.Checked = checked;
    state_.NewerOnly.Enabled = checked;
}

void JobEditor::DisableCompareBoxes() {
    for (CheckBoxState* box :
         {&state_.CompareTime, &state_.NewerOnly, &state_.CompareSize, &state_.Recycle}) {
        // Called when the job page closes, so that no compare box stays clickable from the list
        // page.
        box->Enabled = false;
    }
}

bool JobEditor::SetText(TypedField field, const std::string& text) {
    std::string* target = nullptr;
    switch (field) {
        case TypedField::Name:
            target = &state_.Name;
            break;
        case TypedField::Source:
            target = &state_.Source;
            break;
        case TypedField::Destination:
            target = &state_.Destination;
            break;
        case TypedField::Filter:
            target = &state_.FilterText;
            break;
    }
    // Text equal to the current text is accepted without a check and does not mark the job
    // changed.
    if (*target == text) {
        return true;
    }
    // A non-empty refusal beeps, is shown, and leaves the old text in place.
    const std::string refusal = TypedTextRefusal(CaptionOf(field), text);
    if (!refusal.empty()) {
        Beep();
        Tell(refusal);
        return false;
    }
    *target = text;
    if (field == TypedField::Filter) {
        // Typed masks are taken as they are, not as a set of the list.
        state_.FilterSet = -1;
    }
    SetJobChanged(true);
    return true;
}

void JobEditor::ChooseFilterSet(int item) {
    // Item i of Names is table entry i, so Apply can read the chosen set's masks from filterSets_
    // by the same index.
    if (item < 0 || item >= static_cast<int>(state_.FilterSets.Names.size())) {
        return;
    }
    state_.FilterSet = item;
    state_.FilterText = state_.FilterSets.Names[static_cast<std::size_t>(item)];
    SetJobChanged(true);
}

void JobEditor::ClickExclude(bool checked) {
    state_.Exclude = checked;
    SetJobChanged(true);
}

void JobEditor::ClickSubFolders(bool checked) {
    state_.SubFolders = checked;
    SetJobChanged(true);
}

void JobEditor::ChooseOption(int option) {
    // An option outside kOptionFull..kOptionSync is ignored.
    if (option < kOptionFull || option > kOptionSync) {
        return;
    }
    ApplyOptionRule(option);
    SetJobChanged(true);
}

void JobEditor::ClickCompareTime(bool checked) {
    SetCompareTime(checked);
    SetJobChanged(true);
}

void JobEditor::ClickCompareSize(bool checked) {
    state_.CompareSize.Checked = checked;
    SetJobChanged(true);
}

void JobEditor::ClickNewerOnly(bool checked) {
    state_.NewerOnly.Checked = checked;
    SetJobChanged(true);
}

void JobEditor::ClickRecycle(bool checked) {
    state_.Recycle.Checked = checked;
    SetJobChanged(true);
}

void JobEditor::ClickJobTypeBox(bool checked) {
    // Ticking the box fills nothing by itself; ChooseJobType fills the fields only while it is
    // ticked.
    state_.JobTypeTicked = checked;
}

void JobEditor::ChooseJobType(int entry) {
    if (entry < 0 || entry >= kJobTypeCount) {
        return;
    }
    state_.JobType = entry;
    // While the box is unticked, only the chosen entry is remembered.
    if (!state_.JobTypeTicked) {
        return;
    }
    const auto index = static_cast<std::size_t>(entry);
    // Each SetText below goes through the same refusal check as typing.
    SetText(TypedField::Name, kJobTypeNames[index]);
    // A missing lookup behaves like a job type with no folder.
    const std::string folder =
        services_.presetFolder ? services_.presetFolder(kJobTypeFolders[index]) : std::string();
    if (folder.empty()) {
        // The source stays empty, so that the job cannot be applied until one is chosen.
        SetText(TypedField::Source, std::string());
        Tell(std::string(kNoPresetFolderStart) + kJobTypeNames[index] + kNoPresetFolderEnd);
    } else if (!SetText(TypedField::Source, folder)) {
        // A folder whose name the job file cannot hold is refused like a typed one.
        SetText(TypedField::Source, std::string());
    }
    SetText(TypedField::Destination, DefaultDestination());
    SetText(TypedField::Filter, "*.*");
    // Marks the job changed even when every SetText found its text unchanged.
    SetJobChanged(true);
}

void JobEditor::Browse(TypedField field, const char* title) {
    const std::string& current = field == TypedField::Source ? state_.Source : state_.Destination;
    // Cancelling returns the current text: if the field holds text, SetText sees no change; if the
    // field is blank, the result is blank and beeps.
    const std::string chosen =
        TrimBlanks(services_.folders->Browse(services_.parent, QString::fromUtf8(title), current));
    if (chosen.empty()) {
        Beep();
        return;
    }
    SetText(field, chosen);
}

void JobEditor::BrowseSource() {
    Browse(TypedField::Source, kBrowseSourceTitle);
}

void JobEditor::BrowseDestination() {
    Browse(TypedField::Destination, kBrowseDestinationTitle);
}

void JobEditor::Apply() {
    JobFields fields;
    fields.Name = state_.Name;
    fields.Source = state_.Source;
    fields.Destination = state_.Destination;
    // A chosen set contributes its masks, and typed text is used as it is.
    fields.Filter = state_.FilterSet >= 0
                        ? filterSets_.Sets[static_cast<std::size_t>(state_.FilterSet)].Masks
                        : state_.FilterText;
    fields.Exclude = state_.Exclude;
    fields.SubFolders = state_.SubFolders;
    // Any option other than sync or incremental is written as full.
    fields.Mode = state_.Option == kOptionSync          ? BackupMode::Sync
                  : state_.Option == kOptionIncremental ? BackupMode::Incremental
                                                        : BackupMode::Full;
    fields.CompareTime = state_.CompareTime.Checked;
    fields.CompareSize = state_.CompareSize.Checked;
    fields.NewerOnly = state_.NewerOnly.Checked;
    fields.Recycle = state_.Recycle.Checked;
    fields.Versions = versions_.State().Versions;
    fields.Keep = versions_.Rules();
    // Asked once: the checks run again after date tokens were added to the destination.
    std::optional<bool> goOnWithoutSource;
    // Beeps and asks only on the first call, and returns the stored answer after that.
    const auto sourceMissing = [this, &goOnWithoutSource] {
        if (!goOnWithoutSource) {
            Beep();
            goOnWithoutSource = services_.messages->QuestionWithoutIcon(
                services_.parent, QString::fromUtf8(kSourceNotFound));
        }
        return *goOnWithoutSource;
    };
    // The table is not written here; the record is stored below only when the result is None.
    JobRefusal refusal = ApplyJobFields(table_, editJob_.TableIndex, fields, sourceMissing,
                                        services_.clock->Now(), editJob_);
    if (refusal == JobRefusal::VersionsNeedDateTokens) {
        // Versions are told apart by the date in the destination's name: offer one.
        Beep();
        // Declining leaves the job page open and nothing written.
        if (!services_.messages->Question(services_.parent,
                                          QString::fromUtf8(kAppendDateTokensQuestion))) {
            return;
        }
        // The trimmed destination goes through AddBackslash before kVersionDateTokens is appended,
        // and the shown field is updated to match.
        fields.Destination = AddBackslash(TrimBlanks(fields.Destination)) + kVersionDateTokens;
        state_.Destination = fields.Destination;
        refusal = ApplyJobFields(table_, editJob_.TableIndex, fields, sourceMissing,
                                 services_.clock->Now(), editJob_);
    }
    if (refusal != JobRefusal::None) {
        // A declined question has beeped already.
        if (refusal != JobRefusal::SourceDeclined) {
            Beep();
        }
        if (const std::string message = JobRefusalMessage(refusal); !message.empty()) {
            Tell(message);
        }
        return;
    }

    // A new job is appended at the end of both the table and the rows; the placeholder entry is
    // overwritten just below.
    if (editJob_.TableIndex < 0) {
        editJob_.TableIndex = static_cast<int>(table_.Jobs.size());
        table_.Jobs.emplace_back();
        state_.Rows.push_back({editJob_.Name, editJob_.TableIndex});
        editJob_.ListPos = static_cast<int>(state_.Rows.size()) - 1;
    } else {
        // The row that shows this job, wherever moves have taken it.
        editJob_.ListPos = RowOf(editJob_.TableIndex);
        if (editJob_.ListPos >= 0) {
            state_.Rows[static_cast<std::size_t>(editJob_.ListPos)].Text = editJob_.Name;
        }
    }
    // Stores the whole record, including the TableIndex and ListPos set above.
    table_.Jobs[static_cast<std::size_t>(editJob_.TableIndex)] = editJob_;

    SetChangesPending(true);
    EnableJobPage(false);
    EnableMain(true);
    DisableCompareBoxes();
    // Selects the applied job's row; -1, for a job with no row, selects nothing.
    ClickRow(editJob_.ListPos);
    schedule_.Close();
    SwitchToListMode();
}

void JobEditor::CloseJob() {
    // The unapplied copy is discarded, and the table is untouched.
    editJob_ = JobRecord();
    EnableJobPage(false);
    DisableCompareBoxes();
    schedule_.Close();
    EnableMain(true);
    SetJobChanged(false);
    // Cancel stays available only while changes applied earlier are still unsaved.
    state_.CancelEnabled = state_.ChangesPending;
    SwitchToListMode();
}

bool JobEditor::Escape() {
    const auto confirmed = [this](const char* question) {
        return services_.messages->DiscardQuestion(services_.parent, QString::fromUtf8(question));
    };
    // With the job page open, Escape closes only the job and returns false, so the editor stays
    // open. On the list page it returns whether the editor may close.
    if (state_.JobButtonsDefault) {
        // A schedule being set counts as a change, saved or not: the job does not hold it yet.
        const bool unapplied = jobEdited_ || schedule_.State().Open;
        if (!unapplied || confirmed(kDiscardJobQuestion)) {
            CloseJob();
        }
        return false;
    }
    return !state_.ChangesPending || confirmed(kDiscardAllQuestion);
}

void JobEditor::SwitchToListMode() {
    state_.Mode = EditorMode::List;
    ShowPage(EditorPage::List);
}

void JobEditor::RemoveJob() {
    const int row = state_.SelectedRow;
    // With nothing selected, only the buttons are refreshed.
    if (row < 0) {
        EnableMain(true);
        return;
    }
    // The buttons are disabled while the question is shown and restored whatever the answer.
    EnableMain(false);
    const int index = state_.Rows[static_cast<std::size_t>(row)].TableIndex;
    JobRecord& job = table_.Jobs[static_cast<std::size_t>(index)];
    const std::string question = std::string(kRemoveQuestionStart) + job.Name + kRemoveQuestionEnd;
    if (!services_.messages->DiscardQuestion(services_.parent, QString::fromStdString(question))) {
        EnableMain(true);
        return;
    }
    // The row is erased, but the table entry stays, blank and marked deleted.
    state_.Rows.erase(state_.Rows.begin() + row);
    state_.SelectedRow = -1;
    MarkDeleted(job);
    EnableMain(true);
    SetChangesPending(true);
    if (!state_.Rows.empty()) {
        // Example: removing row 2 of three selects the new last row, 1; removing row 0 selects the
        // row that moved up to 0.
        ClickRow(std::min(row, static_cast<int>(state_.Rows.size()) - 1));
    }
}

void JobEditor::MoveUp() {
    MoveJob(-1);
}

void JobEditor::MoveDown() {
    MoveJob(+1);
}

void JobEditor::MoveJob(int delta) {
    const int row = state_.SelectedRow;
    const int other = row + delta;
    // A move past either end disables the matching button and changes nothing.
    if (row < 0 || other < 0 || other >= static_cast<int>(state_.Rows.size())) {
        (delta < 0 ? state_.UpEnabled : state_.DownEnabled) = false;
        return;
    }
    JobListRow& here = state_.Rows[static_cast<std::size_t>(row)];
    JobListRow& there = state_.Rows[static_cast<std::size_t>(other)];
    // The jobs trade places in the table; each row keeps its table index and now shows
    // the job that lies there.
    const auto a = static_cast<std::size_t>(here.TableIndex);
    const auto b = static_cast<std::size_t>(there.TableIndex);
    std::swap(table_.Jobs[a], table_.Jobs[b]);
    // Swapping whole records also swapped their TableIndex and ListPos, so both are set back to
    // match their slots.
    table_.Jobs[a].TableIndex = here.TableIndex;
    table_.Jobs[b].TableIndex = there.TableIndex;
    table_.Jobs[a].ListPos = row;
    table_.Jobs[b].ListPos = other;
    // The row texts swap with the jobs, so each row's text still names the job at its index.
    std::swap(here.Text, there.Text);
    SetChangesPending(true);
    ClickRow(other);
}

bool JobEditor::SaveAndClose() {
    // With no pending change nothing is written, and the editor may close.
    if (!state_.ChangesPending) {
        return true;
    }
    const JobFileSaveResult saved = session_.ReplaceJobs(table_);
    if (!saved.Ok()) {
        ShowCoreError(*services_.messages, services_.parent, saved.Message);
        // On failure the editor stays open with its table intact.
        return false;
    }
    fileWritten_ = true;
    return true;
}

void JobEditor::ClickVersions(bool checked) {
    versions_.ClickVersions(checked);
    SetJobChanged(true);
}

void JobEditor::SetKeepText(int field, const std::string& text) {
    // Out-of-range fields and unchanged text are ignored, so the job is not marked changed.
    if (field < 0 || field >= kKeepFieldCount ||
        versions_.State().Keep[static_cast<std::size_t>(field)] == text) {
        return;
    }
    versions_.SetKeepText(field, text);
    SetJobChanged(true);
}

void JobEditor::PressSetTime() {
    // Opening the schedule sets pending changes with its own save caption, before anything is
    // saved.
    state_.ChangesPending = true;
    state_.SaveCaption = kCaptionSaveAllChanges;
    state_.CancelEnabled = true;
    schedule_.Load(editJob_);
}

void JobEditor::PressSaveTime() {
    // Only a successful save marks the job changed.
    if (schedule_.Save(editJob_)) {
        SetJobChanged(true);
    }
}

void JobEditor::ShowHelp(int i) {
    const std::string text = HelpText(i, services_.HomeFolder, *services_.clock);
    // An empty text shows nothing.
    if (!text.empty()) {
        Tell(text);
    }
}

}  // namespace tessivar::app

// The main window hands control to its editors and takes it back: the job editor on the
// whole job table (the job file is its hand-over), and the file-type editor.
#include <QTreeWidget>

#include "app/editor_services.h"
#include "app/run_controller.h"
#include "jobs/filter_sets.h"
#include "jobs/job_file.h"
#include "ui/frm_ff_edit.h"
#include "ui/frm_main.h"
#include "ui/frm_set.h"

namespace tessivar::ui {

void FrmMain::OpenJobEditor(int jobIndex) {
    // A run works on copies of the jobs and hands its results back to the table: no editor
    // may change the table meanwhile.
    if (runs_->Running()) {
        return;
    }
    EnableScheduler(false);
    const JobFileSaveResult saved = SaveJobFile(jobs_, services_.AppFolder);
    if (!saved.Ok()) {
        services_.messages->Error(this, QString::fromStdString(saved.Message));
    }
    app::EditorServices editor;
    editor.clock = services_.clock;
    editor.messages = services_.messages;
    editor.beep = services_.beep;
    editor.folders = services_.folderPicker;
    const int currentRow = SelectedIndex();
    FrmSet::Edit(this, services_.AppFolder, filterSets_, jobIndex, currentRow, editor);
    SetDone(currentRow);
}

void FrmMain::SetDone(int editorRow) {
    // Missed runs are not asked about again: they stay due, and the scheduler runs them.
    const JobFileLoadResult loaded = LoadJobFile(jobs_, services_.AppFolder, *services_.clock);
    if (!loaded.ErrorMessage.empty()) {
        services_.messages->Error(this, QString::fromStdString(loaded.ErrorMessage));
    }
    FillJobList(editorRow + 1);
    ApplyCommandState();
    const bool hasJobs = lstJob_->topLevelItemCount() > 0;
    // The editor's end starts the scheduler whatever the toolbar's scheduler button shows.
    EnableScheduler(hasJobs);
    SetStatusJobText();
}

void FrmMain::EditFileTypes() {
    if (runs_->Running()) {
        return;
    }
    FrmFFEdit::Edit(this, services_.AppFolder, *services_.messages);
    LoadFilterSets(filterSets_, services_.AppFolder);
}

}  // namespace tessivar::ui

// The main window hands control to its editors and takes it back: the job editor on the
// whole job table (the job file is its hand-over), the file-type editor and the run-log
// viewer.
#include <QTreeWidget>

#include "app/job_editor/editor_services.h"
#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "ui/frm_ff_edit.h"
#include "ui/frm_log_view.h"
#include "ui/frm_main.h"
#include "ui/frm_set.h"
#include "ui/past_due_prompt.h"

namespace tessivar::ui {

void FrmMain::OpenJobEditor(int jobIndex) {
    if (!controller_->BeginJobEdit()) {
        return;
    }
    app::EditorServices editor;
    editor.clock = services_.clock;
    editor.messages = services_.messages;
    editor.beep = services_.beep;
    editor.folders = services_.folderPicker;
    PastDuePrompt missedRuns(this, services_.promptTick);
    editor.missedRuns = &missedRuns;
    const int currentRow = SelectedIndex();
    FrmSet::Edit(this, controller_->Session(), controller_->FilterSets(), jobIndex, currentRow,
                 editor);
    controller_->JobsEdited(currentRow + 1);
}

void FrmMain::ShowNewJobTable(int row) {
    FillJobList(row);
    ApplyCommandState();
    SetStatusJobText();
}

void FrmMain::EditFileTypes() {
    if (RefusedWhileRunning()) {
        return;
    }
    FrmFFEdit::Edit(this, services_.AppFolder, *services_.messages);
    controller_->ReloadFilterSets();
}

void FrmMain::ShowRunLog(const std::string& file, std::optional<RunSectionKey> run) {
    // Not modal: the window goes on while the log is read, and several logs may be open.
    auto* viewer = new FrmLogView(services_.AppFolder, this);
    if (!viewer->Open(file, std::move(run))) {
        services_.messages->Error(this, viewer->Viewer().Error());
        delete viewer;
        return;
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

}  // namespace tessivar::ui

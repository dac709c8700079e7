// The main window opens the backup browser of a job, from the job menu or for a path the
// file manager names; the browser's restores run on the window's worker thread.
#include <QFile>

#include "app/backups/versions_request.h"
#include "app/main_window/compute_while_drawing.h"
#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "engine/job_backups.h"
#include "ui/frm_browse.h"
#include "ui/frm_main.h"

namespace tessivar::ui {

FrmBrowse* FrmMain::OpenBrowse(int jobIndex) {
    if (jobIndex < 0 || static_cast<std::size_t>(jobIndex) >= Jobs().Jobs.size()) {
        return nullptr;
    }
    const JobRecord job = Jobs().Jobs[static_cast<std::size_t>(jobIndex)];
    // The dated folders lie on the backup disk, which may be slow to answer.
    const Clock& clock = *services_.clock;
    std::vector<JobBackup> backups =
        app::ComputeWhileDrawing([&job, &clock] { return ListJobBackups(job, clock); });
    BrowseServices browse;
    browse.clock = services_.clock;
    browse.messages = services_.messages;
    browse.fileDialogs = services_.fileDialogs;
    browse.restore = [this](const JobRecord& chosen, const ItemRestoreRequest& request) {
        return controller_->StartItemRestore(chosen.Id, request);
    };
    auto* dialog = new FrmBrowse(job, std::move(backups), std::move(browse), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void FrmMain::OpenVersions(const std::string& path) {
    const std::optional<app::JobItem> found = app::JobHoldingPath(Jobs(), path);
    if (!found) {
        RestoreFromTray();
        services_.messages->Information(this, app::NotInAnyJobText(path));
        return;
    }
    RestoreFromTray();
    if (FrmBrowse* dialog = OpenBrowse(static_cast<int>(found->Entry))) {
        dialog->ShowItem(found->Item);
    }
}

}  // namespace tessivar::ui

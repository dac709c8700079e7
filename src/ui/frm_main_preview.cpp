// The main window opens the preview of a job: a dialog of its own that the window does not
// wait for.
#include "app/main_window/main_window_controller.h"
#include "app/runs/run_controller.h"
#include "ui/frm_main.h"
#include "ui/frm_preview.h"

namespace tessivar::ui {

void FrmMain::OpenPreview(JobId id) {
    const std::optional<std::size_t> entry = controller_->Session().Find(id);
    if (Runs().Running() || !entry) {
        return;
    }
    auto* dialog = new FrmPreview(Jobs().Jobs[*entry], *services_.clock, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Start();
    dialog->open();
}

}  // namespace tessivar::ui

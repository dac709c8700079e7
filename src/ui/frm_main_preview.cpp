// The main window opens the preview of a job: a dialog of its own that the window does not
// wait for.
#include "app/runs/run_controller.h"
#include "ui/frm_main.h"
#include "ui/frm_preview.h"

namespace tessivar::ui {

void FrmMain::OpenPreview(int jobIndex) {
    if (Runs().Running() || jobIndex < 0 ||
        static_cast<std::size_t>(jobIndex) >= Jobs().Jobs.size()) {
        return;
    }
    auto* dialog =
        new FrmPreview(Jobs().Jobs[static_cast<std::size_t>(jobIndex)], *services_.clock, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Start();
    dialog->open();
}

}  // namespace tessivar::ui

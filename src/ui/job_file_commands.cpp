/*
 * Export and import commands on the main window's job table, both carried out by one
 * app::JobFileTransfer. Import also lends it a past-due prompt and callbacks into the window.
 */
#include "ui/job_file_commands.h"

#include "ui/frm_main.h"
#include "ui/past_due_prompt.h"

namespace tessivar::ui {

// The Qt parent is the window, so this object is deleted with it. When the services give no file
// dialogs, an owned Qt implementation is used instead. ownDialogs_ is declared before transfer_,
// so it is destroyed after transfer_, which keeps a reference to it.
JobFileCommands::JobFileCommands(FrmMain& window, const app::AppServices& services)
    : QObject(&window), window_(window), promptTick_(services.promptTick) {
    app::FileDialogService* dialogs = services.fileDialogs;
    if (dialogs == nullptr) {
        ownDialogs_ = std::make_unique<app::QtFileDialogService>();
        dialogs = ownDialogs_.get();
    }
    transfer_ = std::make_unique<app::JobFileTransfer>(services.AppFolder, *services.clock,
                                                       *services.messages, *dialogs);
}

JobFileCommands::~JobFileCommands() = default;

app::TransferOutcome JobFileCommands::Export() {
    return transfer_->Export(&window_, window_.Jobs());
}

app::TransferOutcome JobFileCommands::Import() {
    // The prompt lives only for this call. The two callbacks let the import rebuild the window's
    // job table and switch the scheduler on or off.
    PastDuePrompt prompt(&window_, promptTick_);
    return transfer_->Import(
        &window_, app::ImportTarget{window_.Jobs(), prompt, [this] { window_.ShowNewJobTable(); },
                                    [this](bool on) { window_.EnableScheduler(on); }});
}

}  // namespace tessivar::ui

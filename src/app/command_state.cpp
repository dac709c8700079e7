#include "app/command_state.h"

namespace tessivar::app {

CommandState CommandState::From(const WindowState& state) {
    CommandState result;
    auto& looks = result.looks_;
    const auto look = [&](int command) -> CommandLook& { return looks[command - 1]; };

    if (state.Run == RunState::Idle) {
        // The run commands need jobs; the two that act on one job need it selected.
        look(kRunAll).Enabled = state.HasJobs;
        look(kRunSelected).Enabled = state.HasJobs && state.JobSelected;
        look(kRestoreSelected).Enabled = state.HasJobs && state.JobSelected;
        look(kEditJobs).Enabled = state.EditorsAvailable;
        look(kEditFileTypes).Enabled = state.EditorsAvailable;
        for (const int command :
             {kToggleLogPane, kToggleScheduler, kOptions, kExport, kImport, kHelp, kExit}) {
            look(command).Enabled = true;
        }
        look(kToggleLogPane).Pressed = state.LogPaneShown;
        look(kToggleScheduler).Pressed = state.SchedulerPaused;
        return result;
    }

    // While a run is under way only its stop command can be used. The scheduler's runs
    // can be stopped from either backup command.
    result.running_ = true;
    switch (state.Run) {
        case RunState::RunningAll:
            look(kRunAll) = {true, true, false};
            break;
        case RunState::RunningSelected:
            look(kRunSelected) = {true, true, false};
            break;
        case RunState::Restoring:
            look(kRestoreSelected) = {true, true, false};
            break;
        case RunState::Scheduled:
            look(kRunAll) = {true, true, false};
            look(kRunSelected) = {true, true, false};
            break;
        case RunState::Idle:
            break;
    }
    look(kToggleLogPane).Pressed = state.LogPaneShown;
    look(kToggleScheduler).Pressed = state.SchedulerPaused;
    return result;
}

}  // namespace tessivar::app

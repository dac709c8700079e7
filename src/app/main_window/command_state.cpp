#include "app/main_window/command_state.h"

namespace tessivar::app {

CommandState CommandState::From(const WindowState& state) {
    CommandState result;
    auto& looks = result.looks_;
    const auto look = [&](Command command) -> CommandLook& { return looks[ToolbarIndex(command)]; };

    if (state.Run == RunState::Idle) {
        // The run commands need jobs; the two that act on one job need it selected.
        look(Command::RunAll).Enabled = state.HasJobs;
        look(Command::RunSelected).Enabled = state.HasJobs && state.JobSelected;
        look(Command::RestoreSelected).Enabled = state.HasJobs && state.JobSelected;
        look(Command::EditJobs).Enabled = state.EditorsAvailable;
        look(Command::EditFileTypes).Enabled = state.EditorsAvailable;
        for (const Command command :
             {Command::ToggleLogPane, Command::ToggleScheduler, Command::Options, Command::Export,
              Command::Import, Command::Help, Command::Exit}) {
            look(command).Enabled = true;
        }
        look(Command::ToggleLogPane).Pressed = state.LogPaneShown;
        look(Command::ToggleScheduler).Pressed = state.SchedulerPaused;
        return result;
    }

    // While a run is under way only its stop command can be used. The scheduler's runs
    // can be stopped from either backup command.
    result.running_ = true;
    switch (state.Run) {
        case RunState::RunningAll:
            look(Command::RunAll) = {true, true, false};
            break;
        case RunState::RunningSelected:
            look(Command::RunSelected) = {true, true, false};
            break;
        case RunState::Restoring:
            look(Command::RestoreSelected) = {true, true, false};
            break;
        case RunState::Scheduled:
            look(Command::RunAll) = {true, true, false};
            look(Command::RunSelected) = {true, true, false};
            break;
        case RunState::Idle:
            break;
    }
    look(Command::ToggleLogPane).Pressed = state.LogPaneShown;
    look(Command::ToggleScheduler).Pressed = state.SchedulerPaused;
    return result;
}

}  // namespace tessivar::app

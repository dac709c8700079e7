// Which of the main window's twelve toolbar commands can be used, which one is the stop
// command of a run under way, and which are shown pressed, from the window's state. A
// plain value that the window applies to its buttons and that tests check without widgets.
#pragma once

#include <array>
#include <cstddef>

namespace tessivar::app {

inline constexpr int kCommandCount = 12;

// The commands; each value is the command's place on the toolbar (1-based), which also
// names its button (btnTool1 .. btnTool12).
enum class Command {
    RunAll = 1,
    RunSelected = 2,
    RestoreSelected = 3,
    EditJobs = 4,
    EditFileTypes = 5,
    ToggleLogPane = 6,
    ToggleScheduler = 7,
    Options = 8,
    Export = 9,
    Import = 10,
    Help = 11,
    Exit = 12,
};

// Every command, left to right on the toolbar.
inline constexpr std::array<Command, kCommandCount> kCommands = {
    Command::RunAll,          Command::RunSelected,   Command::RestoreSelected,
    Command::EditJobs,        Command::EditFileTypes, Command::ToggleLogPane,
    Command::ToggleScheduler, Command::Options,       Command::Export,
    Command::Import,          Command::Help,          Command::Exit,
};

// The command's place on the toolbar, 1 to 12.
constexpr int ToolbarNumber(Command command) {
    return static_cast<int>(command);
}
// The command's index into arrays in toolbar order, 0 to 11.
constexpr std::size_t ToolbarIndex(Command command) {
    return static_cast<std::size_t>(ToolbarNumber(command) - 1);
}

// What is under way: nothing, or a run started by one of the run commands or by the
// scheduler.
enum class RunState { Idle, RunningAll, RunningSelected, Restoring, Scheduled };

struct WindowState {
    RunState Run = RunState::Idle;
    bool HasJobs = false;
    bool JobSelected = false;
    bool LogPaneShown = false;
    bool SchedulerPaused = false;
    // The job and file-type editors exist: their commands can be offered.
    bool EditorsAvailable = false;
};

struct CommandLook {
    bool Enabled = false;
    bool Stop = false;     // shows the stop picture: a click stops the run
    bool Pressed = false;  // shows its pressed ("on" or "off") picture and frame
};

class CommandState {
public:
    static CommandState From(const WindowState& state);

    const CommandLook& operator[](Command command) const { return looks_[ToolbarIndex(command)]; }
    bool AnyRunning() const { return running_; }

private:
    std::array<CommandLook, kCommandCount> looks_{};
    bool running_ = false;
};

}  // namespace tessivar::app

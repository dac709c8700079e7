// Which of the main window's twelve toolbar commands can be used, which one is the stop
// command of a run under way, and which are shown pressed, from the window's state. A
// plain value that the window applies to its buttons and that tests check without widgets.
#pragma once

#include <array>

namespace tessivar::app {

inline constexpr int kCommandCount = 12;

// The commands, by their place on the toolbar (1-based).
enum Command : int {
    kRunAll = 1,
    kRunSelected = 2,
    kRestoreSelected = 3,
    kEditJobs = 4,
    kEditFileTypes = 5,
    kToggleLogPane = 6,
    kToggleScheduler = 7,
    kOptions = 8,
    kExport = 9,
    kImport = 10,
    kHelp = 11,
    kExit = 12,
};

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

    const CommandLook& operator[](int command) const { return looks_[command - 1]; }
    bool AnyRunning() const { return running_; }

private:
    std::array<CommandLook, kCommandCount> looks_{};
    bool running_ = false;
};

}  // namespace tessivar::app

/*
 * Tests that CommandState::From turns each WindowState into the right look for every command, and
 * checks the scheduler's rules: which jobs are due and in what order, how many minute boundaries
 * lie between two times, and how long the scheduler waits before its next tick. Looks reduces the
 * looks to one character per command, in the order of kCommands, so that each case is compared as
 * a single string.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/main_window/command_state.h"
#include "app/runs/scheduler_rules.h"
#include "engine/disk_wait.h"
#include "support/manual_clock.h"

namespace tessivar::app {
namespace {

// The looks of the twelve commands as a line: "-" disabled, "e" enabled, "S" the stop
// command, "p" enabled and pressed.
std::string Looks(const WindowState& state) {
    const CommandState commands = CommandState::From(state);
    std::string line;
    for (const Command command : kCommands) {
        const CommandLook& look = commands[command];
        // Stop wins over every other look, and pressed is checked only for enabled commands:
        // "e----ppeeeee" has two enabled commands pressed.
        line += look.Stop ? 'S' : !look.Enabled ? '-' : look.Pressed ? 'p' : 'e';
    }
    return line;
}

TEST(CommandStateTest, TheToolbarFollowsTheRunAndTheSelection) {
    struct Case {
        const char* What;
        WindowState State;
        const char* Looks;
    };
    // The states are built positionally: the run state first, then the flags in WindowState's
    // field order; each character of the expected string is one command in kCommands order.
    const Case cases[] = {
        {"no jobs", {RunState::Idle, false, false}, "-----eeeeeee"},
        {"jobs, none selected", {RunState::Idle, true, false}, "e----eeeeeee"},
        {"a job selected", {RunState::Idle, true, true}, "eee--eeeeeee"},
        {"editors there", {RunState::Idle, true, true, false, false, true}, "eeeeeeeeeeee"},
        {"log pane and scheduler off", {RunState::Idle, true, false, true, true}, "e----ppeeeee"},
        {"running all", {RunState::RunningAll, true, true}, "S-----------"},
        {"running the selected job", {RunState::RunningSelected, true, true}, "-S----------"},
        {"restoring", {RunState::Restoring, true, true}, "--S---------"},
        {"scheduled runs", {RunState::Scheduled, true, false}, "SS----------"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Looks(c.State), c.Looks) << c.What;
    }
}

TEST(SchedulerRulesTest, DueJobsInListOrderAndTheNextInterval) {
    const DateTime now = *DateTime::FromCivil(2026, 3, 5, 9, 59, 31);
    const auto at = [](int h, int m, int s) { return *DateTime::FromCivil(2026, 3, 5, h, m, s); };
    JobTable table;
    for (const DateTime next : {at(10, 0, 0), at(9, 0, 0), at(9, 59, 31), at(10, 30, 0)}) {
        JobRecord job;
        job.NextRun = next;
        job.IntervalDays = 1;
        table.Jobs.push_back(job);
    }
    const ManualClock clock(now);
    // A job is due when its next run is at or before now: index 1 is an hour late and index 2 is
    // exactly now, while 0 and 3 lie ahead; the due jobs keep their list order.
    EXPECT_EQ(SortDueJobs(table, clock, nullptr).ToRun, (std::vector<std::size_t>{1, 2}));

    // Counts minute boundaries crossed, not elapsed time: from 9:59:31, 10:00:00 crosses one
    // boundary and 9:59:59 none, 9:00:00 gives -59, and 10:10:00 gives 11.
    EXPECT_EQ(MinutesUntil(now, at(10, 0, 0)), 1);  // one minute boundary away
    EXPECT_EQ(MinutesUntil(now, at(9, 59, 59)), 0);
    EXPECT_EQ(MinutesUntil(now, at(9, 0, 0)), -59);
    EXPECT_EQ(MinutesUntil(now, at(10, 10, 0)), 11);

    // A run a minute or less away, or overdue, makes the scheduler look every 2 s.
    EXPECT_EQ(NextTickInterval(table, 1, now), kSchedulerSoonInterval);
    JobTable later;
    later.Jobs.push_back(table.Jobs[3]);
    EXPECT_EQ(NextTickInterval(later, 1, now), kSchedulerIdleInterval);
    EXPECT_EQ(NextTickInterval(JobTable{}, 0, now), kSchedulerIdleInterval);
    // Jobs after an early end of the tick do not count.
    later.Jobs.push_back(table.Jobs[1]);
    // Job 3 comes first and lies half an hour ahead, and the overdue job after it counts only when
    // the count reaches 2.
    EXPECT_EQ(NextTickInterval(later, 1, now), kSchedulerIdleInterval);
    EXPECT_EQ(NextTickInterval(later, 2, now), kSchedulerSoonInterval);
}

}  // namespace
}  // namespace tessivar::app

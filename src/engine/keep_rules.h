// Which versions of a job its keep rules keep: the newest N; the newest of each of the last
// D days, W ISO weeks, M months and Y years that hold a version. The rules add up: a version
// that any of them keeps stays. Whatever the rules say, the newest complete version and the
// one just made stay, and a version that did not complete stays while no complete one is
// newer than it. Only versions with this job's record are decided on: a folder without one
// is never touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"
#include "platform/date_time.h"

namespace tessivar {

struct KeepCandidate {
    std::string Folder;
    CivilDateTime Started;  // local time the version's run began
    bool Complete = false;
};

// Why a version stays or goes; Key is stable (for --json), Text is what a person reads.
struct KeepReason {
    std::string_view Key;
    std::string_view Text;
};

struct KeepDecision {
    std::string Folder;
    bool Keep = true;
    KeepReason Reason;
};

// newestFirst: the job's recorded versions, newest first. justMade: the folder of the version
// the current run made (empty outside a run).
std::vector<KeepDecision> DecideKeep(const std::vector<KeepCandidate>& newestFirst,
                                     const KeepRules& rules, std::string_view justMade);

// The ISO 8601 week of a date: its year (of the week's Thursday) times 100 plus the week.
int IsoWeekKey(int year, int month, int day);

}  // namespace tessivar

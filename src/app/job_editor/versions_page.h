// The rules of the job editor's versions page ("備份版本"): whether every run keeps a dated
// version, and the keep rules as the user types them, each field empty or a count. A plain
// value of the page's controls that the window shows and tests read.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "jobs/job_record.h"

namespace tessivar::app {

// The keep-rule fields, top to bottom, in the order of KeepRules::All().
enum KeepField : int { kKeepLast, kKeepDays, kKeepWeeks, kKeepMonths, kKeepYears, kKeepFreeGb };
inline constexpr int kKeepFieldCount = static_cast<int>(KeepRules::kCount);

struct VersionsPageState {
    bool Versions = false;                          // chkVersions
    std::array<std::string, kKeepFieldCount> Keep;  // txtKeep(0..5) as typed
    // The page's controls as the job page's group enables them.
    bool ControlsEnabled = false;
};

class VersionsPage {
public:
    const VersionsPageState& State() const { return state_; }

    void EnableGroup(bool enabled) { state_.ControlsEnabled = enabled; }
    // The job's setting and rules into the controls.
    void Load(const JobRecord& job);
    // Ticking the box with every rule field empty fills in the usual rules.
    void ClickVersions(bool checked);
    void SetKeepText(int field, const std::string& text);

    // The rules as the fields give them. A field that holds no whole number within an int
    // gives a count the job's checks refuse as out of range, so that it is told in their
    // order.
    KeepRules Rules() const;

private:
    VersionsPageState state_;
};

}  // namespace tessivar::app

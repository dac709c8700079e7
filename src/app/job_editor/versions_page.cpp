/*
 * Holds the versions page's controls as typed text and turns them into keep rules: Load and
 * ClickVersions fill the fields, SetKeepText stores what is typed, and Rules parses each field
 * back. Field i of the text array pairs with entry i of KeepRules::All() in both directions.
 */
#include "app/job_editor/versions_page.h"

#include <charconv>

#include "jobs/job_rules.h"
#include "platform/path_rules.h"

namespace tessivar::app {

namespace {

std::string TextOf(const std::optional<int>& count) {
    return count ? std::to_string(*count) : std::string();
}

// A blank field gives no count; otherwise the whole trimmed text must parse as an int, so "12"
// gives 12, while "12a", "+3" or an overflowing number give kKeepCountMax + 1.
std::optional<int> CountOf(const std::string& typed) {
    const std::string text = TrimBlanks(typed);
    if (text.empty()) {
        return std::nullopt;
    }
    int count = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    if (error != std::errc() || stop != end) {
        return kKeepCountMax + 1;
    }
    return count;
}

}  // namespace

void VersionsPage::Load(const JobRecord& job) {
    state_.Versions = job.Versions;
    const auto counts = job.Keep.All();
    for (std::size_t field = 0; field < counts.size(); ++field) {
        state_.Keep[field] = TextOf(*counts[field]);
    }
}

void VersionsPage::ClickVersions(bool checked) {
    state_.Versions = checked;
    if (!checked) {
        return;
    }
    // Any rule the user already typed is kept; the defaults fill the fields only when all of them
    // are blank.
    for (const std::string& text : state_.Keep) {
        if (!TrimBlanks(text).empty()) {
            return;
        }
    }
    const auto counts = kDefaultKeepRules.All();
    for (std::size_t field = 0; field < counts.size(); ++field) {
        state_.Keep[field] = TextOf(*counts[field]);
    }
}

void VersionsPage::SetKeepText(int field, const std::string& text) {
    if (field >= 0 && field < kKeepFieldCount) {
        state_.Keep[static_cast<std::size_t>(field)] = text;
    }
}

KeepRules VersionsPage::Rules() const {
    KeepRules rules;
    const auto counts = rules.All();
    for (std::size_t field = 0; field < counts.size(); ++field) {
        *counts[field] = CountOf(state_.Keep[field]);
    }
    return rules;
}

}  // namespace tessivar::app

// A missed-run prompt that answers from a script and remembers what it was asked.
#pragma once

#include <deque>
#include <vector>

#include "jobs/missed_run_prompt.h"

namespace tessivar::testing {

class ScriptedPrompt final : public MissedRunPrompt {
public:
    explicit ScriptedPrompt(std::deque<MissedRunAnswer> answers = {})
        : answers_(std::move(answers)) {}

    // Records each question first, then answers from the script in order. Once the script runs
    // out, it answers with the question's DefLater and true as the second field, the same second
    // field that kTimedOut carries.
    MissedRunAnswer Ask(const MissedRunQuestion& question) override {
        asked.push_back(question);
        if (answers_.empty()) {
            return MissedRunAnswer{question.DefLater, true};
        }
        const MissedRunAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    // Every question asked, in order, including those answered after the script ran out.
    std::vector<MissedRunQuestion> asked;

private:
    std::deque<MissedRunAnswer> answers_;
};

inline constexpr MissedRunAnswer kAnswerNow{false, false};
inline constexpr MissedRunAnswer kAnswerLater{true, false};
inline constexpr MissedRunAnswer kTimedOut{false, true};

}  // namespace tessivar::testing

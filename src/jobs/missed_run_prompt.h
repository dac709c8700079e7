// The question about a run missed while the program was off. The job-file loader lists
// such runs; the window program asks with its countdown prompt, the command line takes
// the answer of a prompt left to time out, and tests answer with a script.
#pragma once

#include <string>

namespace tessivar {

struct MissedRunQuestion {
    std::string Message;        // the prompt's text with the job and the missed time filled in
    std::string DefActionDesc;  // name of the default answer: "立刻備份"
    bool DefLater = false;      // the default answer is "later"
};

struct MissedRunAnswer {
    bool Later = false;    // "稍後備份"
    bool TimeOut = false;  // nobody answered; the default was taken
};

class MissedRunPrompt {
public:
    virtual ~MissedRunPrompt() = default;
    virtual MissedRunAnswer Ask(const MissedRunQuestion& question) = 0;
};

// Answers as a prompt left to time out would: the default answer, TimeOut set.
class TimeOutMissedRunPrompt final : public MissedRunPrompt {
public:
    MissedRunAnswer Ask(const MissedRunQuestion& question) override {
        return MissedRunAnswer{question.DefLater, true};
    }
};

inline constexpr const char* kMissedRunMessageTemplate =
    "Tessivar發現到【%Job%】在【%JobStart%】時間內並未做備份，您要：";

}  // namespace tessivar

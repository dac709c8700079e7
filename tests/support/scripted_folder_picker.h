// A folder picker for tests: it records the initial folder of every call and answers from
// a queue that the test fills before the picker would open.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/seams/folder_picker.h"

namespace tessivar::app {

class ScriptedFolderPicker final : public FolderPicker {
public:
    // The folder the next call returns.
    void QueueAnswer(std::string folder) { answers_.emplace_back(std::move(folder)); }
    // The next call is cancelled: it returns its initial folder.
    void QueueCancel() { answers_.emplace_back(std::nullopt); }

    // A call nobody queued an answer for is counted and cancelled.
    std::string Browse(QWidget*, const QString&, const std::string& initial) override {
        initials_.push_back(initial);
        if (answers_.empty()) {
            ++unanswered_;
            return initial;
        }
        std::optional<std::string> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer ? *answer : initial;
    }

    const std::vector<std::string>& Initials() const { return initials_; }
    int Unanswered() const { return unanswered_; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> initials_;
    int unanswered_ = 0;
};

}  // namespace tessivar::app

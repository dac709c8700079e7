// A message service for tests: it records every message and answers questions from a
// queue that the test fills before the question would be asked.
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "app/message_service.h"

namespace tessivar::app {

class ScriptedMessageService final : public MessageService {
public:
    enum class Kind { Information, Error, Question, QuestionWithoutIcon, About };

    struct Shown {
        Kind kind;
        QString text;
    };

    // The answer to the next question: true for Yes.
    void QueueAnswer(bool yes) { answers_.push_back(yes); }

    void Information(QWidget*, const QString& text) override {
        shown_.push_back({Kind::Information, text});
    }
    void Error(QWidget*, const QString& text) override { shown_.push_back({Kind::Error, text}); }
    // A question nobody queued an answer for is counted and answered No.
    bool Question(QWidget*, const QString& text) override { return Ask(Kind::Question, text); }
    bool QuestionWithoutIcon(QWidget*, const QString& text) override {
        return Ask(Kind::QuestionWithoutIcon, text);
    }
    // Recorded as the title, a line feed and the details.
    void About(QWidget*, const QString& programTitle, const QString& details) override {
        shown_.push_back({Kind::About, programTitle + QLatin1Char('\n') + details});
    }

    const std::vector<Shown>& ShownMessages() const { return shown_; }
    int Unanswered() const { return unanswered_; }
    std::size_t PendingAnswers() const { return answers_.size(); }

private:
    bool Ask(Kind kind, const QString& text) {
        shown_.push_back({kind, text});
        if (answers_.empty()) {
            ++unanswered_;
            return false;
        }
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }

    std::deque<bool> answers_;
    std::vector<Shown> shown_;
    int unanswered_ = 0;
};

}  // namespace tessivar::app

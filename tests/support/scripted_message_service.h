// A message service for tests: it records every message and answers questions from a
// queue that the test fills before the question would be asked.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/seams/message_service.h"

namespace tessivar::app {

class ScriptedMessageService final : public MessageService {
public:
    enum class Kind { Information, Error, Question, QuestionWithoutIcon, About, TextQuestion };

    struct Shown {
        Kind kind;
        QString text;
        // A question whose default button is No: its Yes throws work away.
        bool noByDefault = false;
    };

    // The answer to the next question: true for Yes.
    void QueueAnswer(bool yes) { answers_.push_back(yes); }
    // What the next request for text gets: the text typed, or nothing for Cancel.
    void QueueText(const std::optional<QString>& text) {
        texts_.push_back({!text.has_value(), text.value_or(QString())});
    }
    // Done once, while the next message box is open, before it is answered.
    void WhileOpen(std::function<void()> action) { whileOpen_ = std::move(action); }

    void Information(QWidget*, const QString& text) override { Show(Kind::Information, text); }
    void Error(QWidget*, const QString& text) override { Show(Kind::Error, text); }
    // A question nobody queued an answer for is counted and answered No.
    bool Question(QWidget*, const QString& text) override { return Ask(Kind::Question, text); }
    // Recorded as a question, marked as one whose default is No.
    bool DiscardQuestion(QWidget*, const QString& text) override {
        return Ask(Kind::Question, text, true);
    }
    bool QuestionWithoutIcon(QWidget*, const QString& text) override {
        return Ask(Kind::QuestionWithoutIcon, text);
    }
    // Recorded as the title, a line feed and the details.
    void About(QWidget*, const QString& programTitle, const QString& details) override {
        Show(Kind::About, programTitle + QLatin1Char('\n') + details);
    }

    // Recorded as the question; the text it started from is kept as well. A request nobody
    // queued a text for is counted and cancelled.
    std::optional<QString> AskText(QWidget*, const QString& text, const QString& initial) override {
        initialTexts_.push_back(initial);
        Show(Kind::TextQuestion, text);
        if (texts_.empty()) {
            ++unanswered_;
            return std::nullopt;
        }
        const TypedText typed = texts_.front();
        texts_.pop_front();
        if (typed.cancel) {
            return std::nullopt;
        }
        return typed.text;
    }

    const std::vector<Shown>& ShownMessages() const { return shown_; }
    // The text each request for text started from, in order.
    const std::vector<QString>& InitialTexts() const { return initialTexts_; }
    int Unanswered() const { return unanswered_; }
    std::size_t PendingAnswers() const { return answers_.size(); }

private:
    void Show(Kind kind, const QString& text, bool noByDefault = false) {
        shown_.push_back({kind, text, noByDefault});
        if (whileOpen_) {
            const auto action = std::exchange(whileOpen_, nullptr);
            action();
        }
    }
    bool Ask(Kind kind, const QString& text, bool noByDefault = false) {
        Show(kind, text, noByDefault);
        if (answers_.empty()) {
            ++unanswered_;
            return false;
        }
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }

    std::function<void()> whileOpen_;
    std::deque<bool> answers_;
    struct TypedText {
        bool cancel;
        QString text;
    };
    std::deque<TypedText> texts_;
    std::vector<Shown> shown_;
    std::vector<QString> initialTexts_;
    int unanswered_ = 0;
};

}  // namespace tessivar::app

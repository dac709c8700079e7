// Asking for the age, in days, at which old run logs are deleted: the question, the reading
// of the answer as a whole number of days, and the asking again after an answer that is none.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tessivar::app {

// Asks for a line of text: the question and the text the edit box starts with; nothing when
// the user cancels.
using TextQuestion =
    std::function<std::optional<QString>(const QString& question, const QString& initial)>;
// Tells the user why an answer was refused.
using Refusal = std::function<void(const QString& text)>;

class LogAgeQuestion {
public:
    static QString Question();
    static QString RefusalText();

    // The days the answer names: a whole number from 1 to 3650 in ASCII or full-width digits
    // (as a Chinese input method types them), blanks around it ignored. Nothing for any other
    // text: a sign, a fraction, a unit, another kind of digit, a number out of range.
    static std::optional<int> ParseDays(const QString& answer);

    // Asks, starting from the current age, until the answer is a number of days (refusing each
    // other answer, which the next question starts from) or the user cancels (nothing).
    static std::optional<int> Ask(int currentDays, const TextQuestion& ask, const Refusal& refuse);
};

}  // namespace tessivar::app

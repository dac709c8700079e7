/*
 * Reads and asks for the age at which old logs are deleted. ParseDays accepts only ASCII or
 * full-width digits within kLogAgeDays' range. Ask loops over the injected question and refusal
 * callbacks until ParseDays accepts an answer or the user cancels.
 */
#include "app/options/log_age_question.h"

#include "app/options/program_options.h"

namespace tessivar::app {

namespace {

// The digit's value, ASCII or full-width; -1 for any other character.
int DigitValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return c.unicode() - u'0';
    }
    // Full-width digits are consecutive code points, so subtracting the full-width zero gives the
    // value.
    if (c.unicode() >= u'０' && c.unicode() <= u'９') {
        return c.unicode() - u'０';
    }
    return -1;
}

}  // namespace

QString LogAgeQuestion::Question() {
    return QStringLiteral("每次程式啟動時，要刪除幾天前的備份紀錄？\n請輸入 %1 到 %2 之間的天數：")
        .arg(kLogAgeDays.Least)
        .arg(kLogAgeDays.Most);
}

QString LogAgeQuestion::RefusalText() {
    return QStringLiteral("天數必須是 %1 到 %2 之間的整數。")
        .arg(kLogAgeDays.Least)
        .arg(kLogAgeDays.Most);
}

std::optional<int> LogAgeQuestion::ParseDays(const QString& answer) {
    const QString text = answer.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    int days = 0;
    for (const QChar c : text) {
        const int digit = DigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // Leading zeros are allowed ("007" gives 7); "40000" stops at its fifth digit, where 4000
        // already exceeds the maximum.
        days = days * 10 + digit;
        if (days > kLogAgeDays.Most) {
            return std::nullopt;  // and no overflow, however many digits follow
        }
    }
    // Reached by "0" or "000", which parse to 0, below the least.
    if (days < kLogAgeDays.Least) {
        return std::nullopt;
    }
    return days;
}

std::optional<int> LogAgeQuestion::Ask(int currentDays, const TextQuestion& ask,
                                       const Refusal& refuse) {
    QString initial = QString::number(currentDays);
    while (true) {
        const std::optional<QString> answer = ask(Question(), initial);
        if (!answer) {
            return std::nullopt;
        }
        if (const std::optional<int> days = ParseDays(*answer)) {
            return days;
        }
        refuse(RefusalText());
        // The rejected text, not the current value, fills the edit box next time, so the user can
        // correct it.
        initial = *answer;
    }
}

}  // namespace tessivar::app

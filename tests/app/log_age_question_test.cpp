// The age of the run logs deleted at start-up: the answer read as whole days, the question
// asked again after a refused answer, and the options menu's click that asks it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/options/log_age_question.h"
#include "app/options/options_menu_rules.h"
#include "support/scoped_environment.h"

namespace tessivar::app {
namespace {

// ParseDays trims surrounding spaces and accepts ASCII or full-width digits, even mixed, with
// leading zeros. Signs, decimals, exponents, inner spaces, suffixes, Arabic-Indic digits and CJK
// numerals all give nullopt. The range 1 to 3650 is inclusive at both ends: "3650" passes and
// "3651" does not. A twenty-digit number gives nullopt rather than wrapping into the range.
TEST(LogAgeQuestionTest, ReadsAWholeNumberOfDaysFrom1To3650) {
    const struct {
        const char* Answer;
        std::optional<int> Days;
    } cases[] = {
        {"90", 90},
        {"1", 1},
        {"3650", 3650},
        {" 30 ", 30},
        {"007", 7},
        {"３０", 30},  // full-width, as a Chinese input method types digits
        {"3０", 30},
        {"0", std::nullopt},
        {"3651", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12.5", std::nullopt},
        {"1e2", std::nullopt},
        {"30天", std::nullopt},
        {"3 0", std::nullopt},
        {"٣٠", std::nullopt},  // Arabic-Indic digits
        {"三十", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        // fromUtf8 turns the multi-byte full-width and CJK literals into their real code points
        // before ParseDays sees them.
        EXPECT_EQ(LogAgeQuestion::ParseDays(QString::fromUtf8(c.Answer)), c.Days);
    }
}

// Answers in order (nothing: Cancel); what the asking returns, what each question started
// from and how many refusals were shown.
TEST(LogAgeQuestionTest, AsksAgainFromTheRefusedAnswerUntilDaysOrCancel) {
    // Initials lists the text each question was prefilled with, in order: first the default 90,
    // then the answer the previous question refused. Its size is therefore the number of questions
    // asked.
    const struct {
        const char* What;
        std::vector<std::optional<QString>> Answers;
        std::optional<int> Days;
        QStringList Initials;
    } cases[] = {
        {"a number", {QStringLiteral("30")}, 30, {QStringLiteral("90")}},
        {"cancelled", {std::nullopt}, std::nullopt, {QStringLiteral("90")}},
        {"refused twice, then a number",
         {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral(" 45 ")},
         45,
         {QStringLiteral("90"), QStringLiteral("abc"), QStringLiteral("0")}},
        {"refused, then cancelled",
         {QStringLiteral("4000"), std::nullopt},
         std::nullopt,
         {QStringLiteral("90"), QStringLiteral("4000")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A deque lets each question consume the next scripted answer from the front.
        std::deque<std::optional<QString>> answers(c.Answers.begin(), c.Answers.end());
        QStringList initials;
        QStringList refusals;
        // The 90 is the starting answer; the first callback answers a question and returns nullopt
        // for Cancel, and the second receives each refusal.
        const std::optional<int> days = LogAgeQuestion::Ask(
            90,
            [&](const QString& question, const QString& initial) {
                EXPECT_TRUE(question.contains(QStringLiteral("1 到 3650")));
                initials << initial;
                std::optional<QString> answer = answers.front();
                answers.pop_front();
                return answer;
            },
            [&](const QString& text) { refusals << text; });
        // A valid answer ends the asking with its days, even with spaces around it: " 45 " gives
        // 45. Cancel ends it with nullopt.
        EXPECT_EQ(days, c.Days);
        EXPECT_EQ(initials, c.Initials);
        // An empty script proves Ask stopped after a valid answer or a Cancel, with no question
        // left over.
        EXPECT_TRUE(answers.empty());
        // Every question but the last is followed by one refusal, since the last ends in days or
        // Cancel. In "refused twice, then a number", three questions give two refusals.
        EXPECT_EQ(refusals.size(), c.Initials.size() - 1);
        for (const QString& refusal : refusals) {
            EXPECT_EQ(refusal, QStringLiteral("天數必須是 1 到 3650 之間的整數。"));
        }
    }
}

// With no INI file the option starts off at 90 days. A click while off asks, and a click while on
// turns the option off without asking.
TEST(LogAgeQuestionTest, TheMenuClickAsksWhenOffAndTurnsOffWithoutAsking) {
    QTemporaryDir dir;
    // Points the session configuration folder at the temporary folder, so the autostart entry the
    // rules are built with lies there too.
    const testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", dir.path().toStdString());
    const QString ini = dir.filePath(QStringLiteral("Morvane.ini"));
    OptionsMenuRules rules(SettingsStore(ini),
                           AutostartEntry(QStringLiteral("/x"), AutostartEntry::UserEntryFile()));
    rules.ReadOptions();
    std::deque<std::optional<QString>> answers;
    int asked = 0;
    // The third click below runs with no answer scripted; asked staying at 2 shows it was not
    // asked.
    const auto click = [&] {
        rules.ClickLogCleanup(
            [&](const QString&, const QString&) {
                ++asked;
                std::optional<QString> answer = answers.front();
                answers.pop_front();
                return answer;
            },
            [](const QString&) {});
    };
    const auto caption = [&] { return rules.Caption(ProgramOption::AutoDeleteLogs); };
    // The caption names the age even while the option is off.
    EXPECT_EQ(caption(), QStringLiteral("自動刪除 90 天前的備份紀錄"));

    // Cancelled: still off, the age as it was.
    answers = {std::nullopt};
    click();
    EXPECT_FALSE(rules.Ticked(ProgramOption::AutoDeleteLogs));
    // A cancelled question changes neither the tick nor the age.
    EXPECT_EQ(rules.LogAgeDays(), 90);

    answers = {QStringLiteral("30")};
    click();
    EXPECT_TRUE(rules.Ticked(ProgramOption::AutoDeleteLogs));
    EXPECT_EQ(rules.LogAgeDays(), 30);
    EXPECT_EQ(caption(), QStringLiteral("自動刪除 30 天前的備份紀錄"));
    EXPECT_EQ(asked, 2);

    // Off without a question; the age stays for the next time and reaches the store.
    click();
    EXPECT_FALSE(rules.Ticked(ProgramOption::AutoDeleteLogs));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(caption(), QStringLiteral("自動刪除 30 天前的備份紀錄"));
    // Storing writes the age though the option is now off, so a fresh store reads 30 back.
    ASSERT_TRUE(rules.StoreOptions());
    EXPECT_EQ(SettingsStore(ini).Read().LogAgeDays, 30);
}

}  // namespace
}  // namespace tessivar::app

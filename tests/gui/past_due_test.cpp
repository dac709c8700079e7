/*
 * Tests the past-due prompt on three levels. PastDueCountdown is the title countdown. FrmPastDue
 * is the dialog, whose ticks the test drives by calling OnTick. PastDuePrompt is the modal
 * adapter, run with a 2 ms interval and a PromptScript that picks which button, if any, is
 * clicked. The countdown keeps the title blank through the first tick, then after n ticks shows
 * 20−n seconds, ending exactly at tick 20. Answers come back as Later and TimeOut, and TimeOut is
 * true only when the countdown ran out unanswered.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app/runs/past_due_countdown.h"
#include "prompt_script.h"
#include "ui/frm_past_due.h"
#include "ui/past_due_prompt.h"

namespace tessivar::ui {
namespace {

using namespace std::chrono_literals;
using app::PastDueCountdown;

// Builds the expected title for a given number of seconds, so tests need not repeat the whole
// caption.
std::string CountdownTitle(int seconds) {
    return "Tessivar將於 " + std::to_string(seconds) + " 秒後將會立即執行【立刻備份】";
}

TEST(PastDueCountdownTest, TitleIsBlankForOneTickThenCountsFromEighteenToZero) {
    struct Case {
        int ticks;
        std::string title;
        bool expired;
    };
    // After n ticks from the second on, the title shows 20−n seconds: 2 ticks give 18, 19 give 1,
    // and 20 give 0 and expire.
    const Case cases[] = {
        {0, " ", false},
        {1, " ", false},
        {2, CountdownTitle(18), false},
        {19, CountdownTitle(1), false},
        {20, CountdownTitle(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        PastDueCountdown countdown("立刻備份");
        int endings = 0;
        for (int i = 0; i < c.ticks; ++i) {
            // Tick answers true only on the tick that ends the countdown, so endings is at most
            // one.
            endings += countdown.Tick() ? 1 : 0;
        }
        EXPECT_EQ(countdown.Title(), c.title);
        EXPECT_EQ(countdown.Expired(), c.expired);
        EXPECT_EQ(endings, c.expired ? 1 : 0);
    }
}

TEST(PastDueCountdownTest, EndsOnceAndFreezesForGood) {
    PastDueCountdown over("立刻備份");
    for (int i = 0; i < 25; ++i) {
        over.Tick();
    }
    // Calls past the end no longer count, so 25 calls leave 20 ticks.
    EXPECT_EQ(over.Ticks(), 20);
    EXPECT_FALSE(over.Tick());

    PastDueCountdown frozen("立刻備份");
    for (int i = 0; i < 5; ++i) {
        frozen.Tick();
    }
    // Frozen after 5 ticks, the title stays at 20−5 = 15 seconds and never expires, however many
    // ticks follow.
    frozen.Freeze();
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(frozen.Tick());
    }
    EXPECT_EQ(frozen.Title(), CountdownTitle(15));
    EXPECT_FALSE(frozen.Expired());
}

// The prompt shown without its own timer running: the test drives the ticks.
class FrmPastDueTest : public ::testing::Test {
protected:
    static std::string Message(const std::string& jobName) {
        return "Tessivar發現到【" + jobName +
               "】在【2024/3/1 上午 09:00:00】時間內並未做備份，您要：";
    }
    FrmPastDue& Show(bool defLater, const std::string& jobName = "文件") {
        const MissedRunQuestion question{Message(jobName), defLater ? "稍後備份" : "立刻備份",
                                         defLater};
        // With an hour given here, the countdown moves only through Tick during a test.
        prompt_ = std::make_unique<FrmPastDue>(question, nullptr, std::chrono::hours(1));
        // Each Show replaces prompt_, which destroys any prompt from an earlier case.
        prompt_->show();
        return *prompt_;
    }
    QPushButton* Button(const char* name) const {
        return prompt_->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            // OnTick is called directly, just as the prompt's timer would call it.
            prompt_->OnTick();
        }
    }

    std::unique_ptr<FrmPastDue> prompt_;
};

TEST_F(FrmPastDueTest, ShowsTheQuestionWithTheDefaultButton) {
    for (const bool defLater : {false, true}) {
        SCOPED_TRACE(defLater);
        FrmPastDue& prompt = Show(defLater);
        const auto* label = prompt.findChild<QLabel*>(QStringLiteral("lblMsg"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Tessivar發現到【文件】在【2024/3/1 上午 09:00:00】"
                                                "時間內並未做備份，您要："));
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(Button("btnNow")->text(), QStringLiteral("立即備份(&N)"));
        EXPECT_EQ(Button("btnLater")->text(), QStringLiteral("稍後備份(&L)"));
        EXPECT_EQ(Button("btnNow")->isDefault(), !defLater);
        EXPECT_EQ(Button("btnLater")->isDefault(), defLater);
        // Without a close button or system menu, only the two buttons can close it.
        EXPECT_FALSE(prompt.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(prompt.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        EXPECT_TRUE(prompt.findChild<QTimer*>(QStringLiteral("timDelay"))->isActive());
    }
}

// The text a label presents to the eye and to a screen reader, markup applied.
QString PresentedText(QLabel* label) {
    // A label without an accessible interface yields an empty string, which then fails the
    // comparison.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(FrmPastDueTest, AJobNameWithMarkupShowsAsItIsWritten) {
    // Each name holds markup that would change the look if rendered. The label must show it as the
    // literal text.
    const char* names[] = {
        "<b>x</b>",
        "<img src=\"nowhere.png\" width=\"400\" height=\"300\">",
        "<a href=\"https://example.com\">here</a>",
        "a &lt; b",
        "<h1>big</h1><br>next",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        FrmPastDue& prompt = Show(false, name);
        auto* label = prompt.findChild<QLabel*>(QStringLiteral("lblMsg"));
        ASSERT_NE(label, nullptr);
        const QString literal = QString::fromStdString(Message(name));
        EXPECT_EQ(label->text().toStdString(), literal.toStdString());
        // The screen reader must get the literal text as well, not a rendered version of it.
        EXPECT_EQ(PresentedText(label).toStdString(), literal.toStdString());
        // An image tag laid out as an image would make the prompt 300 pixels taller.
        EXPECT_LT(label->height(), 200);
    }
}

TEST_F(FrmPastDueTest, LeftAloneAnswersWithTheDefaultAfterTwentyTicks) {
    for (const bool defLater : {false, true}) {
        SCOPED_TRACE(defLater);
        FrmPastDue& prompt = Show(defLater);
        const std::string action = defLater ? "稍後備份" : "立刻備份";
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral(" "));
        // The first tick leaves the title blank and the second shows 18. Seventeen more make 19
        // with the prompt still open, and the 20th closes it with TimeOut and the default answer.
        Tick(1);
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral(" "));
        Tick(1);
        EXPECT_EQ(prompt.windowTitle().toStdString(),
                  "Tessivar將於 18 秒後將會立即執行【" + action + "】");
        Tick(17);
        EXPECT_TRUE(prompt.isVisible());
        Tick(1);
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_TRUE(prompt.TimeOut());
        EXPECT_EQ(prompt.Later(), defLater);
        EXPECT_FALSE(prompt.findChild<QTimer*>(QStringLiteral("timDelay"))->isActive());
    }
}

TEST_F(FrmPastDueTest, KeysAnswerWithoutTimeOut) {
    struct Case {
        bool defLater;
        Qt::Key key;
        bool later;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    // Return and Enter pick the default, and Escape always answers later. Alt with a button's
    // access key picks that button whatever the default.
    const Case cases[] = {
        {false, Qt::Key_Return, false},
        {false, Qt::Key_Enter, false},
        {true, Qt::Key_Return, true},
        {false, Qt::Key_Escape, true},
        {true, Qt::Key_Escape, true},
        // The buttons' access keys, whichever is the default.
        {true, Qt::Key_N, false, Qt::AltModifier},
        {false, Qt::Key_L, true, Qt::AltModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.defLater << " key " << c.key);
        FrmPastDue& prompt = Show(c.defLater);
        prompt.activateWindow();  // access keys reach the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt));
        // Three ticks leave the countdown running, showing 17, when the key arrives.
        Tick(3);
        // The key goes to the focused control when there is one, otherwise to the prompt itself.
        QWidget* target = prompt.focusWidget() != nullptr ? prompt.focusWidget() : &prompt;
        QTest::keyClick(target, c.key, c.modifiers);
        // An access key clicks its button as a mouse would, after a moment pressed.
        EXPECT_TRUE(QTest::qWaitFor([&prompt] { return !prompt.isVisible(); }));
        EXPECT_EQ(prompt.Later(), c.later);
        EXPECT_FALSE(prompt.TimeOut());
    }
}

TEST_F(FrmPastDueTest, BackgroundClickFreezesTheCountdownButTheLabelDoesNot) {
    FrmPastDue& prompt = Show(false);
    Tick(3);
    // Clicking the label does not freeze the count: four ticks in all give 20−4 = 16.
    QTest::mouseClick(prompt.findChild<QLabel*>(QStringLiteral("lblMsg")), Qt::LeftButton);
    Tick(1);
    EXPECT_EQ(prompt.windowTitle().toStdString(), CountdownTitle(16));

    // A click on the dialog's own background at (3, 3) freezes the countdown and stops timDelay,
    // so 40 further ticks leave the title at 16.
    QTest::mouseClick(&prompt, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(prompt.findChild<QTimer*>(QStringLiteral("timDelay"))->isActive());
    Tick(40);
    EXPECT_EQ(prompt.windowTitle().toStdString(), CountdownTitle(16));
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_FALSE(prompt.TimeOut());

    QTest::mouseClick(Button("btnNow"), Qt::LeftButton);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_FALSE(prompt.Later());
    EXPECT_FALSE(prompt.TimeOut());
}

TEST_F(FrmPastDueTest, OnlyAButtonClosesIt) {
    FrmPastDue& prompt = Show(false);
    // close is refused and reject does not hide it either, so only a button answers.
    EXPECT_FALSE(prompt.close());
    prompt.reject();
    EXPECT_TRUE(prompt.isVisible());

    QTest::mouseClick(Button("btnLater"), Qt::LeftButton);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(prompt.Later());
    EXPECT_FALSE(prompt.TimeOut());
}

// The adapter the loader calls: a modal prompt on its own timer, answered or left alone.
TEST(PastDuePromptTest, AsksModallyAndReturnsTheAnswer) {
    struct Case {
        QString click;
        MissedRunAnswer answer;
    };
    // An empty click means no button is pressed, so the 2 ms ticks run the countdown out and the
    // answer is TimeOut with Later false.
    const Case cases[] = {
        {QString(), {false, true}},
        {QStringLiteral("btnLater"), {true, false}},
        {QStringLiteral("btnNow"), {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        PromptScript script({c.click});
        PastDuePrompt prompt(nullptr, 2ms);
        const MissedRunAnswer answer =
            prompt.Ask(MissedRunQuestion{"Tessivar發現到【文件】…", "立刻備份", false});
        EXPECT_EQ(answer.Later, c.answer.Later);
        EXPECT_EQ(answer.TimeOut, c.answer.TimeOut);
        // Each Ask shows the prompt exactly once.
        EXPECT_EQ(script.Shown(), 1);
    }
}

}  // namespace
}  // namespace tessivar::ui

// Answers the missed-run prompts that appear while a test runs: each prompt, when it is
// shown, gets the next scripted button clicked ("btnNow", "btnLater"), or is left alone
// to count down when the script says "" or has run out.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <vector>

class PromptScript final : public QObject {
public:
    explicit PromptScript(std::deque<QString> buttons = {}) : buttons_(std::move(buttons)) {
        qApp->installEventFilter(this);
    }
    ~PromptScript() override { qApp->removeEventFilter(this); }

    int Shown() const { return static_cast<int>(messages_.size()); }
    const std::vector<QString>& Messages() const { return messages_; }
    const std::vector<QString>& DefaultButtons() const { return defaultButtons_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() ||
            watched->objectName() != QLatin1String("FrmPastDue")) {
            return false;
        }
        auto* prompt = static_cast<QWidget*>(watched);
        const auto* label = prompt->findChild<QLabel*>(QStringLiteral("lblMsg"));
        messages_.push_back(label != nullptr ? label->text() : QString());
        QString defaultButton;
        for (const auto* button : prompt->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                defaultButton = button->objectName();
            }
        }
        defaultButtons_.push_back(defaultButton);

        QString next;
        if (!buttons_.empty()) {
            next = buttons_.front();
            buttons_.pop_front();
        }
        if (!next.isEmpty()) {
            // Clicked once the modal loop runs, as a user would.
            QTimer::singleShot(0, prompt, [target = QPointer<QWidget>(prompt), next] {
                if (target == nullptr) {
                    return;
                }
                if (auto* button = target->findChild<QPushButton*>(next)) {
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            });
        }
        return false;
    }

private:
    std::deque<QString> buttons_;
    std::vector<QString> messages_;
    std::vector<QString> defaultButtons_;
};

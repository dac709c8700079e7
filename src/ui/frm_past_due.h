// The missed-run prompt: names a job whose run was missed and offers to back up now or
// later; left alone it gives its default answer after twenty ticks.
#pragma once

#include <QDialog>
#include <chrono>

#include "app/runs/past_due_countdown.h"
#include "jobs/missed_run_prompt.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tessivar::ui {

class FrmPastDue final : public QDialog {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTickInterval{1000};

    FrmPastDue(const MissedRunQuestion& question, QWidget* parent = nullptr,
               std::chrono::milliseconds tickInterval = kTickInterval);

    bool Later() const { return later_; }
    bool TimeOut() const { return timeOut_; }
    const app::PastDueCountdown& Countdown() const { return countdown_; }

public slots:
    // One tick of timDelay.
    void OnTick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

public:
    // QDialog ends itself here on Esc and on a close request; only the buttons answer.
    void reject() override;

private:
    void Answer(bool later);
    QPushButton* DefaultButton() const;

    bool laterIsDefault_;
    bool later_ = false;
    bool timeOut_ = false;
    bool answered_ = false;
    app::PastDueCountdown countdown_;
    QLabel* messageLabel_;
    QPushButton* runNowButton_;
    QPushButton* laterButton_;
    QTimer* countdownTimer_;
};

}  // namespace tessivar::ui

// The loader's missed-run question, asked with the modal countdown prompt.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>

#include "jobs/missed_run_prompt.h"
#include "ui/frm_past_due.h"

namespace tessivar::ui {

class PastDuePrompt final : public MissedRunPrompt {
public:
    // tickInterval sets the countdown's step; by default it is the dialog's own interval.
    explicit PastDuePrompt(QWidget* parent,
                           std::chrono::milliseconds tickInterval = FrmPastDue::kTickInterval)
        : parent_(parent), tickInterval_(tickInterval) {}

    MissedRunAnswer Ask(const MissedRunQuestion& question) override;

private:
    // QPointer becomes null if the parent widget is deleted, so Ask never passes a dangling
    // parent.
    QPointer<QWidget> parent_;
    std::chrono::milliseconds tickInterval_;
};

}  // namespace tessivar::ui

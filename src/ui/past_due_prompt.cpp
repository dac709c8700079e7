/*
 * Shows the modal countdown dialog and turns its result into the loader's answer.
 */
#include "ui/past_due_prompt.h"

namespace tessivar::ui {

MissedRunAnswer PastDuePrompt::Ask(const MissedRunQuestion& question) {
    FrmPastDue prompt(question, parent_, tickInterval_);
    prompt.exec();
    return MissedRunAnswer{prompt.Later(), prompt.TimeOut()};
}

}  // namespace tessivar::ui

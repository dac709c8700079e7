/*
 * Counts the missed-run prompt down by ticks and builds its title from the ticks left.
 */
#include "app/runs/past_due_countdown.h"

#include <utility>

namespace tessivar::app {

PastDueCountdown::PastDueCountdown(std::string defActionDesc)
    : defActionDesc_(std::move(defActionDesc)) {}

bool PastDueCountdown::Tick() {
    if (frozen_ || Expired()) {
        return false;
    }
    ++ticks_;
    return Expired();
}

std::string PastDueCountdown::Title() const {
    if (ticks_ < 2) {
        return " ";
    }
    // With ticks_ at 2 the title shows 18, and it reaches 0 at the twentieth tick.
    return "Tessivar將於 " + std::to_string(kTicks - ticks_) + " 秒後將會立即執行【" +
           defActionDesc_ + "】";
}

}  // namespace tessivar::app

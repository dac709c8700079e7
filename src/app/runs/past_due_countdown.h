// The countdown of the missed-run prompt: twenty ticks, then the default answer.
#pragma once

#include <string>

namespace tessivar::app {

class PastDueCountdown {
public:
    static constexpr int kTicks = 20;

    explicit PastDueCountdown(std::string defActionDesc);

    // Counts one tick unless the countdown is frozen or over; true when this tick ends it.
    bool Tick();
    // A click on the prompt's background: the title keeps its number, no time-out follows.
    void Freeze() { frozen_ = true; }

    int Ticks() const { return ticks_; }
    bool Frozen() const { return frozen_; }
    bool Expired() const { return ticks_ >= kTicks; }

    // One blank before the second tick; then "Tessivar將於 18 秒後將會立即執行【立刻備份】"
    // counting down to 0.
    std::string Title() const;

private:
    std::string defActionDesc_;
    int ticks_ = 0;
    bool frozen_ = false;
};

}  // namespace tessivar::app

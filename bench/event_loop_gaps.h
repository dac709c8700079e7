// A precise 10 ms timer on the window's thread that notes the longest gap between two of
// its ticks: how long the event loop kept everything else waiting. Used by the window's
// probes.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tessivar::bench {

class EventLoopGaps {
public:
    static constexpr int kInterval = 10;             // ms
    static constexpr qint64 kSlowGap = 100'000'000;  // ns

    EventLoopGaps() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kInterval);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }

    // Starts the timer and the clock that every figure is measured on; the figures of an
    // earlier start are forgotten.
    void Start() {
        since_.start();
        lastTick_ = 0;
        longestGap_ = 0;
        longestGapEnd_ = 0;
        ticks_ = 0;
        slowGaps_ = 0;
        timer_.start();
    }
    void Stop() { timer_.stop(); }

    // Nanoseconds since Start.
    qint64 Elapsed() const { return since_.nsecsElapsed(); }
    qint64 LongestGap() const { return longestGap_; }
    // When the longest gap ended, in nanoseconds since Start.
    qint64 LongestGapEnd() const { return longestGapEnd_; }
    long Ticks() const { return ticks_; }
    // Gaps longer than 100 ms.
    long SlowGaps() const { return slowGaps_; }

private:
    void Tick() {
        const qint64 now = since_.nsecsElapsed();
        const qint64 gap = now - lastTick_;
        if (gap > longestGap_) {
            longestGap_ = gap;
            longestGapEnd_ = now;
        }
        slowGaps_ += gap > kSlowGap ? 1 : 0;
        lastTick_ = now;
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer since_;
    qint64 lastTick_ = 0;
    qint64 longestGap_ = 0;
    qint64 longestGapEnd_ = 0;
    long ticks_ = 0;
    long slowGaps_ = 0;
};

// The probes draw on Qt's offscreen platform unless the caller chose one.
inline void UseOffscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

}  // namespace tessivar::bench

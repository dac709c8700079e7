// Hands a function to the thread of a QObject through that thread's event queue (a queued
// call), for a worker that reports to the window. Qt's queue orders the hand-over with a
// lock of its own, out of ThreadSanitizer's sight (Qt is not built with it); under the
// sanitizer the hand-over is announced to it, so that everything the sending thread did
// before the call counts as done before the function runs.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TESSIVAR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESSIVAR_THREAD_SANITIZER 1
#endif
#endif

#ifdef TESSIVAR_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace tessivar::app {

#ifdef TESSIVAR_THREAD_SANITIZER
namespace queued_call {

// The address every hand-over is announced on.
inline char handOver;

// The call as Qt stores it: moved into Qt's storage (the last step before Qt queues it),
// it announces the hand-over; run, it takes it before it touches anything it carries.
template <typename Function>
class AnnouncedCall {
public:
    explicit AnnouncedCall(Function function) : function_(std::move(function)) {}
    AnnouncedCall(AnnouncedCall&& other) noexcept : function_(std::move(other.function_)) {
        __tsan_release(&handOver);
    }
    void operator()() {
        __tsan_acquire(&handOver);
        function_();
    }

private:
    Function function_;
};

}  // namespace queued_call
#endif

template <typename Function>
void PostQueued(QObject* receiver, Function function) {
#ifdef TESSIVAR_THREAD_SANITIZER
    QMetaObject::invokeMethod(receiver, queued_call::AnnouncedCall<Function>(std::move(function)),
                              Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::move(function), Qt::QueuedConnection);
#endif
}

}  // namespace tessivar::app

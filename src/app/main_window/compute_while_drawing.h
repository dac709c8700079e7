// Work that the window must wait for but that may take seconds (walking a backup on a stick
// or a share): it runs on a thread of its own while the window thread keeps drawing. User
// input waits meanwhile, as it does under a question box.
#pragma once

#include <QEventLoop>
#include <thread>
#include <utility>

#include "app/runs/queued_call.h"

namespace tessivar::app {

template <typename Work>
auto ComputeWhileDrawing(Work work) -> decltype(work()) {
    decltype(work()) result{};
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        // Queued to the loop's thread: if it comes before exec() starts, exec() takes it.
        PostQueued(&loop, [&loop] { loop.quit(); });
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

}  // namespace tessivar::app

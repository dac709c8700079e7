/*
 * Runs one job's preview on thread_ and brings its findings back to the owner's thread.
 * ListedItems collects listable reports up to the row limit, then a queued call stores items,
 * count and result and emits finished. The destructor sets stop_ and joins.
 */
#include "app/runs/preview_worker.h"

#include <utility>

#include "app/runs/preview_rules.h"
#include "app/runs/queued_call.h"
#include "engine/preview_text.h"

namespace tessivar::app {
namespace {

// Keeps what the dialog can list; past its limit, only counts.
struct ListedItems final : ItemSink {
    void OnItem(const ItemReport& report) override {
        if (!PreviewListsItem(report)) {
            return;
        }
        // With the limit at 10000, the 10001st listable item only raises notListed.
        if (items.size() < kPreviewRowLimit) {
            items.push_back(report);
        } else {
            ++notListed;
        }
    }
    bool TakesUnchanged() const override { return false; }
    std::vector<ItemReport> items;
    std::size_t notListed = 0;
};

}  // namespace

PreviewWorker::PreviewWorker(const JobRecord& job, const Clock& clock, QObject* parent)
    : QObject(parent), job_(job), clock_(clock.Now()) {}

PreviewWorker::~PreviewWorker() {
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PreviewWorker::Start() {
    // A second Start, whether the preview is running or has finished, does nothing.
    if (thread_.joinable() || finished_) {
        return;
    }
    thread_ = std::thread([this] {
        ListedItems sink;
        PreviewResult result = PreviewJob(job_, PreviewEnvironment{clock_, stop_, &sink, faults_});
        // Handed to the window's thread; a worker destroyed meanwhile drops it.
        PostQueued(this, [this, items = std::move(sink.items), notListed = sink.notListed,
                          result = std::move(result)]() mutable {
            // Posting is the thread's last step, so this join may only briefly wait for it to
            // return before thread_ is freed.
            if (thread_.joinable()) {
                thread_.join();
            }
            items_ = std::move(items);
            notListed_ = notListed;
            result_ = std::move(result);
            finished_ = true;
            emit finished();
        });
    });
}

}  // namespace tessivar::app

/*
 * Reads a run log on a background thread and posts each chunk to the object's thread with
 * PostQueued; the mutex-guarded pieceWaiting_ flag keeps at most one posted chunk untaken. With a
 * key, the chunk's lines go to a RunSectionFinder until it names a line; otherwise Finish decides
 * at the end.
 */
#include "app/log_loader.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/queued_call.h"

namespace tessivar::app {

LogLoader::~LogLoader() {
    {
        // stop_ is set under the lock so that a reader blocked in WaitForWindow wakes and returns
        // before the join.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    taken_.notify_all();
    if (reader_.joinable()) {
        reader_.join();
    }
}

void LogLoader::Start(std::unique_ptr<RunLogChunks> chunks, std::optional<RunSectionKey> key) {
    if (reader_.joinable()) {
        return;
    }
    loading_ = true;
    reader_ = std::thread([this, chunks = std::move(chunks), key = std::move(key)]() mutable {
        Read(std::move(chunks), std::move(key));
    });
}

bool LogLoader::WaitForWindow() {
    std::unique_lock lock(mutex_);
    // Waits until the window's queued call has cleared pieceWaiting_, then claims the slot for the
    // next post.
    taken_.wait(lock, [this] { return stop_ || !pieceWaiting_; });
    if (stop_) {
        return false;
    }
    pieceWaiting_ = true;
    return true;
}

void LogLoader::Read(std::unique_ptr<RunLogChunks> chunks, std::optional<RunSectionKey> key) {
    std::optional<RunSectionFinder> finder;
    if (key) {
        finder.emplace(std::move(*key));
    }
    bool told = false;
    std::string text;
    while (chunks->Next(text)) {
        std::optional<int> section;
        if (finder && !told) {
            for (std::size_t start = 0; start < text.size() && !section;) {
                const std::size_t end = text.find('\n', start);
                section = finder->Feed(std::string_view(text).substr(start, end - start));
                start = end + 1;
            }
            // Once a line is named, later chunks are not scanned and Finish is skipped.
            told = section.has_value();
        }
        if (!WaitForWindow()) {
            return;
        }
        PostQueued(this, [this, piece = QString::fromStdString(text), section] {
            emit chunkRead(piece);
            if (section) {
                emit sectionFound(*section);
            }
            {
                std::lock_guard lock(mutex_);
                // Cleared on the window's thread after emitting, so the next chunk is posted only
                // after this one is shown.
                pieceWaiting_ = false;
            }
            taken_.notify_all();
        });
    }
    const std::optional<int> section = finder && !told ? finder->Finish() : std::nullopt;
    if (!WaitForWindow()) {
        return;
    }
    PostQueued(this, [this, section, error = chunks->ErrorCode()] {
        loading_ = false;
        if (section) {
            emit sectionFound(*section);
        }
        emit finished(error);
    });
}

}  // namespace tessivar::app

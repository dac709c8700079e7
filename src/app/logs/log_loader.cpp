#include "app/logs/log_loader.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/runs/queued_call.h"

namespace tessivar::app {

namespace {

// The most lines the window is handed at once: adding them to the text takes some 20 ms.
constexpr int kPieceLines = 2000;

// Where the piece that begins at start ends: after its kPieceLines-th line, or at the end.
std::size_t PieceEnd(const std::string& text, std::size_t start) {
    std::size_t end = start;
    for (int line = 0; line < kPieceLines && end < text.size(); ++line) {
        const std::size_t lineEnd = text.find('\n', end);
        end = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    }
    return end;
}

}  // namespace

LogLoader::~LogLoader() {
    {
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
            told = section.has_value();
        }
        // The window's work for a piece grows with its lines: a piece of short lines is
        // handed over in parts. The run's first line is told with the chunk's last part, once
        // the window holds every line of the chunk.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = PieceEnd(text, start);
            if (!WaitForWindow()) {
                return;
            }
            const bool last = end == text.size();
            PostQueued(this, [this,
                              piece = QString::fromUtf8(text.data() + start,
                                                        static_cast<qsizetype>(end - start)),
                              section = last ? section : std::nullopt] {
                emit chunkRead(piece);
                if (section) {
                    emit sectionFound(*section);
                }
                {
                    std::lock_guard lock(mutex_);
                    pieceWaiting_ = false;
                }
                taken_.notify_all();
            });
            start = end;
        }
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

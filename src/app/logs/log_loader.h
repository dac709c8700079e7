// Reads a run log on a thread of its own and hands it to the window a piece at a time, so
// that the window shows a long log while it is read and never waits for the disk. The
// reader keeps at most one piece ready ahead of the window: a log that reads faster than
// the window can show it never floods the window's event queue.
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "log/run_log_reader.h"
#include "log/run_log_sections.h"

namespace tessivar::app {

class LogLoader final : public QObject {
    Q_OBJECT

public:
    explicit LogLoader(QObject* parent = nullptr) : QObject(parent) {}
    // Stops the reader (it ends after the piece it is reading) and waits for it.
    ~LogLoader() override;
    LogLoader(const LogLoader&) = delete;
    LogLoader& operator=(const LogLoader&) = delete;

    // Starts reading the opened log; with a key, the line on which that run's part begins
    // is told as well. Once only.
    void Start(std::unique_ptr<RunLogChunks> chunks, std::optional<RunSectionKey> key);
    // Still reading: finished has not been emitted yet.
    bool Loading() const { return loading_; }

signals:
    // The next piece: whole lines, each ending in LF.
    void chunkRead(const QString& text);
    // The run's part begins on this line (counted from 0), which an earlier chunkRead holds.
    void sectionFound(int line);
    // The whole log has been handed over, or a read failed (its errno).
    void finished(int errorCode);

private:
    void Read(std::unique_ptr<RunLogChunks> chunks, std::optional<RunSectionKey> key);
    // Waits until the window has taken the piece handed over before; false when stopped.
    bool WaitForWindow();

    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable taken_;
    bool pieceWaiting_ = false;
    bool stop_ = false;
    bool loading_ = false;
};

}  // namespace tessivar::app

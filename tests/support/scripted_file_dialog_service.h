// A file-dialog service for tests: it records every request and answers from a queue that
// the test fills before the dialog would open.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "app/seams/file_dialog_service.h"

namespace tessivar::app {

class ScriptedFileDialogService final : public FileDialogService {
public:
    // The path the next dialog returns; the empty text cancels it.
    void QueueAnswer(QString path) { answers_.push_back(std::move(path)); }
    // Done once, while the next dialog is open, before it is answered.
    void WhileOpen(std::function<void()> action) { whileOpen_ = std::move(action); }

    // A dialog nobody queued an answer for is counted and cancelled.
    QString Choose(QWidget*, const FileDialogRequest& request) override {
        requests_.push_back(request);
        if (whileOpen_) {
            const auto action = std::exchange(whileOpen_, nullptr);
            action();
        }
        if (answers_.empty()) {
            ++unanswered_;
            return QString();
        }
        QString path = answers_.front();
        answers_.pop_front();
        return path;
    }

    const std::vector<FileDialogRequest>& Requests() const { return requests_; }
    int Unanswered() const { return unanswered_; }

private:
    std::function<void()> whileOpen_;
    std::deque<QString> answers_;
    std::vector<FileDialogRequest> requests_;
    int unanswered_ = 0;
};

}  // namespace tessivar::app

// The desktop notification a finished backup asks for: it speaks up when files failed or
// the run was refused (a missing source, an ftp address, a sync that would not delete), all
// of which count as failures, whether the scheduler or the user started the run. Its title
// says which.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "engine/run_driver.h"

namespace tessivar::app {

struct RunNotice {
    QString Title;
    QString Text;
    // The run's log file, opened when the user activates the notification.
    std::string LogFile;
};

std::optional<RunNotice> NoticeForRun(const RunResult& result, bool startedByScheduler);

// A due job waits for the disk its backup goes to (folder: where that disk is mounted).
RunNotice NoticeForDiskWait(const QString& jobName, const QString& folder);

// Shows run notices on the desktop and reports which one the user activated. Tests hand
// in one that records; the program uses the tray's messages or the desktop's
// notification service.
class Notifier {
public:
    using Activated = std::function<void(const std::string& logFile)>;

    virtual ~Notifier() = default;
    virtual void Show(const RunNotice& notice) = 0;
    void SetActivated(Activated activated) { activated_ = std::move(activated); }

protected:
    void Activate(const std::string& logFile) const {
        if (activated_) {
            activated_(logFile);
        }
    }

private:
    Activated activated_;
};

}  // namespace tessivar::app

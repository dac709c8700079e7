// Tells the window when the mount table changes: a disk plugged in and mounted by the
// desktop, a network share or a FUSE file system mounted, or any of them gone. It sleeps
// in the event loop until the kernel signals a change, so it costs nothing while idle.
#pragma once

#include <QObject>
#include <string>

#include "platform/mount_table_watch.h"

class QSocketNotifier;

namespace tessivar::app {

class MountWatcher final : public QObject {
    Q_OBJECT

public:
    explicit MountWatcher(const std::string& mountTable = kMountInfoPath,
                          QObject* parent = nullptr);

    // False when the table could not be opened: no change is ever told.
    bool Watching() const { return notifier_ != nullptr; }

signals:
    void changed();

private:
    MountTableWatch watch_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tessivar::app

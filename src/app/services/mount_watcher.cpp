#include "app/services/mount_watcher.h"

#include <QSocketNotifier>

namespace tessivar::app {

MountWatcher::MountWatcher(const std::string& mountTable, QObject* parent)
    : QObject(parent), watch_(mountTable) {
    if (watch_.Descriptor() < 0) {
        return;
    }
    // POLLPRI is the "exception" condition; the table is always readable, so a read
    // notifier would wake the event loop without end.
    notifier_ = new QSocketNotifier(watch_.Descriptor(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::changed);
}

}  // namespace tessivar::app

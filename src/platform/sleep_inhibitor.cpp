#include "platform/sleep_inhibitor.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessivar {
namespace {

// A run must never wait long for the bus: a missing logind answers at once, a hung one
// costs this much once per run.
constexpr int kCallTimeoutMs = 3000;

// Cancels its GCancellable when the time is up, so that the connection's handshake, which
// has no time-out of its own, cannot hang on a bus that takes the connection and never
// answers.
class CancelAfter {
public:
    explicit CancelAfter(std::chrono::milliseconds timeOut)
        : cancellable_(g_cancellable_new()), watch_([this, timeOut] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, timeOut, [this] { return finished_; })) {
                  g_cancellable_cancel(cancellable_);
              }
          }) {}
    ~CancelAfter() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        watch_.join();
        g_object_unref(cancellable_);
    }
    CancelAfter(const CancelAfter&) = delete;
    CancelAfter& operator=(const CancelAfter&) = delete;

    GCancellable* Get() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watch_;
};

// A connection of its own to the system bus ($DBUS_SYSTEM_BUS_ADDRESS when set), so that
// nothing of it outlives the call; null when there is no bus.
GDBusConnection* ConnectToSystemBus(GCancellable* cancellable) {
    const char* address = g_getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return g_dbus_connection_new_for_address_sync(
        address != nullptr && *address != '\0' ? address : "unix:path=/run/dbus/system_bus_socket",
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, nullptr);
}

}  // namespace

SleepInhibitor::~SleepInhibitor() {
    Release();
}

bool SleepInhibitor::Acquire(const std::string& why) {
    if (Held()) {
        return true;
    }
    GDBusConnection* bus = nullptr;
    {
        const CancelAfter timeOut{std::chrono::milliseconds(kCallTimeoutMs)};
        bus = ConnectToSystemBus(timeOut.Get());
    }
    if (bus == nullptr) {
        return false;
    }
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "Inhibit", g_variant_new("(ssss)", "sleep", "Tessivar", why.c_str(), "block"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &fds,
        nullptr, &error);
    if (reply != nullptr) {
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        if (fds != nullptr && index >= 0 && index < g_unix_fd_list_get_length(fds)) {
            fd_ = g_unix_fd_list_get(fds, index, nullptr);
        }
        g_variant_unref(reply);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    if (fds != nullptr) {
        g_object_unref(fds);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return Held();
}

void SleepInhibitor::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace tessivar

#include "platform/sleep_inhibitor.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace tessivar {
namespace {

// A run must never wait long for the bus: a missing logind answers at once, a hung one
// costs this much once per run.
constexpr int kCallTimeoutMs = 3000;

// A connection of its own to the system bus ($DBUS_SYSTEM_BUS_ADDRESS when set), so that
// nothing of it outlives the call; null when there is no bus.
GDBusConnection* ConnectToSystemBus() {
    const char* address = g_getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return g_dbus_connection_new_for_address_sync(
        address != nullptr && *address != '\0' ? address : "unix:path=/run/dbus/system_bus_socket",
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

}  // namespace

SleepInhibitor::~SleepInhibitor() {
    Release();
}

bool SleepInhibitor::Acquire(const std::string& why) {
    if (Held()) {
        return true;
    }
    GDBusConnection* bus = ConnectToSystemBus();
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

// The inhibitor lock as logind hands it out, from a stand-in logind on a private bus: the
// lock is the descriptor, held until the program lets go.
#include "platform/sleep_inhibitor.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/deadline.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

// A dbus-daemon of the test's own; stopped with the object.
class PrivateBus {
public:
    PrivateBus() {
        FILE* out = ::popen(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (out == nullptr) {
            return;
        }
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr) {
            address_ = line;
            address_.erase(address_.find_last_not_of('\n') + 1);
        }
        if (std::fgets(line, sizeof line, out) != nullptr) {
            pid_ = std::atoi(line);
        }
        ::pclose(out);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address_; }
    bool Running() const { return !address_.empty() && pid_ > 0; }

private:
    std::string address_;
    int pid_ = 0;
};

constexpr char kManagerXml[] =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='h' direction='out'/></method></interface></node>";

// logind's Inhibit as far as the program uses it, served on a thread of its own: each call
// is recorded and answered with the write end of a pipe whose read end stays here, so the
// test sees when the program lets go.
class StandInLogind {
public:
    explicit StandInLogind(const std::string& address) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this, address] { Serve(address); });
        // Serve() signals readiness through ready_. A bus that never answers ends the tests
        // here: the thread that waits for it cannot be left behind.
        if (!testing::WaitUntil([this] { return ready_.load(); })) {
            std::fprintf(stderr, "the stand-in logind never reached its bus\n");
            std::abort();
        }
    }
    ~StandInLogind() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        for (const int fd : readEnds_) {
            ::close(fd);
        }
    }
    StandInLogind(const StandInLogind&) = delete;
    StandInLogind& operator=(const StandInLogind&) = delete;

    bool Serving() const { return serving_; }
    std::vector<std::vector<std::string>> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // True once the program closed the descriptor of the call (within the deadline).
    bool Released(std::size_t call, int deadlineMs) {
        std::lock_guard lock(mutex_);
        pollfd watch{readEnds_.at(call), POLLIN, 0};
        return ::poll(&watch, 1, deadlineMs) == 1 && (watch.revents & POLLHUP) != 0;
    }

private:
    void Serve(const std::string& address) {
        g_main_context_push_thread_default(context_);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kManagerXml, nullptr);
        if (bus != nullptr && node != nullptr) {
            static const GDBusInterfaceVTable vtable = {
                &StandInLogind::OnCall, nullptr, nullptr, {}};
            const guint id = g_dbus_connection_register_object(bus, "/org/freedesktop/login1",
                                                               node->interfaces[0], &vtable, this,
                                                               nullptr, nullptr);
            GVariant* owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            serving_ = id != 0 && owned != nullptr;
            if (owned != nullptr) {
                g_variant_unref(owned);
            }
        }
        ready_ = true;
        g_main_loop_run(loop_);
        if (node != nullptr) {
            g_dbus_node_info_unref(node);
        }
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context_);
    }

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* logind = static_cast<StandInLogind*>(self);
        const gchar* what = nullptr;
        const gchar* who = nullptr;
        const gchar* why = nullptr;
        const gchar* mode = nullptr;
        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
        int ends[2];
        if (::pipe(ends) != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.test.Failed", "pipe");
            return;
        }
        {
            std::lock_guard lock(logind->mutex_);
            logind->calls_.push_back({what, who, why, mode});
            logind->readEnds_.push_back(ends[0]);
        }
        GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes the write end
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0),
                                                                fds);
        g_object_unref(fds);
    }

    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
    std::atomic<bool> ready_{false};
    bool serving_ = false;
    std::mutex mutex_;
    std::vector<std::vector<std::string>> calls_;
    std::vector<int> readEnds_;
};

TEST(SleepInhibitorTest, HoldsLogindsSleepLockWhileTheRunGoesOnAndLetsGoAfter) {
    PrivateBus bus;
    if (!bus.Running()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    StandInLogind logind(bus.Address());
    ASSERT_TRUE(logind.Serving());
    testing::ScopedEnvironment system("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());

    SleepInhibitor inhibitor;
    ASSERT_TRUE(inhibitor.Acquire("備份「文件」"));
    EXPECT_TRUE(inhibitor.Acquire("again"));  // held already: no second lock
    const auto calls = logind.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"sleep", "Tessivar", "備份「文件」", "block"}));
    EXPECT_FALSE(logind.Released(0, 0));
    inhibitor.Release();
    EXPECT_TRUE(logind.Released(0, 5000));
}

TEST(SleepInhibitorTest, WithoutLogindOrWithoutABusNothingIsHeldAndNothingFails) {
    PrivateBus bus;
    const std::string addresses[] = {bus.Address(), "unix:path=/nonexistent/tessivar-bus"};
    for (const std::string& address : addresses) {
        if (address.empty()) {
            continue;
        }
        testing::ScopedEnvironment system("DBUS_SYSTEM_BUS_ADDRESS", address);
        SleepInhibitor inhibitor;
        EXPECT_FALSE(inhibitor.Acquire("x")) << address;
        EXPECT_FALSE(inhibitor.Held());
    }
}

// A socket that takes the connection and never says a word: the handshake has no time-out
// of its own, so without one of the program's the run would wait for ever.
TEST(SleepInhibitorTest, ABusThatNeverAnswersIsGivenUp) {
    testing::TempFolder folder;
    const std::string path = folder.File("silent-bus");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    testing::ScopedEnvironment system("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path);

    SleepInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.Acquire("x"));
    EXPECT_FALSE(inhibitor.Held());
    ::close(listener);
}

}  // namespace
}  // namespace tessivar

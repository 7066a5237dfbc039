/*
 * Starts helper daemons as child processes and stops them again with the objects that own them.
 * One class runs a gnome-keyring daemon on the session bus, feeds it a password and waits for its
 * bus name before the constructor returns; its later requests are blocking D-Bus calls. The other
 * writes a bus configuration to a temporary file, starts a dbus-daemon on it and reads the address
 * that the daemon prints. Both end their child with SIGTERM and reap it.
 */
#include "support/keyring.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "support/session.h"

namespace vyre::test {

namespace {

// The guard matters: kill() with 0 signals the caller's own process group, and with -1 every
// process it may signal. The wait has no time limit and returns once the child has ended and been
// reaped.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

// The argument isn't read; asking for it makes the caller have a Session first.
Keyring::Keyring(const Session&) {
    gchar* argv[] = {const_cast<gchar*>("gnome-keyring-daemon"), const_cast<gchar*>("--unlock"),
                     const_cast<gchar*>("--components=secrets"), const_cast<gchar*>("--foreground"), nullptr};
    int in = -1;
    GError* error = nullptr;
    // Leaving the child unreaped by GLib keeps pid_ a direct child of this process, which the
    // waitpid() in stop() depends on.
    if (!g_spawn_async_with_pipes(
            nullptr, argv, nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                        G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid_, &in, nullptr, nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("gnome-keyring-daemon: " + message);
    }
    // The array has 15 bytes with its terminator; the write sends the 14 of the password itself.
    const char password[] = "login password";
    (void)!write(in, password, sizeof password - 1);
    // Closing the pipe gives the daemon the end of its input, and so the end of the password.
    close(in);
    // Until the daemon owns the name, a call would start another by activation.
    int status = -1;
    gchar* wait_argv[] = {const_cast<gchar*>("gdbus"), const_cast<gchar*>("wait"), const_cast<gchar*>("--session"),
                          const_cast<gchar*>("--timeout"), const_cast<gchar*>("30"),
                          const_cast<gchar*>("org.freedesktop.secrets"), nullptr};
    // Fails when gdbus can't be started, and also when it exits with an error, as it does if the
    // name hasn't appeared within 30 seconds.
    if (!g_spawn_sync(nullptr, wait_argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status,
                      nullptr) ||
        !g_spawn_check_wait_status(status, nullptr)) {
        // The destructor won't run after a throw from the constructor, so the daemon is stopped
        // here.
        stop(pid_);
        throw std::runtime_error("gnome-keyring-daemon did not take its name");
    }
}

Keyring::~Keyring() { stop(pid_); }

namespace {

// Returns a reply that the caller must unref, or null with `error` set when the caller passed one.
// A floating `args` is consumed by the call.
GVariant* call_sync(const char* name, const char* path, const char* interface, const char* method,
                    GVariant* args, GError** error) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
    if (!bus) return nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error);
    // The session bus connection is shared within the process; this drops one reference and
    // doesn't close it.
    g_object_unref(bus);
    return reply;
}

}  // namespace

void Keyring::lock() {
    const gchar* login[] = {"/org/freedesktop/secrets/collection/login", nullptr};
    GError* error = nullptr;
    // The "^ao" format turns the null-terminated array into a D-Bus array of object paths, here
    // with one entry.
    GVariant* reply = call_sync("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                "Lock", g_variant_new("(^ao)", login), &error);
    if (!reply) {
        std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("the keyring did not lock: " + message);
    }
    g_variant_unref(reply);
}

pid_t Keyring::prompter() const {
    // The question goes to the bus itself, not to the prompter, so asking doesn't start one. With
    // no owner for the name the bus answers with an error, which becomes -1.
    GVariant* reply = call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetConnectionUnixProcessID", g_variant_new("(s)", "org.gnome.keyring.SystemPrompter"),
                                nullptr);
    if (!reply) return -1;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid_t(pid);
}

BareBus::BareBus() {
    char tmpl[] = "/tmp/vyre-bus-XXXXXX.conf";
    // The 5 is the length of ".conf", which tells mkstemps() where the X's end.
    int fd = mkstemps(tmpl, 5);
    if (fd < 0) throw std::runtime_error("mkstemps failed");
    close(fd);
    config_ = tmpl;
    // A session bus without <standard_session_servicedirs/>: nothing activates.
    std::ofstream(config_) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)";
    // Kept in a named string because argv holds a pointer into it until the spawn.
    const std::string config_arg = "--config-file=" + config_;
    gchar* argv[] = {const_cast<gchar*>("dbus-daemon"), const_cast<gchar*>(config_arg.c_str()),
                     const_cast<gchar*>("--nofork"), const_cast<gchar*>("--print-address=1"), nullptr};
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &pid_, nullptr, &out, nullptr, nullptr))
        throw std::runtime_error("dbus-daemon did not start");
    // Reads byte by byte up to the newline, blocking until the daemon has printed its address. If
    // the daemon exits first, the read ends and the address stays empty.
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') address_.push_back(c);
    close(out);
    if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
}

BareBus::~BareBus() {
    // The daemon is stopped before its configuration file is removed.
    stop(pid_);
    unlink(config_.c_str());
}

}  // namespace vyre::test

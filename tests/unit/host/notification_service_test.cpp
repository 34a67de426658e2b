// A notification reaches a notification service as the app gave it: a private message bus with a
// stand-in service of the test's own records the Notify call.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/notification.h"
#include "host/notification_service.h"

namespace vh {
namespace {

// Filled by handle_call while the test iterates its main context, and read only after the sender
// has been joined, so it needs no lock.
struct Recorded {
  std::string app, icon, summary, body, image_path;
  int calls = 0;
};

void handle_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
                 GDBusMethodInvocation* invocation, gpointer data) {
  auto& r = *static_cast<Recorded*>(data);
  // The fields are copied here, before the reply goes out, so they are complete by the time the
  // sender can finish.
  test::answer_notification_call(method, args, invocation, [&](const test::ShownNotification& n) {
    r.app = n.app, r.icon = n.icon, r.summary = n.summary, r.body = n.body, r.image_path = n.image_path;
    ++r.calls;
  });
}

// Starts a message bus of this process's own; returns its address.
std::string start_bus(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0)
    return {};
  pid = fork();
  if (pid == 0) {
    // The daemon dies with its parent, even when the test ends without reaching the kill at the
    // bottom.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    // The write end stays open across exec, and the daemon is told its number so it can print the
    // address there.
    std::string fd = std::to_string(fds[1]);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", ("--print-address=" + fd).c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a daemon that fails to start ends the read below with end of
  // file, which gives an empty address instead of a hang.
  close(fds[1]);
  std::string address;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    address += c;
  close(fds[0]);
  return address;
}

TEST(NotificationService, ReceivesTheTextsWithTheBodyEscaped) {
  pid_t bus = -1;
  std::string address = start_bus(bus);
  ASSERT_NE(address, "") << "dbus-daemon did not start";
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  GMainContext* context = g_main_context_new();
  // GDBus delivers calls on a registered object to the context that was the thread's default at
  // registration, so this must come first; handle_call then runs on this thread.
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_TRUE(connection) << error->message;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(test::kNotificationServiceXml, nullptr);
  Recorded recorded;
  GDBusInterfaceVTable vtable{handle_call, nullptr, nullptr, {}};
  // The object is exported before the name is requested, so whoever finds the name also finds the
  // object.
  ASSERT_NE(g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0],
                                              &vtable, &recorded, nullptr, &error),
            0u);
  GVariant* owned = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_TRUE(owned) << error->message;
  g_variant_unref(owned);

  std::atomic<bool> sent{false};
  std::thread sender([&] {
    // The byte FF is never valid in UTF-8, which D-Bus strings must be; the app name is expected
    // back with U+FFFD (EF BF BD) in its place.
    host_notification_thread({"Space \xFF Game", "Level <1> done", "You got <b>3</b> stars & a key", "/tmp/icon.png"});
    sent = true;
  });
  // The service answers on this thread until the sender has its reply (a minute at most: a loaded
  // machine is slow, never that slow).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The iteration doesn't block, so `sent` and the deadline are checked about every millisecond
  // even when no call arrives.
  while (!sent && std::chrono::steady_clock::now() < until)
    g_main_context_iteration(context, FALSE), usleep(1000);
  sender.join();

  EXPECT_EQ(recorded.calls, 1);
  EXPECT_EQ(recorded.app, "Space \xEF\xBF\xBD Game");
  // Only the body is expected escaped: `<1>` stays as it is here, while `<b>` becomes `&lt;b&gt;`
  // below.
  EXPECT_EQ(recorded.summary, "Level <1> done");
  EXPECT_EQ(recorded.body, "You got &lt;b&gt;3&lt;/b&gt; stars &amp; a key");
  EXPECT_EQ(recorded.icon, "/tmp/icon.png");
  EXPECT_EQ(recorded.image_path, "/tmp/icon.png");

  g_dbus_node_info_unref(node);
  g_object_unref(connection);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  kill(bus, SIGTERM);
  waitpid(bus, nullptr, 0);
}

}  // namespace
}  // namespace vh

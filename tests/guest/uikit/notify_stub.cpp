// A stand-in desktop notification service for the guest tests: on the session bus named by
// DBUS_SESSION_BUS_ADDRESS it takes the notification service's name, answers its calls, and
// appends each notification to the file given as "app=... title=... body=... image=...\n". It prints "ready" once
// it owns the name and runs until SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include "host/notification_service.h"

namespace {

const char* log_path = nullptr;

void handle_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
                 GDBusMethodInvocation* invocation, gpointer) {
  vh::test::answer_notification_call(method, args, invocation, [](const vh::test::ShownNotification& n) {
    if (FILE* f = std::fopen(log_path, "a")) {
      std::fprintf(f, "app=%s title=%s body=%s image=%s\n", n.app.c_str(), n.summary.c_str(), n.body.c_str(),
                   n.image_path.c_str());
      std::fclose(f);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: notify_stub LOG\n");
    return 2;
  }
  log_path = argv[1];
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "notify_stub: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(vh::test::kNotificationServiceXml, nullptr);
  GDBusInterfaceVTable vtable{handle_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!owned) {
    std::fprintf(stderr, "notify_stub: %s\n", error->message);
    return 1;
  }
  g_variant_unref(owned);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, [](gpointer l) {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return gboolean(G_SOURCE_REMOVE);
  }, loop);
  std::printf("ready\n");
  std::fflush(stdout);
  g_main_loop_run(loop);
  return 0;
}

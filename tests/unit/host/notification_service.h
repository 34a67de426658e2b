// A stand-in desktop notification service for tests: the service's interface and the answers to
// its calls, with each Notify handed over as the texts it carried.
#pragma once
#include <gio/gio.h>

#include <string>

namespace vh::test {

inline const char* const kNotificationServiceXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>)";

struct ShownNotification {
  std::string app, icon, summary, body, image_path;
};

// Answers one call of the service; a Notify is passed to `shown` first.
template <class F>
void answer_notification_call(const gchar* method, GVariant* args, GDBusMethodInvocation* invocation, F&& shown) {
  if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar* caps[] = {"body", "body-markup", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "test", "1", "1.2"));
  } else {
    const gchar *app, *icon, *summary, *body;
    GVariant* hints;
    g_variant_get(args, "(&su&s&s&s^a&s@a{sv}i)", &app, nullptr, &icon, &summary, &body, nullptr, &hints, nullptr);
    ShownNotification n{app, icon, summary, body, {}};
    const gchar* image = nullptr;
    if (g_variant_lookup(hints, "image-path", "&s", &image)) n.image_path = image;
    g_variant_unref(hints);
    shown(n);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
  }
}

}  // namespace vh::test

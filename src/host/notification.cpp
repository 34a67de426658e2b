#include "host/notification.h"

#include <libnotify/notify.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/panic.h"

namespace vh {

namespace {

// The notification library keeps process-wide state; notification threads take turns with it. Never
// destroyed, so a thread still running at exit finds it intact.
std::mutex& notify_lock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::string valid_utf8(std::string_view text) {
  gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(repaired);
  g_free(repaired);
  return result;
}

}  // namespace

std::string host_notification_image_path(std::string_view path) {
  if (path.empty())
    return {};
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  return valid_utf8(error ? path : std::string_view(absolute.native()));
}

std::string host_notification_body(std::string_view body) {
  std::string text = valid_utf8(body);
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

void host_notification_thread(HostNotification request) {
  std::lock_guard guard(notify_lock());
  std::string app = valid_utf8(request.app_name);
  if (!notify_is_initted()) {
    if (!notify_init(app.c_str()))
      return;
  } else {
    notify_set_app_name(app.c_str());
  }
  std::string title = valid_utf8(request.title);
  std::string body = host_notification_body(request.body);
  const char* image = request.image_path.empty() ? nullptr : request.image_path.c_str();
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), image);
  if (n == nullptr)
    return;
  if (image != nullptr)
    notify_notification_set_hint(n, "image-path", g_variant_new_string(image));
  GError* error = nullptr;
  if (!notify_notification_show(n, &error) && error != nullptr)
    g_error_free(error);  // no notification service: the notification is dropped
  g_object_unref(n);
}

void host_show_notification(std::string_view app_name, std::string_view title, std::string_view body,
                            std::optional<std::string_view> image_path) {
  HostNotification request{std::string(app_name), std::string(title), std::string(body),
                           image_path ? host_notification_image_path(*image_path) : std::string()};
  try {
    std::thread(host_notification_thread, std::move(request)).detach();
  } catch (const std::system_error&) {
    panic("failed to spawn thread");
  }
}

}  // namespace vh

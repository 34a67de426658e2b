// Desktop notifications for the app's local notifications. Showing one never blocks the emulator
// thread: each gets a short-lived thread of its own, and a notification that cannot be shown (no
// notification service, for one) is dropped without a word.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vh {

struct HostNotification {
  std::string app_name;
  std::string title;
  std::string body;
  std::string image_path;  // empty for none
};

// Copies the texts, starts the notification's thread and returns at once.
void host_show_notification(std::string_view app_name, std::string_view title, std::string_view body,
                            std::optional<std::string_view> image_path);

// What the notification's thread does: shows it, or silently gives up.
void host_notification_thread(HostNotification request);

// An image path as the notification gets it: empty stays empty, anything else is made absolute against
// the current folder without resolving links (unchanged when that fails), as valid UTF-8.
std::string host_notification_image_path(std::string_view path);

// The body as markup-free text for a service that reads markup in it: valid UTF-8, with &, <, > and
// quotes escaped.
std::string host_notification_body(std::string_view body);

}  // namespace vh

// The UIKit application: UIApplicationMain, which opens the host window, makes the application
// object and its delegate, runs the launch callbacks and then turns the main run loop for good;
// ui_app_terminate, the other end; the UIApplication class with UIResponder and
// UIUserNotificationSettings.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct AppBundle;
struct HostWindow;

// UIInterfaceOrientation of an Info.plist orientation name: Portrait 1, PortraitUpsideDown 2,
// LandscapeRight 3, LandscapeLeft 4, anything else 1.
uint32_t ui_orientation_code(std::string_view name);
// The launch orientation from Info.plist: UIInterfaceOrientation, else the supported list
// (portrait when listed, else its first entry), else 1.
uint32_t ui_launch_orientation(const AppBundle& bundle);
// The orientation an earlier run saved: trimmed text holding a signed decimal from 1 to 4.
std::optional<uint32_t> ui_parse_saved_orientation(std::string_view text);
std::optional<uint32_t> ui_read_saved_orientation(const std::filesystem::path& file);

// The window UIApplicationMain opened, or null.
HostWindow* ui_host_window(Environment& env);
// Whether the host window and its GL context exist.
bool ui_host_gl_exists(Environment& env);

// Posts `name` (interned) with the application object and no user info to the default center.
void ui_app_post_notification(Environment& env, std::string_view name);
// Resign, background and terminate callbacks and notifications, the user defaults saved, exit 0.
[[noreturn]] void ui_app_terminate(Environment& env);
// Stores the badge number and shows it in the window title: "name (n)" while n is positive.
void ui_app_set_badge_number(Environment& env, int32_t n);
// Tells the delegate, when it listens, that this device has no remote notifications.
void ui_app_report_remote_registration_failure(Environment& env, GuestAddr application);
// _UIApplicationMain.
std::span<const HostFunctionEntry> uikit_app_functions();
// UIResponder (no methods yet), UIApplication, UIUserNotificationSettings.
std::span<const HostClassDescriptor> uikit_app_classes();

}  // namespace vh

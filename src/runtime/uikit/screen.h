// The screen the app runs on and the Info.plist readers UIKit shares. The device mode (iPad or
// iPhone, device_family.h) is fixed before the app starts; the interface orientation changes at
// run time and has one writer. Every size derives from the two through ui_screen_geometry.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

struct Environment;
struct AppBundle;

// What the device mode and an interface orientation give.
struct UiScreenGeometry {
  float portrait_width = 0, portrait_height = 0;  // points: 320 × 480 or 768 × 1024
  float scale = 0;                                // 2.0 iPhone, 1.0 iPad
  float width = 0, height = 0;                    // points in the orientation (landscape for 3, 4)
  uint32_t window_width = 0, window_height = 0;   // host window pixels in the orientation
};
UiScreenGeometry ui_screen_geometry(bool ipad, uint32_t orientation);
// The same for the process's device mode and the current interface orientation.
UiScreenGeometry ui_screen_geometry(Environment& env);

// 1 portrait (the value before start-up sets it), 2 upside down, 3 landscape right, 4 landscape
// left; any other value is kept and measured as portrait.
uint32_t ui_interface_orientation(Environment& env);
// The one writer: start-up, the rotate event, setStatusBarOrientation: and the movie player.
void ui_set_interface_orientation(Environment& env, uint32_t orientation);
// The orientation the host window presents the screen in: a landscape status-bar orientation the
// app set (a game that draws its own picture sideways) until the device turns (F2) or the app sets
// a portrait one, else the interface orientation. The app's views stay laid out in the interface
// orientation; the composed frame is shown turned and touches are mapped back.
uint32_t ui_display_orientation(Environment& env);
// Stores the status-bar orientation the app set and sizes the window for the display orientation.
void ui_set_status_bar_orientation(Environment& env, uint32_t orientation);
// The screen as the host window shows it (ui_screen_geometry of the display orientation).
UiScreenGeometry ui_display_geometry(Environment& env);
// Sizes the host window for the display orientation (after the status-bar orientation changed).
void ui_apply_display_orientation(Environment& env);

struct UiSdkVersion {
  uint32_t major = 0, minor = 0;
  friend bool operator==(const UiSdkVersion&, const UiSdkVersion&) = default;
};
// major[.minor[.anything]], each part an optional "+" and decimal digits within 32 bits: none when
// the major part does not parse; a minor part that does not counts as 0.
std::optional<UiSdkVersion> ui_parse_version(std::string_view text);
// Whether v comes before major.minor.
bool ui_sdk_version_below(UiSdkVersion v, uint32_t major, uint32_t minor);
// The same for a version text; one that does not parse counts as 0, below every version.
bool ui_version_text_below(std::string_view text, uint32_t major, uint32_t minor);
// The SDK the app was built against: DTSDKName without its leading letters, else
// MinimumOSVersion; (4294967295, 0), newer than any real version, when neither parses.
UiSdkVersion ui_info_plist_sdk_version(const AppBundle& bundle);
// CFBundleDisplayName, else CFBundleName, else "Vornhaven" (an empty text is used as it is).
std::string ui_app_display_name(const AppBundle& bundle);
// The file beside the sandbox folder that keeps the orientation: the folder's path + ".orientation".
std::filesystem::path ui_orientation_file_path(const std::filesystem::path& sandbox);

}  // namespace vh

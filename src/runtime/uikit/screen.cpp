#include "runtime/uikit/screen.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "app/bundle.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/device_family.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

// An optional "+", then one or more digits, the value within 32 bits.
std::optional<uint32_t> parse_u32(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<UiSdkVersion> ui_parse_version(std::string_view t) {
  size_t dot = t.find('.');
  std::optional<uint32_t> major = parse_u32(t.substr(0, dot));
  if (!major) return std::nullopt;
  uint32_t minor = 0;
  if (dot != std::string_view::npos) {
    std::string_view rest = t.substr(dot + 1);
    minor = parse_u32(rest.substr(0, rest.find('.'))).value_or(0);
  }
  return UiSdkVersion{*major, minor};
}

UiKitState& uikit_state(Environment& env) { return env_state<UiKitState>(env); }

UiScreenGeometry ui_screen_geometry(bool ipad, uint32_t orientation) {
  UiScreenGeometry g;
  g.portrait_width = ipad ? 768.0f : 320.0f;
  g.portrait_height = ipad ? 1024.0f : 480.0f;
  g.scale = ipad ? 1.0f : 2.0f;
  bool landscape = orientation == 3 || orientation == 4;
  g.width = landscape ? g.portrait_height : g.portrait_width;
  g.height = landscape ? g.portrait_width : g.portrait_height;
  g.window_width = uint32_t(g.width * g.scale);
  g.window_height = uint32_t(g.height * g.scale);
  return g;
}

UiScreenGeometry ui_screen_geometry(Environment& env) {
  return ui_screen_geometry(env.ipad, ui_interface_orientation(env));
}

uint32_t ui_interface_orientation(Environment& env) { return uikit_state(env).interface_orientation; }

void ui_set_interface_orientation(Environment& env, uint32_t orientation) {
  uikit_state(env).interface_orientation = orientation;
}

uint32_t ui_display_orientation(Environment& env) {
  const UiKitState& s = uikit_state(env);
  return s.app.status_bar_turns_window ? s.app.status_bar_orientation : s.interface_orientation;
}

void ui_set_status_bar_orientation(Environment& env, uint32_t orientation) {
  UiAppState& app = uikit_state(env).app;
  app.status_bar_orientation = orientation;
  app.status_bar_turns_window = orientation == 3 || orientation == 4;
  ui_apply_display_orientation(env);
}

UiScreenGeometry ui_display_geometry(Environment& env) { return ui_screen_geometry(env.ipad, ui_display_orientation(env)); }

void ui_apply_display_orientation(Environment& env) {
  if (HostWindow* w = ui_host_window(env)) {
    UiScreenGeometry g = ui_display_geometry(env);
    host_resize_window(*w, g.window_width, g.window_height);
  }
}

bool ui_sdk_version_below(UiSdkVersion v, uint32_t major, uint32_t minor) {
  return v.major < major || (v.major == major && v.minor < minor);
}

bool ui_version_text_below(std::string_view text, uint32_t major, uint32_t minor) {
  const std::optional<UiSdkVersion> v = ui_parse_version(text);
  return !v || ui_sdk_version_below(*v, major, minor);
}

UiSdkVersion ui_info_plist_sdk_version(const AppBundle& bundle) {
  if (std::optional<std::string> name = bundle_info_string(bundle, "DTSDKName")) {
    std::string_view t = *name;
    while (!t.empty() && ascii_letter(t.front())) t.remove_prefix(1);
    if (std::optional<UiSdkVersion> v = ui_parse_version(t)) return *v;
  }
  if (std::optional<std::string> min = bundle_info_string(bundle, "MinimumOSVersion"))
    if (std::optional<UiSdkVersion> v = ui_parse_version(*min)) return *v;
  return UiSdkVersion{4294967295u, 0};
}

std::string ui_app_display_name(const AppBundle& bundle) {
  if (std::optional<std::string> name = bundle_info_string(bundle, "CFBundleDisplayName")) return *name;
  if (std::optional<std::string> name = bundle_info_string(bundle, "CFBundleName")) return *name;
  return "Vornhaven";
}

std::filesystem::path ui_orientation_file_path(const std::filesystem::path& sandbox) {
  std::filesystem::path p = sandbox;
  if (!p.has_filename()) p = p.parent_path();  // a trailing separator names the same folder
  p += ".orientation";
  return p;
}

}  // namespace vh

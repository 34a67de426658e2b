// CADisplayLink (fired from the frame tick at 60 frames a second divided by the frame interval),
// UIAccelerometer and UIAcceleration (a device held still: gravity by interface orientation),
// UIDevice (fixed answers) and UIPasteboard (in-memory pasteboards, apart from the host's
// clipboard). The forms ending in _at take the clock reading, so tests drive them.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct DisplayLinkState {
  double last_fire = 0;  // the last firing slot, monotonic seconds
  double timestamp = 0;  // the last actual firing
  GuestAddr target = 0;  // retained; 0 after invalidate
  GuestAddr selector = 0;
  int32_t frame_interval = 1;  // at least 1
  bool paused = false;
  bool added = false;  // in the display-link list
};
VH_HOST_STATE_ACCESSORS(DisplayLinkState, display_link)

struct AccelerometerState {
  double update_interval = 0.1;
  double next_due = 0;
  GuestAddr delegate = 0;  // not retained
};
VH_HOST_STATE_ACCESSORS(AccelerometerState, accelerometer)

struct AccelerationState {
  double x = 0, y = 0, z = 0;  // in units of g
  double timestamp = 0;
};
VH_HOST_STATE_ACCESSORS(AccelerationState, acceleration)

struct PasteboardState {
  std::vector<std::pair<GuestAddr, GuestAddr>> items;  // (type, value), both owned
  GuestAddr name = 0;
};
VH_HOST_STATE_ACCESSORS(PasteboardState, pasteboard)

// A UIWebView's load record (its other record, the stored request, is UiWebViewState in the
// per-object store).
struct UiWebViewLoadState {
  GuestAddr delegate = 0;  // not retained
  bool loading = false;
  bool allows_inline_media_playback = false;
  bool media_playback_requires_user_action = true;
  bool media_playback_allows_air_play = true;
};

struct UiMiscState {
  // The added display links in the order of adding, each once, each holding one retain.
  std::vector<GuestAddr> display_links;
  GuestAddr accelerometer = 0;  // permanent, 0 until first asked for
  GuestAddr device = 0;         // permanent, 0 until first asked for
  // Pasteboard name text -> its permanent pasteboard; never emptied.
  std::map<std::string, GuestAddr> pasteboards;
  // Web view -> its load record, taken out by the web view's dealloc.
  std::map<GuestAddr, UiWebViewLoadState> web_views;
};

// The frame tick's display-link step: every added, unpaused link with a target that is due
// (within 2 ms) gets its message, the clock read once for the pass.
void ui_display_links_tick(Environment& env);
void ui_display_links_tick_at(Environment& env, double now);
// The earliest time some link becomes due; none without a link that can fire.
std::optional<double> ui_display_links_next_deadline(Environment& env);
// The frame tick's accelerometer step: at most one reading to the shared accelerometer's delegate.
void ui_accelerometer_tick(Environment& env);
void ui_accelerometer_tick_at(Environment& env, double now);
// The gravity the device reports in an interface orientation (x, y, z).
struct UiGravity {
  double x, y, z;
};
UiGravity ui_accelerometer_gravity(uint32_t interface_orientation);
// The shared UIDevice: made on the first request, of `cls` (0: UIDevice), permanent.
GuestAddr ui_current_device(Environment& env, GuestAddr cls = 0);

// CADisplayLink, UIAccelerometer, UIAcceleration, UIDevice, UIPasteboard.
std::span<const HostClassDescriptor> uikit_misc_classes();
// UIWebView without an HTML engine (webview.cpp): every load fails as on an offline device.
std::span<const HostClassDescriptor> uikit_web_view_classes();
std::span<const HostCategoryDescriptor> uikit_web_view_categories();
// The web view's shared path of loadHTMLString:baseURL: and loadData:MIMEType:textEncodingName:baseURL:.
void ui_web_view_load_content(Environment& env, GuestAddr web_view, GuestAddr base_url);

}  // namespace vh

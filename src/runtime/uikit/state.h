// UIKit's state in the Environment: the interface orientation, the UIGraphics context stack and
// the shared objects. Included by UIKit's own modules only; other areas use the functions of
// screen.h and exports.h.
#pragma once
#include <cstdint>
#include <map>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/flat_map.h"

namespace vh {

struct Environment;
struct HostWindow;

// The application object and what UIApplication answers about it.
struct UiAppState {
  GuestAddr application = 0;  // the one UIApplication (or subclass); permanent
  GuestAddr delegate = 0;     // not retained
  uint32_t status_bar_orientation = 0;
  // The app set a landscape status-bar orientation since the device last turned: the window shows
  // the screen turned that way (ui_display_orientation).
  bool status_bar_turns_window = false;
  bool status_bar_hidden = false;
  bool idle_timer_disabled = false;
  bool network_activity_indicator_visible = false;
  int32_t badge_number = 0;
};

// One delayed animation-stop message.
struct UiPendingStopSend {
  double due = 0;          // seconds since start
  GuestAddr receiver = 0;  // retained; may be 0
  GuestAddr selector = 0;
  std::vector<uint32_t> arguments;  // 0 to 3 words
};

// One open UIView animation block (+beginAnimations:context:); the stack keeps the innermost last.
struct UiViewAnimationBlock {
  double duration = 0.2;  // seconds
  double delay = 0;
  GuestAddr delegate = 0;  // not retained
  GuestAddr did_stop_selector = 0;
  GuestAddr will_start_selector = 0;
  GuestAddr context = 0;  // the app's pointer, passed back unchanged
  uint32_t curve = 0;
  float repeat_count = 1.0f;
  bool autoreverses = false;
  bool begins_from_current_state = false;
};

// One animatable property change a UIView setter records before storing: kind 0 center (x, y),
// 1 bounds size (w, h), 2 alpha, 3 transform (a, b, c, d, tx, ty), 4 background colour (r, g, b, a).
struct UiViewAnimatedChange {
  uint32_t kind = 0;
  float value[6] = {};
};

// A controller's parts that are put together once every object of its nib is decoded (a
// navigation or tab bar controller's children, bars and items): the decoded objects (held by the
// decoder) and what puts them together.
struct UiNibDeferredPart {
  GuestAddr object = 0;
  std::vector<GuestAddr> children;
  GuestAddr bar = 0;
  GuestAddr toolbar = 0;
  void (*finish)(Environment& env, const UiNibDeferredPart& part) = nullptr;
};
// One nib instantiation in progress: its decoder and the parts waiting for the end of decoding.
struct UiNibDecoding {
  GuestAddr decoder = 0;
  std::vector<UiNibDeferredPart> deferred;
};

// A scripted tap's press at (x, y) screen points, due at `seconds` since start, and its release.
struct UiPendingTap {
  float x = 0, y = 0;
  double seconds = 0;
};

// The steps of the frame tick and of start-up that later subsystems fill. An empty hook does
// nothing (answers nothing).
struct UiHooks {
  void (*media_movie_players_step)(Environment& env) = nullptr;
  // GLKit's part of the frame tick: the GLKViews waiting to be drawn, then the due controllers.
  void (*glkit_frame_step)(Environment& env) = nullptr;
};

struct UiKitState {
  UiKitState();
  UiKitState(const UiKitState&) = delete;
  UiKitState& operator=(const UiKitState&) = delete;
  ~UiKitState();

  // 1 portrait, 2 upside down, 3 landscape right, 4 landscape left; written only through
  // ui_set_interface_orientation.
  uint32_t interface_orientation = 1;
  // CGContext ids, the last one current; entries may be 0. Entries pushed by
  // UIGraphicsPushContext hold one reference.
  std::vector<GuestAddr> graphics_contexts;
  // +[UIImage imageNamed:]: the exact name text -> its image, made permanent; never emptied.
  std::map<std::string, GuestAddr> image_named_cache;
  // The image contexts, innermost last: (bitmap context or 0, scale); each entry holds the
  // context's only reference.
  struct ImageContextEntry {
    GuestAddr context = 0;
    float scale = 1.0f;
  };
  std::vector<ImageContextEntry> image_context_stack;

  UiAppState app;
  // The windows shown, back to front, and the key window (filled by UIWindow).
  std::vector<GuestAddr> windows;
  GuestAddr key_window = 0;
  // Each window's root view controller, retained by the map.
  std::map<GuestAddr, GuestAddr> root_controllers;
  // The one UIScreen, permanent; 0 until first asked for.
  GuestAddr main_screen = 0;
  // The first responder, not retained; text input reads and changes it too.
  GuestAddr first_responder = 0;
  std::vector<UiViewAnimationBlock> animation_blocks;
  std::deque<UiPendingStopSend> stop_sends;
  // The command line's taps not yet pressed, and pressed taps awaiting release (due time).
  std::vector<UiPendingTap> pending_taps;
  std::vector<UiPendingTap> pending_releases;
  bool taps_loaded = false;
  // Opened by UIApplicationMain; absent before.
  std::unique_ptr<HostWindow> host_window;
  // The main nib's top-level objects, one reference each for the whole run.
  std::vector<GuestAddr> main_nib_objects;
  // The nib instantiations in progress, innermost last.
  std::vector<UiNibDecoding> nib_decodings;
  // The written app icon file, once a write succeeded.
  std::optional<std::string> app_icon_path;
  UiHooks hooks;
};

UiKitState& uikit_state(Environment& env);

}  // namespace vh

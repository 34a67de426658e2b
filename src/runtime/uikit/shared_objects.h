// The objects and values UIKit keeps once per process, as states in the Environment: the shared
// accelerometer and device, the pasteboards by name and the web views'
// load records (UiMiscState); the screen's brightness and mode and the background tasks
// (UiExtrasState).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// A UIWebView's load record (its other record, the stored request, is UiWebViewState in the
// per-object store).
struct UiWebViewLoadState {
  GuestAddr delegate = 0;  // not retained
  bool loading = false;
  bool allows_inline_media_playback = false;
  bool media_playback_requires_user_action = true;
  bool media_playback_allows_air_play = true;
  bool shows_page = false;  // an app-given page has finished loading: the view draws it white
};

struct UiMiscState {
  GuestAddr accelerometer = 0;  // permanent, 0 until first asked for
  GuestAddr device = 0;         // permanent, 0 until first asked for
  // Pasteboard name text -> its permanent pasteboard; never emptied.
  std::map<std::string, GuestAddr> pasteboards;
  // Web view -> its load record, taken out by the web view's dealloc.
  std::map<GuestAddr, UiWebViewLoadState> web_views;
};

// One task that beginBackgroundTaskWithExpirationHandler: handed out; its handler is never called.
struct UiBackgroundTask {
  uint32_t identifier = 0;
  GuestAddr handler = 0;  // a copied block, or 0
};

struct UiExtrasState {
  float brightness = 0.0f;
  uint32_t overscan_compensation = 0;  // UIScreenOverscanCompensation, kept for an external screen
  bool wants_software_dimming = false;
  GuestAddr screen_mode = 0;  // the one UIScreenMode, permanent; 0 until first asked for
  uint32_t background_task_counter = 0;
  std::vector<UiBackgroundTask> background_tasks;  // in the order begun
};

// A new permanent instance of the class (retain and release leave it alone; it is never freed).
GuestAddr ui_new_permanent(Environment& env, GuestAddr cls);

}  // namespace vh

#include "runtime/uikit/frame_tick.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/audio/audio_c.h"
#include "runtime/audio/audioqueue/pump.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/activity.h"
#include "runtime/uikit/app.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/device_family.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/records/layer.h"
#include "runtime/objc/records.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/accelerometer.h"
#include "runtime/uikit/device.h"
#include "runtime/ca/display_link.h"
#include "runtime/uikit/notifications.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"

namespace vh {

namespace {

constexpr double kTapHold = 0.1;
constexpr double kFrameInterval = 1.0 / 60.0;
constexpr double kOwnGlQuiet = 0.1;

double now_seconds(Environment& env) { return env_monotonic_seconds(env); }

void call(Environment& env, void (*hook)(Environment&)) {
  if (hook) hook(env);
}

void send_due_stops(Environment& env, double now) {
  std::deque<UiPendingStopSend>& queue = uikit_state(env).stop_sends;
  std::vector<UiPendingStopSend> due;
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = queue.erase(it);
    } else {
      ++it;
    }
  }
  for (const UiPendingStopSend& s : due) {
    if (s.receiver == 0) continue;
    objc_send_message(env, s.receiver, s.selector, s.arguments);
    objc_release(env, s.receiver);
  }
}

void rotate(Environment& env) {
  uint32_t next = ui_next_orientation(ui_interface_orientation(env));
  ui_set_interface_orientation(env, next);
  // The device turned: the window follows it, not a status bar the app turned before.
  uikit_state(env).app.status_bar_turns_window = false;
  ui_apply_display_orientation(env);
  std::ofstream(ui_orientation_file_path(env.bundle.sandbox), std::ios::binary | std::ios::trunc) << next;
  GuestAddr n = ns_notification_new_autoreleased(
      env, ns_string_intern(env, "UIDeviceOrientationDidChangeNotification"), ui_current_device(env), 0);
  ns_notification_center_post(env, n);
}

void handle_input(Environment& env) {
  HostWindow* w = ui_host_window(env);
  if (!w) return;
  std::vector<HostEvent> events = host_poll_events(*w);
  UiKitState& s = uikit_state(env);
  if (!s.taps_loaded) {
    s.taps_loaded = true;
    for (const RunTap& t : env.options.taps) s.pending_taps.push_back({t.x, t.y, t.seconds});
  }
  // Taps are in the points of the screen as the window shows it.
  UiScreenGeometry g = ui_display_geometry(env);
  for (const UiTapTouch& t : ui_take_due_taps(s, now_seconds(env), g.width, g.height)) {
    // The command line let it through because it fits the screen held the other way.
    if (t.phase == 0 && (t.x > 1 || t.y > 1)) {
      char line[256];
      bool upright = g.width <= g.height;
      std::snprintf(line, sizeof line,
                    "warning: the tap at %g,%g lies outside the %g x %g point screen as it is held now (%s); it fits "
                    "the screen %s (%g x %g)\n",
                    double(t.x * g.width), double(t.y * g.height), double(g.width), double(g.height),
                    upright ? "upright" : "turned", upright ? "turned" : "upright", double(g.height), double(g.width));
      host_write_stderr(line);
    }
    events.push_back(HostEvent::touch(t.x, t.y, t.phase));
  }
  for (const HostEvent& e : events) {
    switch (e.kind) {
      case HostEvent::Kind::Touch:
        ui_host_touch(env, e.phase, e.x, e.y);
        break;
      case HostEvent::Kind::Text:
        ui_text_input_insert_text(env, e.text);
        break;
      case HostEvent::Kind::Key:
        ui_text_input_key_command(env, uint8_t(e.key));
        break;
      case HostEvent::Kind::RotateDevice:
        rotate(env);
        break;
      case HostEvent::Kind::Quit:
        ui_app_terminate(env);
    }
  }
}

// Whether a layer's animation can show: the layer and the standalone layers above it shown, and
// the view they hang in seen as an animated view moving (a layer animation may move anything). The
// animated layer's own opacity and hidden flag do not count: the animation may show it all the same.
bool layer_animation_shows(Environment& env, GuestAddr layer) {
  for (uint32_t depth = 0; layer && depth <= kUiViewMaxDepth; ++depth) {
    if (const CaLayerState* ls = objc_host_object_read_calayer(objc_runtime(env), layer); ls && ls->owner_view)
      return ui_view_animation_seen(env, ls->owner_view, true);
    const CaLayerProperties* p = objc_record_peek<CaLayerProperties>(env, layer);
    if (!p) return false;
    if (depth > 0 && (p->hidden || p->opacity <= 0)) return false;
    layer = p->superlayer;
  }
  return layer != 0;  // deeper than any tree the compositor walks: taken as seen
}

// Whether a running animation moves something that can show: a UIView animation of a view that
// can show it (one of its place, size or turn may move it from under what covers it now), or a
// layer animation or transition that can.
bool animations_show(Environment& env) {
  for (const auto& [sequence, e] : ui_view_animation_state(env).running)
    if (ui_view_animation_seen(env, e.view, e.to.kind != kUiAnimAlpha && e.to.kind != kUiAnimBackgroundColor)) return true;
  return ca_animations_shown(env, &layer_animation_shows);
}

}  // namespace

uint32_t ui_next_orientation(uint32_t o) {
  switch (o) {
    case 1: return 4;
    case 4: return 2;
    case 2: return 3;
    default: return 1;
  }
}

std::vector<UiTapTouch> ui_take_due_taps(UiKitState& s, double now, float width, float height) {
  std::vector<UiTapTouch> began, ended;
  // Releases already queued first, so the releases of the presses taken below wait for a later tick.
  for (auto it = s.pending_releases.begin(); it != s.pending_releases.end();) {
    if (it->seconds <= now) {
      ended.push_back({2, it->x / width, it->y / height});
      it = s.pending_releases.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = s.pending_taps.begin(); it != s.pending_taps.end();) {
    if (it->seconds <= now) {
      began.push_back({0, it->x / width, it->y / height});
      s.pending_releases.push_back({it->x, it->y, now + kTapHold});
      it = s.pending_taps.erase(it);
    } else {
      ++it;
    }
  }
  // A release queued by an earlier tick goes before the presses of this one: when a frame stalls
  // past a tap's hold, its release and the next tap's press come due together, and a press handed
  // out first would land on the touch still down and lose the earlier tap's release.
  ended.insert(ended.end(), began.begin(), began.end());
  return ended;
}

void ui_view_animation_schedule_stop(Environment& env, GuestAddr receiver, GuestAddr selector, uint32_t a1,
                                     uint32_t a2, uint32_t a3, double delay) {
  std::string name = objc_selector_name(env, selector);
  size_t colons = size_t(std::count(name.begin(), name.end(), ':'));
  std::vector<uint32_t> words = {a1, a2, a3};
  words.resize(std::min<size_t>(colons, 3));
  if (receiver) objc_retain(env, receiver);
  uikit_state(env).stop_sends.push_back({now_seconds(env) + delay, receiver, selector, std::move(words)});
}

void ui_install_run_loop_hooks(Environment& env) {
  RunLoopState& s = ns_run_loop_state(env);
  s.ui_frame_tick = &ui_frame_tick;
  s.ui_display_links_next_deadline = &ca_display_links_next_deadline;
}

void ui_frame_tick(Environment& env) {
  send_due_stops(env, now_seconds(env));
  ui_local_notifications_tick(env);
  {
    std::vector<GuestAddr> windows = uikit_state(env).windows;
    for (GuestAddr w : windows) ui_view_layout_pass(env, w);
  }
  audio_poll_finished_voices(env);
  audio_pump_tick(env);
  ca_display_links_tick(env);
  ui_activity_indicators_tick(env);
  call(env, uikit_state(env).hooks.glkit_frame_step);
  ui_accelerometer_tick(env);
  ui_scroll_views_animation_tick(env);
  call(env, uikit_state(env).hooks.media_movie_players_step);
  ui_text_input_caret_redraw(env);
  ui_gesture_tick(env);
  ui_view_animations_tick(env);
  ca_animations_tick(env);
  // Running animations move the picture by the clock alone: every slot while one of them can show
  // shows a new one.
  if (animations_show(env)) ui_note_screen_change(env);
  UiKitState& s = uikit_state(env);
  if (s.host_window && s.host_window->window && !s.windows.empty()) {
    double now = now_seconds(env);
    const CompositorState& c = compositor_state(env);
    // A frame the app's presents draw comes with them; a present left for the next composition
    // (another layer's present composed its slot) is composed here.
    if ((now - c.last_present_time >= kOwnGlQuiet || c.present_pending) && now - c.last_compose_time >= kFrameInterval)
      ca_frame_slot(env);
  }
  handle_input(env);
}

}  // namespace vh

// GLKViewController: a view controller whose GLKit loop is driven by the UIKit frame tick. Each
// tick, every listed controller that runs and whose view is in a window is compared with its next
// frame time; a due frame gets an update (the delegate's or the controller's own) and a display
// of its GLKView. The run loop's idle wait asks for the earliest next frame so it wakes in time.
#include <algorithm>
#include <bit>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/abi/host_fn.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/gles/glkit.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller.h"
#include "runtime/uikit/view_controller_state.h"

namespace vh {

namespace {

// A frame counts as due this much before its time.
constexpr double kEarlyFrame = 0.002;
// A controller further behind than this many frame intervals restarts its cadence from now.
constexpr double kLateFrames = 3;

// Null when the controller has no record: the getters then answer with default values and the
// deadline scan passes over it. Code that writes goes through glk_view_controller_record instead.
GlkViewControllerState* peek(Environment& env, GuestAddr c) { return objc_record_peek_quiet<GlkViewControllerState>(env, c); }

// The controller's view as its UIViewController record holds it; no loadView.
GuestAddr current_view(Environment& env, GuestAddr controller) {
  const UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), controller);
  return c ? c->view : 0;
}

// The zero test comes first, so a controller whose view is not loaded counts as outside a window
// and is neither updated nor drawn.
bool view_in_window(Environment& env, GuestAddr view) { return view != 0 && ui_is_window(env, view) != 0; }

bool listed(const std::vector<GuestAddr>& list, GuestAddr c) { return std::find(list.begin(), list.end(), c) != list.end(); }

GuestAddr GLKViewController_initWithNibName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr bundle) {
  const uint32_t args[2] = {name, bundle};
  // The superclass initialiser may return nil or an object other than self, so its result is what
  // gets registered and returned.
  GuestAddr obj = glkit_send_super(env, "UIViewController", self, "initWithNibName:bundle:", args).first;
  if (obj) glkit_controller_register(env, obj);
  return obj;
}

GuestAddr GLKViewController_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const uint32_t arg[1] = {coder};
  GuestAddr obj = glkit_send_super(env, "UIViewController", self, "initWithCoder:", arg).first;
  if (obj) glkit_controller_register(env, obj);
  return obj;
}

void GLKViewController_loadView(Environment& env, GuestAddr self, GuestAddr) {
  // Registering again does no harm and covers a controller that arrives here without having passed
  // through either initialiser above.
  glkit_controller_register(env, self);
  const UiViewControllerCoreState* core = objc_host_object_get_uiviewcontroller(objc_runtime(env), self);
  if ((core && core->nib_name) || ui_view_controller_load_view_from_nib(env, self)) {
    glkit_send_super(env, "UIViewController", self, "loadView", {});
  } else {
    // With no nib to load, the view is a GLKView of the screen's portrait size. The frame travels
    // as four argument words: x and y are zero, width and height are the bit patterns of floats.
    const UiScreenGeometry g = ui_screen_geometry(env);
    GuestAddr view = objc_send_named(env, objc_class_by_name(env, "GLKView"), "alloc");
    view = objc_send_named(env, view, "initWithFrame:",
                {0, 0, std::bit_cast<uint32_t>(g.portrait_width), std::bit_cast<uint32_t>(g.portrait_height)});
    // Sent as a message so that a subclass's own setView: runs. The property retains the view, so
    // the reference that came from alloc is given up afterwards.
    objc_send_named(env, self, "setView:", {view});
    if (view) objc_release(env, view);
  }
  // Read back from the record because either branch may have supplied the view. A nib can hold a
  // view that is not a GLKView, hence the class test, and a delegate that is already set is left
  // alone.
  const GuestAddr view = current_view(env, self);
  if (view && objc_is_kind_of_class_named(env, view, "GLKView")) {
    GlkViewState& v = glk_view_record(env, view);
    if (v.delegate == 0) v.delegate = self;
  }
}

// One getter body for the plain properties: F points to the member to read. Without a record the
// value comes from a default-constructed state, so asking never makes a record.
template <auto F>
auto field(Environment& env, GuestAddr self, GuestAddr) {
  const GlkViewControllerState* s = peek(env, self);
  return s ? s->*F : GlkViewControllerState{}.*F;
}
template <bool GlkViewControllerState::*F>
bool flag_get(Environment& env, GuestAddr self, GuestAddr) {
  return field<F>(env, self, 0);
}
template <bool GlkViewControllerState::*F>
void flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  // Only the low byte of the argument word carries the BOOL. A word of 0x100 therefore means NO,
  // although the word itself is not zero.
  glk_view_controller_record(env, self).*F = (on & 0xFF) != 0;
}

void GLKViewController_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // Stored without a retain, as is usual for delegates.
  glk_view_controller_record(env, self).delegate = delegate;
}
void GLKViewController_setPreferredFramesPerSecond(Environment& env, GuestAddr self, GuestAddr, int32_t fps) {
  // Kept as given, even when out of range: clamping happens where the rate is computed. A frame
  // time already scheduled stays, so the new rate shows from the next due frame on.
  glk_view_controller_record(env, self).preferred_frames_per_second = fps;
}
int32_t GLKViewController_framesPerSecond(Environment& env, GuestAddr self, GuestAddr) {
  return glkit_frames_per_second(field<&GlkViewControllerState::preferred_frames_per_second>(env, self, 0));
}

void GLKViewController_setPaused(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  const bool paused = (flag & 0xFF) != 0;
  GlkViewControllerState& s = glk_view_controller_record(env, self);
  // Setting the value it already has neither calls the delegate nor moves the resume times.
  if (s.paused == paused) return;
  // The delegate hears of it before the state changes.
  if (const GuestAddr d = s.delegate; d && objc_responds_to_selector_named(env, d, "glkViewController:willPause:"))
    objc_send_named(env, d, "glkViewController:willPause:", {self, paused ? 1u : 0u});
  // Looked up again because the delegate's code has run in between and may have changed the
  // records behind the earlier reference.
  GlkViewControllerState& after = glk_view_controller_record(env, self);
  after.paused = paused;
  if (paused) return;
  // Resuming restarts the cadence at this moment, which makes a frame due on the next tick and
  // keeps the paused time from counting as lateness. The first resume time is written once and
  // then kept.
  const double now = env_monotonic_seconds(env);
  if (after.first_resume_time < 0) after.first_resume_time = now;
  after.last_resume_time = now;
  after.next_frame_time = now;
}

// A negative stored time means the controller has not been resumed yet, and the answer is then 0.
template <double GlkViewControllerState::*F>
double since(Environment& env, GuestAddr self, GuestAddr) {
  const double t = field<F>(env, self, 0);
  return t < 0 ? 0 : env_monotonic_seconds(env) - t;
}

void GLKViewController_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The address leaves the list before the object goes away; left behind, it would be stepped by a
  // later tick as if it were still a controller. The superclass dealloc comes last because it ends
  // the object's life.
  if (GlkitState* g = env_state_if<GlkitState>(env)) std::erase(g->controller_list, self);
  objc_record_take<GlkViewControllerState>(env, self);
  glkit_send_super(env, "UIViewController", self, "dealloc", {});
}

// Entries marked leaf only read or write the record. Those that can send messages, such as
// setPaused: and loadView, carry no mark, and a new method that calls back into the app must not
// have one either.
constexpr HostMethod kGlkitControllerMethods[] = {
    {"initWithNibName:bundle:", host_fn<&GLKViewController_initWithNibName>},
    {"initWithCoder:", host_fn<&GLKViewController_initWithCoder>},
    {"loadView", host_fn<&GLKViewController_loadView>},
    {"delegate", host_fn<&field<&GlkViewControllerState::delegate>>, HostCallKind::leaf},
    {"preferredFramesPerSecond", host_fn<&field<&GlkViewControllerState::preferred_frames_per_second>>,
     HostCallKind::leaf},
    {"framesDisplayed", host_fn<&field<&GlkViewControllerState::frames_displayed>>, HostCallKind::leaf},
    {"isPaused", host_fn<&flag_get<&GlkViewControllerState::paused>>, HostCallKind::leaf},
    {"paused", host_fn<&flag_get<&GlkViewControllerState::paused>>, HostCallKind::leaf},
    {"pauseOnWillResignActive", host_fn<&flag_get<&GlkViewControllerState::pause_on_will_resign_active>>,
     HostCallKind::leaf},
    {"resumeOnDidBecomeActive", host_fn<&flag_get<&GlkViewControllerState::resume_on_did_become_active>>,
     HostCallKind::leaf},
    {"setDelegate:", host_fn<&GLKViewController_setDelegate>, HostCallKind::leaf},
    {"setPreferredFramesPerSecond:", host_fn<&GLKViewController_setPreferredFramesPerSecond>, HostCallKind::leaf},
    {"setPauseOnWillResignActive:", host_fn<&flag_set<&GlkViewControllerState::pause_on_will_resign_active>>,
     HostCallKind::leaf},
    {"setResumeOnDidBecomeActive:", host_fn<&flag_set<&GlkViewControllerState::resume_on_did_become_active>>,
     HostCallKind::leaf},
    {"framesPerSecond", host_fn<&GLKViewController_framesPerSecond>, HostCallKind::leaf},
    {"setPaused:", host_fn<&GLKViewController_setPaused>},
    {"timeSinceFirstResume", host_fn<&since<&GlkViewControllerState::first_resume_time>>, HostCallKind::leaf},
    {"timeSinceLastResume", host_fn<&since<&GlkViewControllerState::last_resume_time>>, HostCallKind::leaf},
    {"timeSinceLastUpdate", host_fn<&field<&GlkViewControllerState::time_since_last_update>>, HostCallKind::leaf},
    {"timeSinceLastDraw", host_fn<&field<&GlkViewControllerState::time_since_last_draw>>, HostCallKind::leaf},
    {"dealloc", host_fn<&GLKViewController_dealloc>},
};

constexpr HostClassDescriptor kGlkitControllerClasses[] = {
    {"GLKViewController", {}, kGlkitControllerMethods, "UIViewController"},
};

// One controller's turn in the tick.
void step_controller(Environment& env, GuestAddr controller, double now) {
  // A controller outside a window is left before its times are touched. Its next frame time grows
  // old meanwhile, and the late-frame rule below restarts the cadence when the view returns.
  if (!view_in_window(env, current_view(env, controller))) return;
  GlkViewControllerState& s = glk_view_controller_record(env, controller);
  if (s.paused) return;
  // A controller that was never explicitly resumed starts its clocks at its first tick in a
  // window, and that tick's frame is due at once.
  if (s.first_resume_time < 0) s.first_resume_time = s.last_resume_time = s.next_frame_time = now;
  // With the next frame at 1.000 s, a tick at 0.9985 s draws and one at 0.997 s does not. Without
  // this margin a tick arriving slightly early would put the frame off by a whole tick.
  if (now < s.next_frame_time - kEarlyFrame) return;
  const double interval = 1.0 / glkit_frames_per_second(s.preferred_frames_per_second);
  // Adding to the planned time rather than to now keeps the rhythm free of drift. At 30 frames a
  // second, a frame planned for 1.000 s and run at 1.010 s is followed by one at 1.033 s. Run at
  // 1.200 s it is more than 0.1 s late, so the next is planned for 1.233 s and the missed frames
  // are dropped.
  s.next_frame_time = (now - s.next_frame_time > kLateFrames * interval ? now : s.next_frame_time) + interval;
  s.time_since_last_update = s.last_update_time < 0 ? 0 : now - s.last_update_time;
  s.last_update_time = now;
  // Copied out because s is not used again once messages are sent: app code may change the
  // records.
  const GuestAddr delegate = s.delegate;

  // The update or the drawing may release the controller. This reference keeps it and its record
  // alive until the frame has been counted.
  objc_retain(env, controller);
  // The delegate's update replaces the controller's own; the latter still runs when the delegate
  // does not implement the method.
  if (delegate && objc_responds_to_selector_named(env, delegate, "glkViewControllerUpdate:"))
    objc_send_named(env, delegate, "glkViewControllerUpdate:", {controller});
  else if (objc_responds_to_selector_named(env, controller, "update"))
    objc_send_named(env, controller, "update");
  // The update may have changed the view.
  if (const GuestAddr view = current_view(env, controller); view && objc_is_kind_of_class_named(env, view, "GLKView")) {
    // The clock is read afresh because the update took time since now was measured. A controller
    // whose view is not a GLKView is updated but has no draw times and no displayed frames.
    const double t = env_monotonic_seconds(env);
    GlkViewControllerState& d = glk_view_controller_record(env, controller);
    d.time_since_last_draw = d.last_draw_time < 0 ? 0 : t - d.last_draw_time;
    d.last_draw_time = t;
    objc_send_named(env, view, "display");
    // Counted after the display, so drawing code sees the number of frames finished before its
    // own.
    glk_view_controller_record(env, controller).frames_displayed += 1;
  }
  objc_release(env, controller);
}

}  // namespace

// Picks a rate that shows a frame every n ticks of a 60 Hz screen. A preferred 45 gives n = 1 and
// 60 frames; 40 gives 1.5, rounded to 2, and 30 frames; 7 gives n = 9 and, by integer division, 6.
// The result is never below 1, so callers may divide by it.
int32_t glkit_frames_per_second(int32_t preferred) {
  const int32_t p = std::clamp(preferred, 1, 60);
  const int32_t n = std::max(1, int32_t(std::round(60.0 / p)));
  return 60 / n;
}

void glkit_controller_register(Environment& env, GuestAddr controller) {
  // Called for its effect: the record exists from here on. The whole function may be repeated for
  // one controller, since the list takes an address once.
  glk_view_controller_record(env, controller);
  glkit_install_hooks(env);
  std::vector<GuestAddr>& list = glkit_state(env).controller_list;
  if (!listed(list, controller)) list.push_back(controller);
}

void glkit_step_controllers(Environment& env, double now) {
  const GlkitState* g = env_state_if<GlkitState>(env);
  if (!g || g->controller_list.empty()) return;
  // Update and draw code may make, release or free controllers: walk a copy.
  const std::vector<GuestAddr> controllers = g->controller_list;
  // Each address is checked against the live list again, since an earlier controller's update may
  // have freed this one. Controllers made during the walk wait for the next tick.
  for (GuestAddr c : controllers)
    if (listed(glkit_state(env).controller_list, c)) step_controller(env, c, now);
}

std::optional<double> glkit_controller_next_frame_deadline(Environment& env) {
  const GlkitState* g = env_state_if<GlkitState>(env);
  if (!g) return std::nullopt;
  std::optional<double> due;
  for (GuestAddr c : g->controller_list) {
    const GlkViewControllerState* s = peek(env, c);
    // The same conditions as in step_controller, so the run loop does not wake for a controller
    // that the tick would pass over.
    if (!s || s->paused || !view_in_window(env, current_view(env, c))) continue;
    // A controller that has not started is due now. A planned time may already lie in the past and
    // is returned as it is.
    const double candidate = s->first_resume_time < 0 ? env_monotonic_seconds(env) : s->next_frame_time;
    due = due ? std::min(*due, candidate) : candidate;
  }
  return due;
}

std::span<const HostClassDescriptor> glkit_controller_classes() { return kGlkitControllerClasses; }

}  // namespace vh

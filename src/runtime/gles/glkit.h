// GLKView: a UIView backed by a CAEAGLLayer that keeps, for its EAGLContext, a framebuffer with a
// colour renderbuffer on the layer and an optional depth or depth-stencil renderbuffer, sized to
// the view in pixels; it draws through its delegate or drawRect: and presents. Views that asked
// to be drawn wait in the display list until the frame tick draws them in their window.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/gles/records/glkit.h"

namespace vh {

struct Environment;

struct GlkitState {
  std::vector<GuestAddr> display_list;  // GLKViews waiting to be drawn, in order, no duplicates
  std::vector<GuestAddr> controller_list;  // GLKViewControllers the frame tick runs, no duplicates
};
GlkitState& glkit_state(Environment& env);

// Draws one view: its drawable prepared, the delegate's glkView:drawInRect: (or drawRect:), then
// the present. Nothing when the view has no context or is smaller than a pixel.
void glkit_view_display(Environment& env, GuestAddr view);
// The view drawn afresh and read back as an autoreleased UIImage; nil when it cannot draw.
GuestAddr glkit_view_snapshot(Environment& env, GuestAddr view);
// Makes the view's context current and its drawable match the view's pixel size, then binds it
// and sets the viewport; false (nothing bound) without a context or pixels.
bool glkit_view_prepare_drawable(Environment& env, GuestAddr view);
void glkit_view_delete_drawable(Environment& env, GuestAddr view);
// Lets the run loop's idle wait ask glkit_next_display_deadline (done by the first GLKView or
// GLKViewController).
void glkit_install_hooks(Environment& env);
// Fills GLKit's entry of UIKit's hooks (the frame tick's GLKit step); done when the process is
// assembled.
void glkit_install_ui_hooks(Environment& env);
// The frame tick's GLKView step: draws the listed views that are in a window.
void glkit_display_pending_views(Environment& env);
// The run loop's question: now, while a listed view in a window can draw; else the earliest next
// frame of a running controller whose view is in a window; none otherwise.
std::optional<double> glkit_next_display_deadline(Environment& env);

// GLKViewController: the frame rate for a preferred rate (clamped to 1..60): 60 / round(60 / p).
int32_t glkit_frames_per_second(int32_t preferred);
// Makes the controller's pacing record and lists it for the frame tick.
void glkit_controller_register(Environment& env, GuestAddr controller);
// The frame tick's controller step at `now` (seconds of the monotonic clock): every due controller
// whose view is in a window gets its update and its view a display.
void glkit_step_controllers(Environment& env, double now);
// The earliest next frame of the running controllers whose views are in a window; none when
// there is none.
std::optional<double> glkit_controller_next_frame_deadline(Environment& env);
// Runs the named class's own implementation of a selector on the receiver (a call to super);
// fatal when the class has none.
std::pair<uint32_t, uint32_t> glkit_send_super(Environment& env, std::string_view class_name, GuestAddr receiver,
                                               std::string_view selector, std::span<const uint32_t> args);

std::span<const HostClassDescriptor> glkit_classes();
std::span<const HostClassDescriptor> glkit_controller_classes();

}  // namespace vh

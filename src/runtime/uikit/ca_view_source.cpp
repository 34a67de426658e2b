// UIKit's answers to Core Animation (runtime/ca/view_source.h): the window and its orientation,
// the modal overlay, UIView animations, the image views' pictures and the UIGraphics stack the
// compositor draws views through.
#include "runtime/uikit/ca_view_source.h"

#include <cstddef>
#include <vector>

#include "runtime/ca/compositor.h"
#include "runtime/ca/view_source.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/activity.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/imageview.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/window.h"

namespace vh {

void uikit_install_ca_view_source(Environment& env) {
  CaViewSource& s = ca_view_source(env);
  s.host_window = &ui_host_window;
  // The compositor turns the picture by the orientation the window shows it in.
  s.interface_orientation = &ui_display_orientation;
  s.windows = [](Environment& env) -> const std::vector<GuestAddr>& { return uikit_state(env).windows; };
  s.overlay_needs_redraw = [](Environment& env) { return ui_modal_overlay_state(env).redraw; };
  s.overlay_shown = [](Environment& env) {
    const ModalOverlayState& overlay = ui_modal_overlay_state(env);
    return !overlay.dialog_queue.empty() || overlay.keyboard.visible;
  };
  s.draw_overlay = &ui_dialog_overlay_render;
  s.view_animations_running = [](Environment& env) { return !ui_view_animation_state(env).running.empty(); };
  s.view_presentation = [](Environment& env, GuestAddr view, UiViewPresentation& out) {
    return ui_view_animation_presentation(env, view, out);
  };
  s.before_frame = &ui_activity_indicators_mark_dirty;
  s.view_frame = &ui_view_frame;
  s.set_view_frame = &ui_view_set_frame;
  s.push_graphics_context = [](Environment& env, GuestAddr context) {
    uikit_state(env).graphics_contexts.push_back(objc_retain(env, context));
  };
  s.pop_graphics_context = [](Environment& env, GuestAddr context) {
    std::vector<GuestAddr>& stack = uikit_state(env).graphics_contexts;
    for (size_t i = stack.size(); i-- > 0;) {
      if (stack[i] == context) {
        stack.erase(stack.begin() + std::ptrdiff_t(i));
        objc_release(env, context);
        return;
      }
    }
  };
  s.displayed_image = &ui_image_view_displayed_image;
  s.image_view_animating = &ui_image_view_animating;
  s.image_lookup = &ui_image_lookup;
  s.image_caps = &ui_image_caps;
  s.image_rgba_pixels = &ui_image_rgba_pixels;
  s.color_pattern = [](Environment& env, GuestAddr color) -> std::optional<std::pair<GuestAddr, float>> {
    GuestAddr image = ui_color_pattern_image(env, color);
    const UiImageState* ui = image ? objc_host_object_get_uiimage(objc_runtime(env), image) : nullptr;
    if (!ui) return std::nullopt;
    return std::pair{ui->cg_image, ui->scale > 0 ? ui->scale : 1.0f};
  };
  s.color_tile = [](Environment& env, GuestAddr color) -> std::optional<CaPatternTile> {
    std::optional<UiColorTile> tile = ui_color_system_tile(env, color);
    if (!tile) return std::nullopt;
    return CaPatternTile{tile->width, tile->height, std::move(tile->rgba)};
  };
  s.dump_view_tree = &ui_dump_view_tree;
}

}  // namespace vh

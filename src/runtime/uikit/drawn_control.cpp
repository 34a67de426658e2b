#include "runtime/uikit/drawn_control.h"

#include <string>
#include <vector>

#include "runtime/cg/draw_image.h"
#include "runtime/cg/image.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/view.h"

namespace vh {

std::pair<uint32_t, uint32_t> ui_class_super_send(Environment& env, std::string_view class_name,
                                                  std::string_view selector, GuestAddr self,
                                                  std::span<const uint32_t> args) {
  GuestAddr cls = objc_class_by_name(env, class_name);
  GuestAddr sel = objc_intern_selector(env, selector);
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), cls, sel);
  if (!imp) env_guest_crash(env, std::string(class_name) + " does not implement " + std::string(selector));
  std::vector<uint32_t> words{self, sel};
  words.insert(words.end(), args.begin(), args.end());
  return objc_call_imp(env, *imp, words);
}

CGRect ui_drawn_bounds(Environment& env, GuestAddr view) {
  const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  return s ? s->bounds : CGRect{};
}

CgColorValue ui_drawn_color(Environment& env, GuestAddr color, const CgColorValue& fallback) {
  return color ? ui_color_rgba_or_clear(env, color) : fallback;
}

std::optional<UiDrawnImage> ui_drawn_image(Environment& env, GuestAddr image) {
  const UiImageState* ui = image ? objc_host_object_get_uiimage(objc_runtime(env), image) : nullptr;
  const CgImageState* cg = ui && ui->cg_image ? objc_host_object_get_cgimage(objc_runtime(env), ui->cg_image) : nullptr;
  if (!cg) return std::nullopt;
  return UiDrawnImage{float(cg->width), float(cg->height), ui->scale};
}

void ui_drawn_draw_image(Environment& env, GuestAddr ctx, const CGRect& rect, GuestAddr image, float alpha) {
  const UiImageState* ui = image ? objc_host_object_get_uiimage(objc_runtime(env), image) : nullptr;
  if (ui && ui->cg_image) cg_draw_image_with_alpha(env, ctx, rect, ui->cg_image, alpha);
}

CGPoint ui_drawn_touch_location(Environment& env, GuestAddr view, GuestAddr touches) {
  return ui_touch_location(env, view, touches).value_or(CGPoint{0, 0});
}

void ui_drawn_finish_init(Environment& env, GuestAddr obj, void (*make)(Environment&, GuestAddr)) {
  make(env, obj);
  GuestAddr clear = objc_send_class_message(env, "UIColor", "clearColor", std::span<const uint32_t>()).first;
  objc_send_message(env, obj, objc_intern_selector(env, "setBackgroundColor:"), {clear});
}

GuestAddr ui_drawn_init_with_frame(Environment& env, std::string_view super_class, GuestAddr self, CGRect frame,
                                   void (*make)(Environment&, GuestAddr)) {
  GuestAddr obj = ui_class_super_send(env, super_class, "initWithFrame:", self, ui_rect_words(frame)).first;
  if (obj) ui_drawn_finish_init(env, obj, make);
  return obj;
}

}  // namespace vh

#include "runtime/uikit/image_context.h"

#include <algorithm>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/cg/context.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

// ceil(v) as a pixel count of at least 1; NaN gives 1, values beyond 32 bits saturate.
uint32_t pixel_count(float v) { return std::max(1u, cg_image_to_u32(std::ceil(v))); }

void begin_image_context(Environment& env, CGSize size, float scale) {
  if (!(scale > 0)) scale = ui_screen_geometry(env).scale;
  uint32_t w = pixel_count(size.width * scale), h = pixel_count(size.height * scale);
  // Beyond the pixel limit there is no bitmap: both stacks get 0 and drawing goes nowhere.
  GuestAddr context = cg_bitmap_context_new(env, w, h);
  if (context) cg_context_state(env, context).gstate().ctm = {scale, 0, 0, -scale, 0, float(h)};
  UiKitState& ui = uikit_state(env);
  // The UIGraphics stack's entry holds a reference of its own, as pushed entries do, so a pop by
  // the app cannot free the context under the image-context stack.
  ui.graphics_contexts.push_back(context ? objc_retain(env, context) : 0);
  uikit_state(env).image_context_stack.push_back({context, scale});
}

void UIGraphicsBeginImageContext(Environment& env, CGSize size) { begin_image_context(env, size, 1.0f); }

void UIGraphicsBeginImageContextWithOptions(Environment& env, CGSize size, bool, float scale) {
  begin_image_context(env, size, scale);
}

GuestAddr UIGraphicsGetImageFromCurrentImageContext(Environment& env) {
  const auto& stack = uikit_state(env).image_context_stack;
  if (stack.empty()) return 0;
  UiKitState::ImageContextEntry top = stack.back();
  GuestAddr snapshot = cg_image_from_context_pixels(env, top.context);
  if (!snapshot) return 0;
  GuestAddr image = objc_alloc_instance(env, objc_class_by_name(env, "UIImage"));
  objc_host_object_insert_uiimage(objc_runtime(env), image, UiImageState{snapshot, top.scale});
  return objc_autorelease(env, image);
}

void UIGraphicsEndImageContext(Environment& env) {
  UiKitState& ui = uikit_state(env);
  if (ui.image_context_stack.empty()) return;
  GuestAddr context = ui.image_context_stack.back().context;
  ui.image_context_stack.pop_back();
  auto& contexts = ui.graphics_contexts;
  auto it = std::find(contexts.rbegin(), contexts.rend(), context);
  if (it != contexts.rend()) {
    contexts.erase(std::next(it).base());
    if (context) objc_release(env, context);
  }
  if (context) objc_release(env, context);
}

constexpr HostFunctionEntry kImageContextFunctions[] = {
    {"_UIGraphicsBeginImageContext", host_fn<&UIGraphicsBeginImageContext>},
    {"_UIGraphicsBeginImageContextWithOptions", host_fn<&UIGraphicsBeginImageContextWithOptions>},
    {"_UIGraphicsGetImageFromCurrentImageContext", host_fn<&UIGraphicsGetImageFromCurrentImageContext>},
    {"_UIGraphicsEndImageContext", host_fn<&UIGraphicsEndImageContext>},
};

}  // namespace

std::span<const HostFunctionEntry> ui_image_context_functions() { return kImageContextFunctions; }

}  // namespace vh

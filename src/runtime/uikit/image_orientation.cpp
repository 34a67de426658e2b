// UIImage's images made from a CGImage, as host categories: with a scale and an orientation, the
// image is drawn turned or mirrored into a new CGImage and the source kept for -CGImage.
#include "runtime/uikit/image_orientation.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/records/image.h"

namespace vh {

namespace {

// ---- UIImage ----

// Gives the image its CGImage (taking over one reference) and scale, releasing a CGImage that an
// earlier initialiser gave it.
void set_image_state(Environment& env, GuestAddr image, GuestAddr cg, float scale) {
  ObjcRuntime& rt = objc_runtime(env);
  // The old record is read before the insert below, which puts the new state in its place; only
  // the address of its CGImage is carried over.
  const UiImageState* old = objc_host_object_get_uiimage(rt, image);
  GuestAddr replaced = old ? old->cg_image : 0;
  objc_host_object_insert_uiimage(rt, image, UiImageState{cg, scale});
  // Released last, so the record never names a CGImage that has been given up. Giving the same
  // CGImage twice also works: the caller's new reference is counted before the old one goes.
  if (replaced) objc_release(env, replaced);
}

// Shares the source instead of copying it, at scale 1. On a null CGImage the initialiser uses up
// self and answers 0, so the caller must not touch the instance again.
GuestAddr UIImage_initWithCGImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr cg) {
  if (!cg) {
    objc_release(env, self);
    return 0;
  }
  set_image_state(env, self, objc_retain(env, cg), 1.0f);
  return self;
}

// Common path of the initialiser and the class method. The turned CGImage is made before the
// image's state is touched, and each failure releases self and answers 0.
GuestAddr init_oriented(Environment& env, GuestAddr self, GuestAddr cg, float scale, uint32_t orientation) {
  if (!cg) {
    objc_release(env, self);
    return 0;
  }
  // The result is an owned reference for every orientation, since 0 gives the source retained.
  // That is why set_image_state takes it over without another retain.
  GuestAddr drawn = ui_image_apply_orientation(env, cg, orientation);
  if (!drawn) {  // its pixels would pass the budget of host objects
    objc_release(env, self);
    return 0;
  }
  // A scale of 0, a negative one and NaN all fail the comparison and become 1.
  set_image_state(env, self, drawn, scale > 0 ? scale : 1.0f);
  if (orientation != 0) {
    // The source CGImage is what -CGImage hands out; a second initialiser replaces it.
    objc_retain(env, cg);
    UiImageOrientationState& r = ui_ext_image_scale_orientation(env, self);
    // The kept image counts as a reference to release only when the record was set. The new source
    // is retained above first, so passing the same CGImage again cannot free it.
    GuestAddr replaced = r.set ? r.kept_image : 0;
    r = {1, cg, orientation};
    if (replaced) objc_release(env, replaced);
  }
  return self;
}
GuestAddr UIImage_initWithCGImage_scale_orientation(Environment& env, GuestAddr self, GuestAddr, GuestAddr cg,
                                                    float scale, uint32_t orientation) {
  return init_oriented(env, self, cg, scale, orientation);
}
GuestAddr UIImage_class_imageWithCGImage_scale_orientation(Environment& env, GuestAddr cls, GuestAddr, GuestAddr cg,
                                                           float scale, uint32_t orientation) {
  if (!cg) return 0;
  GuestAddr image = objc_alloc_instance(env, ns_receiver_class(env, cls));
  // When init_oriented fails it has already released the new instance, so its result is passed on
  // here, not the allocated address.
  return objc_autorelease(env, init_oriented(env, image, cg, scale, orientation));
}
uint32_t UIImage_imageOrientation(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageOrientationState* r = objc_record_peek<UiImageOrientationState>(env, self);
  // An image without a record, or with one never set, reports orientation 0.
  return r && r->set ? r->orientation : 0;
}

constexpr HostMethod kImageClassMethods[] = {
    {"imageWithCGImage:scale:orientation:", host_fn<&UIImage_class_imageWithCGImage_scale_orientation>},
};
constexpr HostMethod kImageMethods[] = {
    {"initWithCGImage:", host_fn<&UIImage_initWithCGImage>},
    {"initWithCGImage:scale:orientation:", host_fn<&UIImage_initWithCGImage_scale_orientation>},
    {"imageOrientation", host_fn<&UIImage_imageOrientation>, HostCallKind::leaf},
};
constexpr HostCategoryDescriptor kImageOrientationCategories[] = {
    {"UIImage", kImageClassMethods, kImageMethods},
};

// The source row and column of pixel (x, y) of the turned image, for orientations 1 to 7.
std::pair<uint32_t, uint32_t> source_of(uint32_t orientation, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  // Here w and h are the source's size, while x and y run over the result. For 2, 3, 6 and 7, x
  // picks the source row and y the column. With a source 3 wide and 2 high, orientation 3 takes
  // its top-left pixel from row 1, column 0, which is a clockwise quarter turn.
  switch (orientation) {
    case 1: return {h - 1 - y, w - 1 - x};
    case 2: return {x, w - 1 - y};
    case 3: return {h - 1 - x, y};
    case 4: return {y, w - 1 - x};
    case 5: return {h - 1 - y, x};
    case 6: return {h - 1 - x, w - 1 - y};
    default: return {x, y};
  }
}

}  // namespace

GuestAddr ui_image_apply_orientation(Environment& env, GuestAddr cg_image, uint32_t orientation) {
  if (orientation >= 8) env_guest_crash(env, "UIImage with invalid UIImageOrientation " + std::to_string(orientation));
  // Answered before the pixels are looked up, so nothing is copied and both images share one
  // CGImage.
  if (orientation == 0) return objc_retain(env, cg_image);
  const CgImageState* src = cg_image_pixels_state(env, cg_image);
  if (!src) env_guest_crash(env, "UIImage orientation applied to an invalid CGImage");
  const uint32_t w = src->width, h = src->height;
  // These must be exactly the orientations for which source_of exchanges rows and columns;
  // otherwise its results would leave the source. A 3 × 2 source gives a 2 × 3 result.
  const bool swapped = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  CgImageState out;
  out.width = swapped ? h : w;
  out.height = swapped ? w : h;
  out.has_alpha = src->has_alpha;
  out.is_gray = src->is_gray;
  // Four bytes a pixel, rows without padding. Widening to size_t first keeps the product from
  // wrapping at 32 bits.
  out.pixels.resize(size_t(w) * h * 4);
  uint8_t* dst = out.pixels.data();
  // The result is filled in row order, so dst just moves on by one pixel each step, while the
  // source is read at scattered places.
  for (uint32_t y = 0; y < out.height; y++)
    for (uint32_t x = 0; x < out.width; x++, dst += 4) {
      auto [r, c] = source_of(orientation, x, y, w, h);
      const uint8_t* p = src->pixels.data() + (size_t(r) * w + c) * 4;
      std::copy(p, p + 4, dst);
    }
  return cg_image_new(env, std::move(out));
}

std::span<const HostCategoryDescriptor> uikit_image_orientation_categories() { return kImageOrientationCategories; }

}  // namespace vh

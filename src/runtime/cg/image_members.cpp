// More of the CGImage functions: copies, image masks and masking (by a mask image, by colour
// ranges), the settings an image was made with, and the context's clip to a mask.
#include "runtime/cg/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/data_provider.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/raster.h"
#include "runtime/cg/state.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {
namespace image_members {

const CgImageSettings* settings_of(Environment& env, GuestAddr image) {
  const CgState& cg = env_cg(env);
  auto it = cg.image_settings.find(image);
  return it == cg.image_settings.end() ? nullptr : &it->second;
}
bool is_mask(Environment& env, GuestAddr image) {
  const CgImageSettings* s = settings_of(env, image);
  return s && s->mask;
}

// Images never change: the copy is the image, owned once more.
GuestAddr CGImageCreateCopy(Environment& env, GuestAddr image) {
  return cg_image_pixels_state(env, image) ? objc_retain(env, image) : 0;
}
// The same pixels in a space of as many components as the image's own; NULL otherwise, and for masks.
GuestAddr CGImageCreateCopyWithColorSpace(Environment& env, GuestAddr image, GuestAddr space) {
  const CgImageState* s = cg_image_pixels_state(env, image);
  if (!s || !space || is_mask(env, image)) return 0;
  uint32_t n = cg_color_space_components(env, space);
  return n == (s->is_gray ? 1u : 3u) ? objc_retain(env, image) : 0;
}

bool CGImageIsMask(Environment& env, GuestAddr image) { return is_mask(env, image); }
bool CGImageGetShouldInterpolate(Environment& env, GuestAddr image) {
  const CgImageSettings* s = settings_of(env, image);
  return !s || s->should_interpolate;
}
int32_t CGImageGetRenderingIntent(Environment& env, GuestAddr image) {
  const CgImageSettings* s = settings_of(env, image);
  return s ? s->rendering_intent : 0;
}

// An image mask of 1, 2, 4 or 8-bit samples: a sample s (mapped through the decode array, [0 1]
// when NULL) paints with weight 1 - s. Held as black with that weight as alpha.
GuestAddr CGImageMaskCreate(Environment& env, uint32_t width, uint32_t height, uint32_t bpc, uint32_t bpp,
                            uint32_t bytes_per_row, GuestAddr provider, GuestAddr decode, uint32_t interpolate) {
  if (!(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8) || bpp != bpc || width == 0 || height == 0) return 0;
  if (uint64_t(width) * height > kImageMaxPixels) return 0;
  if (uint64_t(bytes_per_row) * 8 < uint64_t(width) * bpc) return 0;
  const CgDataProviderState* p = cg_data_provider_state(env, provider);
  if (!p) return 0;
  std::vector<uint8_t> bytes = cg_data_provider_bytes(env, *p);
  if (uint64_t(bytes.size()) < uint64_t(bytes_per_row) * (height - 1) + (uint64_t(width) * bpc + 7) / 8) return 0;
  float d0 = 0, d1 = 1;
  if (decode) {
    const GuestMemory& mem = env_cpu(env).memory();
    mem.check(decode, 8);
    d0 = mem.read_f32(decode), d1 = mem.read_f32(decode + 4);
  }
  const uint32_t top = (1u << bpc) - 1;
  CgImageState img;
  img.width = width, img.height = height, img.has_alpha = true, img.is_gray = true;
  img.pixels.assign(size_t(width) * height * 4, 0);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      uint64_t bit = uint64_t(x) * bpc;
      uint8_t byte = bytes[size_t(y) * bytes_per_row + size_t(bit / 8)];
      uint32_t sample = (byte >> (8 - bpc - bit % 8)) & top;
      float v = d0 + (d1 - d0) * float(sample) / float(top);
      img.pixels[(size_t(y) * width + x) * 4 + 3] = uint8_t(std::clamp(1 - v, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  GuestAddr image = cg_image_new(env, std::move(img));
  if (image) {
    CgImageSettings s;
    s.mask = true;
    s.should_interpolate = (interpolate & 0xFF) != 0;
    env_cg(env).image_settings[image] = s;
  }
  return image;
}

// The weight a mask image gives each of its pixels: an image mask's own, a grey image's inverted
// sample (its samples act as an inverse alpha).
uint8_t mask_weight(const CgImageState& m, bool image_mask, uint32_t x, uint32_t y) {
  const uint8_t* p = m.pixels.data() + (size_t(y) * m.width + x) * 4;
  return image_mask ? p[3] : uint8_t(255 - p[0]);
}

// The image with its alpha weighted by the mask, stretched over it (nearest sample). NULL for a
// mask as the image, or a mask that is neither an image mask nor a grey image.
GuestAddr CGImageCreateWithMask(Environment& env, GuestAddr image, GuestAddr mask) {
  const CgImageState* src = cg_image_pixels_state(env, image);
  const CgImageState* m = cg_image_pixels_state(env, mask);
  if (!src || !m || is_mask(env, image)) return 0;
  bool image_mask = is_mask(env, mask);
  if (!image_mask && (!m->is_gray || m->has_alpha)) return 0;
  CgImageState out;
  out.width = src->width, out.height = src->height, out.is_gray = src->is_gray, out.has_alpha = true;
  out.pixels = src->pixels;
  for (uint32_t y = 0; y < out.height; y++)
    for (uint32_t x = 0; x < out.width; x++) {
      uint32_t mx = uint32_t(uint64_t(x) * m->width / out.width), my = uint32_t(uint64_t(y) * m->height / out.height);
      uint8_t& a = out.pixels[(size_t(y) * out.width + x) * 4 + 3];
      a = uint8_t((uint32_t(a) * mask_weight(*m, image_mask, mx, my) + 127) / 255);
    }
  return cg_image_new(env, std::move(out));
}

// The image with every pixel whose components all lie in the given ranges (min, max pairs in
// sample values, 0..255) made transparent. NULL for an image with alpha, or a mask.
GuestAddr CGImageCreateWithMaskingColors(Environment& env, GuestAddr image, GuestAddr components) {
  const CgImageState* src = cg_image_pixels_state(env, image);
  if (!src || src->has_alpha || is_mask(env, image) || !components) return 0;
  uint32_t n = src->is_gray ? 1 : 3;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(components, 8 * n);
  float range[6];
  for (uint32_t i = 0; i < 2 * n; i++) range[i] = mem.read_f32(components + 4 * i);
  CgImageState out;
  out.width = src->width, out.height = src->height, out.is_gray = src->is_gray, out.has_alpha = true;
  out.pixels = src->pixels;
  for (size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
    bool inside = true;
    for (uint32_t c = 0; c < n && inside; c++) {
      float v = float(out.pixels[i + c]);
      inside = v >= range[2 * c] && v <= range[2 * c + 1];
    }
    if (inside) out.pixels[i + 3] = 0;
  }
  return cg_image_new(env, std::move(out));
}

// The clip becomes its product with the mask drawn into the rectangle: an image mask's weights,
// or a grey image's samples as alpha; outside the rectangle nothing is painted.
void CGContextClipToMask(Environment& env, GuestAddr ctx, CGRect rect, GuestAddr mask) {
  CgContextState& st = cg_context_state(env, ctx);
  const CgImageState* m = cg_image_pixels_state(env, mask);
  if (!m) return;
  bool image_mask = is_mask(env, mask);
  if (!image_mask && !m->is_gray)
    env_guest_crash(env, "CGContextClipToMask with a colour image is not implemented");
  const CGAffineTransform& t = st.gstate().ctm;
  float det = t.a * t.d - t.b * t.c;
  CGRect r = cg_rect_standardize(rect);
  auto clip = std::make_shared<CgClipMask>();
  clip->width = st.width, clip->height = st.height;
  clip->bytes.assign(size_t(st.width) * st.height, 0);
  if (det != 0 && r.size.width > 0 && r.size.height > 0)
    for (uint32_t y = 0; y < st.height; y++)
      for (uint32_t x = 0; x < st.width; x++) {
        float ex = float(x) + 0.5f - t.tx, ey = float(y) + 0.5f - t.ty;
        float u = (t.d * ex - t.c * ey) / det, v = (t.a * ey - t.b * ex) / det;
        if (!(u >= r.origin.x && u < r.origin.x + r.size.width && v >= r.origin.y && v < r.origin.y + r.size.height))
          continue;
        // The mask's first row lies at the rectangle's top, as images are drawn.
        uint32_t mx = std::min(m->width - 1, uint32_t((u - r.origin.x) / r.size.width * float(m->width)));
        uint32_t my = std::min(m->height - 1, uint32_t((r.origin.y + r.size.height - v) / r.size.height * float(m->height)));
        const uint8_t* p = m->pixels.data() + (size_t(my) * m->width + mx) * 4;
        clip->bytes[size_t(y) * st.width + x] = image_mask ? p[3] : p[0];
      }
  if (const CgClipMask* old = st.gstate().clip.get()) {
    uint8_t* b = clip->bytes.data();
    for (size_t i = 0, n = clip->bytes.size(); i < n; i++) b[i] = uint8_t((b[i] * old->bytes[i] + 127) / 255);
  }
  st.gstate().clip = std::move(clip);
}

constexpr HostFunctionEntry kImageMemberFunctions[] = {
    {"_CGImageCreateCopy", host_fn<&CGImageCreateCopy>},
    {"_CGImageCreateCopyWithColorSpace", host_fn<&CGImageCreateCopyWithColorSpace>},
    {"_CGImageIsMask", host_fn<&CGImageIsMask>, HostCallKind::leaf},
    {"_CGImageGetShouldInterpolate", host_fn<&CGImageGetShouldInterpolate>, HostCallKind::leaf},
    {"_CGImageGetRenderingIntent", host_fn<&CGImageGetRenderingIntent>, HostCallKind::leaf},
    // Creating an image with a decode array stops as not implemented, so no image has one.
    {"_CGImageGetDecode", &host_stub_return_zero},
    {"_CGImageMaskCreate", host_fn<&CGImageMaskCreate>},
    {"_CGImageCreateWithMask", host_fn<&CGImageCreateWithMask>},
    {"_CGImageCreateWithMaskingColors", host_fn<&CGImageCreateWithMaskingColors>},
    {"_CGContextClipToMask", host_fn<&CGContextClipToMask>},
};

}  // namespace image_members
}  // namespace

std::span<const HostFunctionEntry> cg_image_member_functions() { return image_members::kImageMemberFunctions; }

}  // namespace vh

/*
 * Answers the guest's CGImage calls with images whose pixels stay on the host, four bytes each.
 * Raw pixels, encoded data, sub-rectangles and context snapshots all end in cg_image_new, which
 * charges the pixels to a budget and attaches the state to a new guest object. The getters
 * describe that state, reporting grey images in a narrower layout that CGImageGetDataProvider
 * builds on demand. Settings and cached providers sit in shared CgState tables keyed by the
 * image's address, so deallocation has to clear them.
 */
#include "runtime/cg/image.h"

#include <cmath>
#include <string>
#include <variant>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/data_provider.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/image_codec.h"
#include "runtime/cg/state.h"
#include "runtime/foundation/data.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/cg/type_ids.h"

namespace vh {

// Stops the build if the two pixel limits drift apart; CGImageCreate tests only the first.
static_assert(kImageMaxPixels == kCgMaxPixels);

namespace {

// Enough for the getters, which read only sizes and flags. Code that reads pixels should use
// cg_image_pixels_state, which also checks the buffer's length.
const CgImageState* image_state(Environment& env, GuestAddr image) {
  return objc_host_object_get_cgimage(objc_runtime(env), image);
}

// Data that cannot be decoded gives the guest a null image and the error text is dropped, unlike
// image_from_layout, where the text is fatal.
GuestAddr image_or_null(Environment& env, std::variant<CgImageState, std::string> decoded) {
  if (auto* img = std::get_if<CgImageState>(&decoded)) return cg_image_new(env, std::move(*img));
  return 0;
}

// The conversion's fatal text ends the emulation; otherwise a new image.
GuestAddr image_from_layout(Environment& env, std::span<const uint8_t> bytes, const CgRawLayout& layout) {
  auto r = cg_image_from_pixels(bytes, layout);
  if (auto* text = std::get_if<std::string>(&r)) env_guest_crash(env, *text);
  return cg_image_new(env, std::get<CgImageState>(std::move(r)));
}

void keep_settings(Environment& env, GuestAddr image, uint32_t interpolate, uint32_t intent) {
  // Callers pass the result of creation unchecked, so a failed image must not leave an entry under
  // key 0.
  if (!image) return;
  CgImageSettings s;
  // Only the low byte of the argument counts as the flag, so 0x100 reads as false.
  s.should_interpolate = (interpolate & 0xFF) != 0;
  s.rendering_intent = int32_t(intent);
  if (s.should_interpolate && s.rendering_intent == 0) return;  // the defaults need no entry
  env_cg(env).image_settings[image] = s;
}
GuestAddr CGImageCreate(Environment& env, uint32_t width, uint32_t height, uint32_t bits_per_component,
                        uint32_t bits_per_pixel, uint32_t bytes_per_row, GuestAddr space, uint32_t bitmap_info,
                        GuestAddr provider, GuestAddr decode, uint32_t interpolate, uint32_t intent) {
  if (decode) env_guest_crash(env, "CGImageCreate with a decode array is not implemented yet");
  const CgDataProviderState* p = cg_data_provider_state(env, provider);
  if (!p) return 0;
  // Multiplied in 64 bits, since 65536 × 65536 would wrap to 0 in 32. The test comes before the
  // provider's bytes are fetched.
  if (uint64_t(width) * height > kImageMaxPixels) return 0;
  std::vector<uint8_t> bytes = cg_data_provider_bytes(env, *p);
  // A null colour space is passed to the conversion as 0 components.
  CgRawLayout layout{width, height, bits_per_component, bits_per_pixel, bytes_per_row,
                     space ? cg_color_space_components(env, space) : 0, bitmap_info};
  GuestAddr image = image_from_layout(env, bytes, layout);
  keep_settings(env, image, interpolate, intent);
  return image;
}

// Copies the chosen pixels into a new image, which then no longer depends on the source. The
// result is null when the rectangle misses the image.
GuestAddr CGImageCreateWithImageInRect(Environment& env, GuestAddr image, CGRect rect) {
  const CgImageState* src = cg_image_pixels_state(env, image);
  if (!src) return 0;
  float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  // A negative size is folded into the origin: x 50 with width -20 becomes x 30 with width 20.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  // Edges are rounded outwards, so partly covered pixels are included: x 1.5 with width 2 takes
  // columns 1 to 3. Negative starts become 0 through cg_image_to_u32, and the far edges are capped
  // at the source's size.
  uint32_t x0 = cg_image_to_u32(std::floor(x)), y0 = cg_image_to_u32(std::floor(y));
  uint32_t x1 = std::min(src->width, cg_image_to_u32(std::ceil(x + w))), y1 = std::min(src->height, cg_image_to_u32(std::ceil(y + h)));
  if (x0 >= x1 || y0 >= y1) return 0;
  CgImageState out;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.has_alpha = src->has_alpha;
  out.is_gray = src->is_gray;
  out.pixels.resize(size_t(out.width) * out.height * 4);
  for (uint32_t r = 0; r < out.height; r++) {
    // Rows are stepped by the source's full width but copied at the new width, which leaves the
    // result tightly packed.
    const uint8_t* from = src->pixels.data() + (size_t(y0 + r) * src->width + x0) * 4;
    std::copy(from, from + size_t(out.width) * 4, out.pixels.data() + size_t(r) * out.width * 4);
  }
  return cg_image_new(env, std::move(out));
}

// The tag types supply only the function name for the crash message; both instantiations otherwise
// run the same code.
struct PngName {
  static constexpr const char* name = "CGImageCreateWithPNGDataProvider";
};
struct JpegName {
  static constexpr const char* name = "CGImageCreateWithJPEGDataProvider";
};
// Either format through either function: decoding goes by content.
template <class Name>
GuestAddr create_with_data_provider(Environment& env, GuestAddr source, GuestAddr decode, uint32_t interpolate,
                                    uint32_t intent) {
  if (decode) env_guest_crash(env, std::string(Name::name) + " with a decode array is not implemented");
  const CgDataProviderState* p = cg_data_provider_state(env, source);
  if (!p) return 0;
  GuestAddr image = image_or_null(env, cg_image_decode(cg_data_provider_bytes(env, *p)));
  keep_settings(env, image, interpolate, intent);
  return image;
}

GuestAddr CGBitmapContextCreateImage(Environment& env, GuestAddr context) {
  // An RGB context is done here. A result of 0 falls through to the raw layout conversion, which
  // reads the context's memory itself.
  if (GuestAddr img = cg_image_from_context_pixels(env, context)) return img;
  const CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st) return 0;
  // Alpha-only and grey contexts go through the raw layout conversion.
  uint32_t bpp = st->color_model == 1 && st->alpha_info != kCgAlphaNone ? 16 : 8;
  // The 0x2000 bit tells the conversion that the context is little-endian.
  CgRawLayout layout{st->width, st->height, 8, bpp, st->bytes_per_row, st->color_model,
                     st->alpha_info | (st->little_endian ? 0x2000u : 0u)};
  std::span<const uint8_t> bytes = env_cpu(env).memory().bytes(st->data, GuestSize(uint64_t(st->height) * st->bytes_per_row));
  // The conversion works from a host copy rather than the guest's live memory.
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  return image_from_layout(env, copy, layout);
}

uint32_t CGImageGetWidth(Environment& env, GuestAddr image) {
  const CgImageState* s = image_state(env, image);
  return s ? s->width : 0;
}
uint32_t CGImageGetHeight(Environment& env, GuestAddr image) {
  const CgImageState* s = image_state(env, image);
  return s ? s->height : 0;
}
// Constant, because each reported layout uses whole bytes per component.
uint32_t CGImageGetBitsPerComponent(Environment&, GuestAddr) { return 8; }
uint32_t CGImageGetBitsPerPixel(Environment& env, GuestAddr image) {
  const CgImageState* s = image_state(env, image);
  if (s && s->is_gray) return s->has_alpha ? 16 : 8;
  return 32;
}
// Rows are reported without padding: a width of 10 gives 40 bytes for colour, 20 for grey with
// alpha and 10 for plain grey. This must agree with the bytes CGImageGetDataProvider produces.
uint32_t CGImageGetBytesPerRow(Environment& env, GuestAddr image) {
  const CgImageState* s = image_state(env, image);
  if (!s) return 0;
  return s->width * (s->is_gray ? (s->has_alpha ? 2 : 1) : 4);
}
// Alpha is reported as not premultiplied, matching the un-premultiplied snapshots. Colour without
// alpha still has its fourth byte, hence the skip value.
uint32_t CGImageGetAlphaInfo(Environment& env, GuestAddr image) {
  const CgImageState* s = image_state(env, image);
  if (!s) return kCgAlphaNoneSkipLast;
  if (s->has_alpha) return kCgAlphaLast;
  return s->is_gray ? kCgAlphaNone : kCgAlphaNoneSkipLast;
}

// The two shared colour spaces, made on first use and never freed.
GuestAddr CGImageGetColorSpace(Environment& env, GuestAddr image) {
  CgState& cg = env_cg(env);
  // The two spaces are made together, so testing one covers both.
  if (!cg.image_rgb_color_space) {
    cg.image_rgb_color_space = cg_color_space_new(env, 3);
    objc_make_permanent(env, cg.image_rgb_color_space);
    cg.image_gray_color_space = cg_color_space_new(env, 1);
    objc_make_permanent(env, cg.image_gray_color_space);
  }
  const CgImageState* s = image_state(env, image);
  return s && s->is_gray ? cg.image_gray_color_space : cg.image_rgb_color_space;
}

// The image's pixels in the layout its getters report (grey: one byte, or grey and alpha; else
// RGBA), in a provider the image keeps until it is freed.
GuestAddr CGImageGetDataProvider(Environment& env, GuestAddr image) {
  // The length check matters here, as the loops below read up to four bytes for each pixel.
  const CgImageState* s = cg_image_pixels_state(env, image);
  if (!s) return 0;
  CgState& cg = env_cg(env);
  // Repeated calls return the same provider without adding a reference.
  if (auto it = cg.image_providers.find(image); it != cg.image_providers.end()) return it->second;
  std::vector<uint8_t> bytes;
  const size_t count = size_t(s->width) * s->height;
  if (s->is_gray) {
    bytes.reserve(count * (s->has_alpha ? 2 : 1));
    for (size_t i = 0; i < count; i++) {
      // Grey images are stored as four bytes too; the level is taken from the first and alpha from
      // the fourth.
      bytes.push_back(s->pixels[4 * i]);
      if (s->has_alpha) bytes.push_back(s->pixels[4 * i + 3]);
    }
  } else {
    // Copies exactly width × height pixels, even if the buffer is longer.
    bytes.assign(s->pixels.begin(), s->pixels.begin() + count * 4);
  }
  GuestAddr provider =
      cg_data_provider_new_over_data(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
  // The table takes over the reference from creation, and CGImage_dealloc gives it up.
  env_cg(env).image_providers[image] = provider;
  return provider;
}

void CGImage_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CgState& cg = env_cg(env);
  // A stale entry would be picked up by a later image allocated at the same address.
  cg.image_settings.erase(self);
  if (auto it = cg.image_providers.find(self); it != cg.image_providers.end()) {
    GuestAddr provider = it->second;
    // The entry is removed before the release, so code run by the release cannot find a provider
    // that is going away.
    cg.image_providers.erase(it);
    objc_release(env, provider);
  }
  objc_free_object(env, self);
}

// CGImageGetBitmapInfo shares the alpha-info function, so it reports that value with no byte-order
// flags added.
constexpr HostFunctionEntry kImageFunctions[] = {
    {"_CGImageGetTypeID", host_fn<&cg_type_id<kCgImageTypeId>>, HostCallKind::leaf},
    {"_CGImageCreate", host_fn<&CGImageCreate>},
    {"_CGImageCreateWithImageInRect", host_fn<&CGImageCreateWithImageInRect>},
    {"_CGImageCreateWithPNGDataProvider", host_fn<&create_with_data_provider<PngName>>},
    {"_CGImageCreateWithJPEGDataProvider", host_fn<&create_with_data_provider<JpegName>>},
    {"_CGBitmapContextCreateImage", host_fn<&CGBitmapContextCreateImage>},
    {"_CGImageGetWidth", host_fn<&CGImageGetWidth>, HostCallKind::leaf},
    {"_CGImageGetHeight", host_fn<&CGImageGetHeight>, HostCallKind::leaf},
    {"_CGImageGetBitsPerComponent", host_fn<&CGImageGetBitsPerComponent>, HostCallKind::leaf},
    {"_CGImageGetBitsPerPixel", host_fn<&CGImageGetBitsPerPixel>, HostCallKind::leaf},
    {"_CGImageGetBytesPerRow", host_fn<&CGImageGetBytesPerRow>, HostCallKind::leaf},
    {"_CGImageGetAlphaInfo", host_fn<&CGImageGetAlphaInfo>, HostCallKind::leaf},
    {"_CGImageGetBitmapInfo", host_fn<&CGImageGetAlphaInfo>, HostCallKind::leaf},
    {"_CGImageGetColorSpace", host_fn<&CGImageGetColorSpace>},
    {"_CGImageGetDataProvider", host_fn<&CGImageGetDataProvider>},
    {"_CGImageRetain", &host_stub_retain_self},
    {"_CGImageRelease", &host_stub_release},
};

constexpr HostMethod kImageMethods[] = {
    {"dealloc", host_fn<&CGImage_dealloc>},
};

constexpr HostClassDescriptor kImageClasses[] = {
    {"CGImage", {}, kImageMethods, "NSObject"},
};

}  // namespace

const CgImageState* cg_image_pixels_state(Environment& env, GuestAddr image) {
  const CgImageState* s = image_state(env, image);
  if (!s || s->pixels.size() < uint64_t(s->width) * s->height * 4) return nullptr;
  return s;
}

uint32_t cg_image_to_u32(float v) {
  // The negated test catches NaN along with zero and negative values.
  if (!(v > 0)) return 0;
  // Converting a float of 2^32 or more to uint32_t is undefined in C++, so the bound is tested
  // first. Below it the fraction is dropped: 3.9 gives 3.
  return v >= 4294967296.0f ? UINT32_MAX : uint32_t(v);
}

GuestAddr cg_image_new(Environment& env, CgImageState state) {
  // The pixels count against the budget of host objects: past it no image is made.
  if (!env_host_charge(env, state.charge, state.pixels.size())) return 0;
  GuestAddr img = objc_alloc_instance(env, objc_class_by_name(env, "CGImage"));
  // The charge was recorded inside the state, so it moves into the object's record together with
  // the pixels.
  objc_host_object_insert_cgimage(objc_runtime(env), img, std::move(state));
  return img;
}

GuestAddr cg_image_from_context_pixels(Environment& env, GuestAddr context) {
  std::optional<CgPixels> px = cg_bitmap_context_pixels(env, context);
  if (!px) return 0;
  CgImageState img;
  img.width = px->width;
  img.height = px->height;
  // Set even when every pixel is opaque, as the pixels are not examined.
  img.has_alpha = true;
  img.pixels = std::move(px->rgba);
  // The context's colours are multiplied by alpha and an image's are not, so each pixel is
  // converted in place. The loop bound ignores an incomplete last pixel.
  for (size_t i = 0; i + 4 <= img.pixels.size(); i += 4) image_unpremultiply(img.pixels.data() + i);
  return cg_image_new(env, std::move(img));
}

// Both spans view constexpr tables with static storage, so callers may keep them.
std::span<const HostFunctionEntry> cg_image_functions() { return kImageFunctions; }
std::span<const HostClassDescriptor> cg_image_classes() { return kImageClasses; }

}  // namespace vh

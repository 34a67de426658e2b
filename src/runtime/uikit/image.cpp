/*
 * Implements UIImage for guest code: loading and decoding, a cache by name, stretchable, tiled and
 * animated forms, drawing, keyed coding, and PNG and JPEG output. An object holds one counted
 * CGImage and a scale; caps, frames, duration and accessibility identifier live in a record made
 * on demand. Bytes pass through cg_image_decode and cg_image_new to new_image_object, or to
 * init_from_bytes for a receiver that exists. The draw methods other than pattern drawing meet in
 * ui_image_draw_in_rect, which renders capped images into temporary pixels. Derived images share
 * the source's CGImage under a retain of their own, which dealloc gives back.
 */
#include "runtime/uikit/image.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <variant>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/image.h"
#include "runtime/cg/image_codec.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "common/png.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/image.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

UiImageState* image_state(Environment& env, GuestAddr image) {
  return objc_host_object_get_uiimage(objc_runtime(env), image);
}

// Scales are used as divisors, so the floor keeps sizes finite: with scale 0, a width of 10 pixels
// becomes 1000 points.
float min_scale(float s) { return s >= 0.01f ? s : 0.01f; }  // NaN gives 0.01

// Rounds halves away from zero into u32: negative values and NaN give 0, large ones saturate.
uint32_t round_u32(float v) { return cg_image_to_u32(std::round(v)); }

// A zero image of the given size with the source's flags, for resampled copies.
CgImageState blank_like(const CgImageState& src, uint32_t width, uint32_t height) {
  CgImageState out;
  out.width = width;
  out.height = height;
  out.has_alpha = src.has_alpha;
  out.is_gray = src.is_gray;
  // Four bytes per pixel, zeroed by resize. The cast comes first so that the product is formed in
  // size_t and not in 32 bits.
  out.pixels.resize(size_t(width) * height * 4);
  return out;
}

// The source index of target index i for one direction of a stretch (cap c, source n, target t).
uint32_t stretch_index(uint32_t i, uint32_t cap, uint32_t n, uint32_t t) {
  // Without a cap the whole direction is scaled by nearest index: n 10 and t 20 map i 5 to 2. The
  // product is 64-bit because n * i can pass 32 bits. The caller must keep n and t above zero.
  if (cap == 0) return uint32_t(std::min<uint64_t>(n - 1, uint64_t(n) * i / t));
  // The cap leaves at least one source index to stretch. With n 10, cap 4 and t 20, targets 0 to 3
  // copy the near cap, 4 to 14 repeat index 4, and 15 to 19 take the far indices 5 to 9.
  uint32_t m = std::min(n - 1, cap);
  if (i < m) return i;
  // The far part has n - 1 - m indices, counted back from the target's end; anything further from
  // the end than that is the stretched index.
  if (n - 1 - m < t - i) return m;
  return n - (t - i);
}

// The source index of target index i for one direction of a resizable image: the caps lo and hi
// (pixels) stay as they are, the middle between them repeats; caps wider than the target give
// the first cap up to lo and the last one after it.
uint32_t inset_index(uint32_t i, uint32_t lo, uint32_t hi, uint32_t n, uint32_t t) {
  // Clamping lo first and hi to what is left keeps n - lo - hi from wrapping below zero; when the
  // caps overlap, the first one wins.
  lo = std::min(lo, n);
  hi = std::min(hi, n - lo);
  uint32_t at = 0;
  // With lo 3, hi 2, n 10 and t 20, targets 0 to 2 copy the first cap, 3 to 17 repeat indices 3 to
  // 7, and 18 and 19 give 8 and 9. If the caps use up the whole source, the last index of the
  // first cap fills the gap.
  if (i < lo) at = i;
  else if (t - i <= hi) at = n - (t - i);
  else if (n - lo - hi == 0) at = lo == 0 ? 0 : lo - 1;
  else at = lo + (i - lo) % (n - lo - hi);
  return std::min(at, n - 1);
}

float scale_of_path(std::string_view guest_path) {
  std::string base = ns_path_delete_extension(guest_path);
  return base.size() >= 3 && base.ends_with("@2x") ? 2.0f : 1.0f;
}

// Nothing is read when the guest path has no host path; callers treat that like a failed read.
std::optional<std::vector<uint8_t>> read_guest_file(Environment& env, std::string_view guest_path) {
  std::optional<MappedPath> host = fs_host_path(env.fs, guest_path);
  if (!host) return std::nullopt;
  return env_read_guest_file(env, host->host);
}

// Takes over the caller's reference to cg_image, which UIImage_dealloc releases later. A caller
// that only borrows the CGImage must retain it first. The new object is not autoreleased here.
GuestAddr new_image_object(Environment& env, GuestAddr cls, GuestAddr cg_image, float scale) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_uiimage(objc_runtime(env), obj, UiImageState{cg_image, scale});
  return obj;
}

// The caps-less draw of a temporary image made from pixels.
void draw_temporary(Environment& env, GuestAddr context, CGRect rect, CgImageState pixels, float alpha) {
  // The temporary image lives just for this one draw: its reference is given back right after it.
  GuestAddr tmp = cg_image_new(env, std::move(pixels));
  if (!tmp) return;
  cg_draw_image_with_alpha(env, context, rect, tmp, alpha);
  objc_release(env, tmp);
}

// The cache key is the text exactly as given, so "a" and "a.png" are separate entries even when
// they lead to the same file. Names that are not found are not cached and are searched again on
// the next call.
GuestAddr UIImage_imageNamed(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name) {
  std::string text = ns_string_to_utf8(env, name);
  auto& cache = uikit_state(env).image_named_cache;
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  std::string ext = ns_path_extension(text), base = ns_path_delete_extension(text);
  if (ext.empty()) ext = "png";
  // The "@2x" file is preferred whenever it exists. Its path then makes ui_image_load_file set
  // scale 2, so the size in points matches that of the plain file at half the pixels.
  std::optional<std::string> path = ns_bundle_find_main_resource(env, base + "@2x", ext);
  if (!path) path = ns_bundle_find_main_resource(env, base, ext);
  if (!path) return 0;
  GuestAddr image = ui_image_load_file(env, ns_receiver_class(env, cls), *path);
  if (!image) return 0;
  // The cache hands out the same object on each later call without a retain, so the image must
  // outlive any releases by guest code.
  objc_make_permanent(env, image);
  uikit_state(env).image_named_cache.emplace(text, image);
  return image;
}

// Each call reads and decodes the file again; unlike imageNamed:, nothing is cached.
GuestAddr UIImage_imageWithContentsOfFile(Environment& env, GuestAddr cls, GuestAddr, GuestAddr path) {
  return objc_autorelease(env, ui_image_load_file(env, ns_receiver_class(env, cls), ns_string_to_utf8(env, path)));
}

// Raw data carries no file name to take a scale from, so one pixel counts as one point.
GuestAddr UIImage_imageWithData(Environment& env, GuestAddr cls, GuestAddr, GuestAddr data) {
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  return objc_autorelease(env, ui_image_new_from_bytes(env, ns_receiver_class(env, cls), bytes, 1.0f));
}

GuestAddr UIImage_imageWithCGImage(Environment& env, GuestAddr cls, GuestAddr, GuestAddr cg_image) {
  // The CGImage is the caller's; this retain is the reference the new object owns.
  GuestAddr kept = objc_retain(env, cg_image);
  return objc_autorelease(env, new_image_object(env, ns_receiver_class(env, cls), kept, 1.0f));
}

// The receiver gets the decoded image, or is freed at once (no dealloc) and nil answered.
GuestAddr init_from_bytes(Environment& env, GuestAddr self, std::optional<std::vector<uint8_t>> bytes, float scale) {
  if (bytes) {
    // The decoder answers either pixels or some other alternative; the latter falls through to the
    // failure path, as does a CGImage that could not be made.
    auto decoded = cg_image_decode(*bytes);
    if (auto* img = std::get_if<CgImageState>(&decoded)) {
      if (GuestAddr cg = cg_image_new(env, std::move(*img))) {
        objc_host_object_insert_uiimage(objc_runtime(env), self, UiImageState{cg, scale});
        return self;
      }
    }
  }
  // The receiver has no picture record at this point, so there is no CGImage to release. After nil
  // the caller must not touch self again.
  objc_free_object(env, self);
  return 0;
}

// The scale is taken from the path as the guest gave it, not from the mapped host path.
GuestAddr UIImage_initWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  std::string guest_path = ns_string_to_utf8(env, path);
  return init_from_bytes(env, self, read_guest_file(env, guest_path), scale_of_path(guest_path));
}

GuestAddr UIImage_initWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  return init_from_bytes(env, self, ns_data_bytes(env, data), 1.0f);
}

// Zero, negative and NaN scales all fail the comparison and become 1.
float scale_or_one(float scale) { return scale > 0 ? scale : 1.0f; }
GuestAddr UIImage_class_imageWithData_scale(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, float scale) {
  // The image comes back with a count of its own, hence the autorelease for a class method.
  GuestAddr image = ui_image_new_from_bytes(env, ns_receiver_class(env, self), ns_data_bytes(env, data), scale_or_one(scale));
  return image ? objc_autorelease(env, image) : 0;
}
GuestAddr UIImage_initWithData_scale(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, float scale) {
  // The receiver is replaced, not filled in. Its class must be read before it is freed, and the
  // caller has to use the returned object, as the usual self = [super init...] pattern does.
  GuestAddr cls = ns_receiver_class(env, self);
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  objc_free_object(env, self);
  return ui_image_new_from_bytes(env, cls, bytes, scale_or_one(scale));
}

// Size in points: 64 pixels at scale 2 give 32. An image without a record or a picture has size
// zero.
CGSize UIImage_size(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageState* s = image_state(env, self);
  const CgImageState* img = s ? objc_host_object_get_cgimage(objc_runtime(env), s->cg_image) : nullptr;
  if (!img) return {};
  return {float(img->width) / s->scale, float(img->height) / s->scale};
}

float UIImage_scale(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageState* s = image_state(env, self);
  return s ? s->scale : 1.0f;
}

GuestAddr UIImage_CGImage(Environment& env, GuestAddr self, GuestAddr) {
  // A CGImage kept in the orientation record goes before the picture's own, even though drawing
  // uses the latter.
  if (std::optional<GuestAddr> kept = ui_image_cgimage_override(env, self)) return *kept;
  const UiImageState* s = image_state(env, self);
  return s ? s->cg_image : 0;
}

GuestAddr UIImage_stretchable(Environment& env, GuestAddr self, GuestAddr, int32_t left, int32_t top) {
  const UiImageState* s = image_state(env, self);
  if (!s) return 0;
  // A copy of the picture and scale is taken before the new object is made, so that nothing below
  // reads through the source's record pointer.
  UiImageState copy{s->cg_image, min_scale(s->scale)};
  objc_retain(env, copy.cg_image);
  GuestAddr image = new_image_object(env, ns_receiver_class(env, self), copy.cg_image, copy.scale);
  // Negative caps count as 0. The tiled flag is not set here, which sends drawing through
  // stretch_index, not inset_index. With both caps 0 the image is drawn like a plain one.
  ui_ext_image_caps(env, image) = {float(std::max(left, 0)), float(std::max(top, 0))};
  return objc_autorelease(env, image);
}

// Size in points as the draw methods use it, with the scale held at min_scale so that a tiny scale
// cannot make it infinite.
CGSize natural_size(Environment& env, GuestAddr image) {
  const UiImageState* s = image_state(env, image);
  const CgImageState* img = s ? objc_host_object_get_cgimage(objc_runtime(env), s->cg_image) : nullptr;
  if (!img) return {};
  float k = min_scale(s->scale);
  return {float(img->width) / k, float(img->height) / k};
}

// A new image of the receiver's class on the same CGImage and scale: the base of the resizable
// and animated forms. Count 1.
GuestAddr same_picture(Environment& env, GuestAddr cls, const UiImageState& s) {
  // The retain pairs with the release in the new object's dealloc; source and copy can then die in
  // either order.
  objc_retain(env, s.cg_image);
  return new_image_object(env, cls, s.cg_image, min_scale(s.scale));
}

GuestAddr UIImage_resizable(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets insets) {
  const UiImageState* s = image_state(env, self);
  if (!s) return 0;
  GuestAddr image = same_picture(env, ns_receiver_class(env, self), *s);
  auto cap = [](float v) { return v > 0 ? v : 0.0f; };  // NaN gives 0
  UiImageCapsState& caps = ui_ext_image_caps(env, image);
  caps.left_cap_width = cap(insets.left);
  caps.top_cap_height = cap(insets.top);
  caps.bottom_cap = cap(insets.bottom);
  caps.right_cap = cap(insets.right);
  // This flag selects inset_index when drawing and makes capInsets answer the stored values
  // directly.
  caps.tiled = 1;
  return objc_autorelease(env, image);
}

// The insets the image resizes with: a resizable image's own; a stretchable image's left and top
// caps with the rest of the picture but the one stretched row and column as the far caps.
UIEdgeInsets UIImage_capInsets(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageCapsState* caps = objc_record_peek<UiImageCapsState>(env, self);
  if (!caps) return {};
  if (caps->tiled) return {caps->top_cap_height, caps->left_cap_width, caps->bottom_cap, caps->right_cap};
  const CGSize size = natural_size(env, self);
  // Near cap, one stretched point and far cap add up to the whole: a width of 10 with cap 4 leaves
  // 10 - 4 - 1 = 5. A cap of 0 means no caps in that direction, so the far side is 0 too.
  auto far = [](float cap, float whole) { return cap > 0 ? std::max(0.0f, whole - cap - 1) : 0.0f; };
  return {caps->top_cap_height, caps->left_cap_width, far(caps->top_cap_height, size.height),
          far(caps->left_cap_width, size.width)};
}

// An animated image: the first frame's picture and scale, with the frames and the duration.
GuestAddr animated_of(Environment& env, GuestAddr cls, std::vector<GuestAddr> frames, double duration) {
  // Only the first frame is checked and supplies the picture; an empty list, or a first frame that
  // is no image, gives nil.
  const UiImageState* first = frames.empty() ? nullptr : image_state(env, frames.front());
  if (!first) return 0;
  GuestAddr image = same_picture(env, cls, *first);
  if (const UiImageCapsState* caps = objc_record_peek<UiImageCapsState>(env, frames.front())) {
    // The first frame's caps carry over, so frames made resizable give a resizable animated image.
    UiImageCapsState copy = *caps;
    // Both fields are references owned by the first frame's record. Left in the copy, they would
    // be released a second time by this image's dealloc.
    copy.images = 0;
    copy.accessibility_identifier = 0;
    ui_ext_image_caps(env, image) = copy;
  }
  UiImageCapsState& r = ui_ext_image_caps(env, image);
  // The array is newly made and its reference stays with the record until dealloc.
  r.images = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), frames);
  r.duration = duration;
  return objc_autorelease(env, image);
}
GuestAddr UIImage_animatedImageWithImages(Environment& env, GuestAddr cls, GuestAddr, GuestAddr images,
                                          double duration) {
  return animated_of(env, ns_receiver_class(env, cls), ns_array_to_vec(env, images), duration);
}
// The frames name0, name1, ... up to name1024 (a missing name0 is passed over), loaded as
// imageNamed: loads them, until the first name that is not found; nil when none is.
std::vector<GuestAddr> numbered_frames(Environment& env, GuestAddr cls, GuestAddr name) {
  const std::string base = name ? ns_string_to_utf8(env, name) : std::string();
  std::vector<GuestAddr> frames;
  for (int i = 0; i <= 1024; i++) {
    // Index 0 may be missing, so a sequence of name1 and name2 still loads: 0 is skipped, 1 and 2
    // are added, and the miss at 3 ends the loop. Two misses at 0 and 1 give an empty list.
    GuestAddr text = objc_autorelease(env, ns_string_from_utf8(env, base + std::to_string(i)));
    GuestAddr frame = UIImage_imageNamed(env, cls, 0, text);
    if (!frame && (i > 0 || !frames.empty())) break;
    // These frames come from the imageNamed: cache and are permanent, so the list holds no
    // references of its own.
    if (frame) frames.push_back(frame);
  }
  return frames;
}
GuestAddr UIImage_animatedImageNamed(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name, double duration) {
  return animated_of(env, ns_receiver_class(env, cls), numbered_frames(env, cls, name), duration);
}
GuestAddr UIImage_animatedResizableImageNamed(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name,
                                              UIEdgeInsets insets, double duration) {
  std::vector<GuestAddr> frames;
  // The cached frames stay untouched; each one gets a resizable, autoreleased counterpart, and
  // animated_of then copies the insets from the first of them.
  for (GuestAddr frame : numbered_frames(env, cls, name)) frames.push_back(UIImage_resizable(env, frame, 0, insets));
  return animated_of(env, ns_receiver_class(env, cls), std::move(frames), duration);
}
GuestAddr UIImage_images(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageCapsState* r = objc_record_peek<UiImageCapsState>(env, self);
  return r ? r->images : 0;
}
double UIImage_duration(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageCapsState* r = objc_record_peek<UiImageCapsState>(env, self);
  return r ? r->duration : 0.0;
}

GuestAddr UIImage_accessibilityIdentifier(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageCapsState* r = objc_record_peek<UiImageCapsState>(env, self);
  return r ? r->accessibility_identifier : 0;
}
void UIImage_setAccessibilityIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  // The copy is a message send and is finished before the record is looked up, so no reference
  // into the record is held across it.
  GuestAddr copy = text ? objc_send_named(env, text, "copy") : 0;
  // This makes a caps record even on a plain image, so having a record does not mean having caps;
  // ui_image_caps checks the widths for that reason. The new text is stored before the old one is
  // released.
  GuestAddr old = std::exchange(ui_ext_image_caps(env, self).accessibility_identifier, copy);
  objc_release(env, old);
}

// Keyed coding: the picture as PNG bytes with its scale and orientation; an image without a
// picture writes neither.
void UIImage_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const UiImageState* s = image_state(env, self);
  const CgImageState* img = s ? cg_image_pixels_state(env, s->cg_image) : nullptr;
  if (!img) return;
  // Read before the sends to the coder, which can run guest code, so that the record pointer is
  // not needed after them.
  const float scale = s->scale;
  std::vector<uint8_t> file = png_encode(img->width, img->height, img->pixels);
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), file));
  objc_send_named(env, coder, "encodeObject:forKey:", {data, ns_string_intern(env, "UIImageData")});
  // The float travels as its raw 32 bits in an argument word: 2.0 is sent as 0x40000000. A numeric
  // conversion here would send 2 and decode to a wrong scale.
  objc_send_named(env, coder, "encodeFloat:forKey:", {std::bit_cast<uint32_t>(scale), ns_string_intern(env, "UIImageScale")});
}
GuestAddr UIImage_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr data = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "UIImageData")});
  // The reply's first word holds the bits of the float, the reverse of what the encoder does.
  const float scale = std::bit_cast<float>(
      objc_send_message(env, coder, objc_intern_selector(env, "decodeFloatForKey:"), {ns_string_intern(env, "UIImageScale")}).first);
  if (!data) {
    objc_free_object(env, self);
    return 0;
  }
  // An archive without a scale decodes as 0 and so gets 1.
  return init_from_bytes(env, self, ns_data_bytes(env, data), scale > 0 ? scale : 1.0f);
}

// Core Image is not part of the system: no CIImage exists to make an image from, and an image
// made from a CGImage answers nil for its CIImage, as documented.
GuestAddr UIImage_imageWithCIImage(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }
// An init method that answers nil has to dispose of the receiver itself, since the caller no
// longer gets it back.
GuestAddr UIImage_initWithCIImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  objc_free_object(env, self);
  return 0;
}
GuestAddr UIImage_CIImage(Environment&, GuestAddr, GuestAddr) { return 0; }

// f32 to NSInteger by truncation; NaN gives 0, values beyond 32 bits saturate.
int32_t truncate_i32(float v) {
  if (v != v) return 0;
  if (v <= -2147483648.0f) return INT32_MIN;
  // The constant rounds to 2147483648 as a float, so the comparison catches each value whose cast
  // to int32_t would be undefined. Below it, 7.9 gives 7 and -2.7 gives -2.
  if (v >= 2147483647.0f) return INT32_MAX;
  return int32_t(v);
}

// One body serves leftCapWidth and topCapHeight; the field is picked at compile time. Images
// without a record answer 0.
template <float UiImageCapsState::*Field>
int32_t cap_value(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageCapsState* caps = objc_record_peek<UiImageCapsState>(env, self);
  return caps ? truncate_i32(caps->*Field) : 0;
}


// Only the origin comes from the caller; the image keeps its natural size in points.
void UIImage_drawAtPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint point) {
  ui_image_draw_in_rect(env, self, {point, natural_size(env, self)}, 0, 1.0f);
}
void UIImage_drawAtPoint_blend(Environment& env, GuestAddr self, GuestAddr, CGPoint point, int32_t mode, float alpha) {
  ui_image_draw_in_rect(env, self, {point, natural_size(env, self)}, mode, alpha);
}
void UIImage_drawInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect) {
  ui_image_draw_in_rect(env, self, rect, 0, 1.0f);
}
void UIImage_drawInRect_blend(Environment& env, GuestAddr self, GuestAddr, CGRect rect, int32_t mode, float alpha) {
  ui_image_draw_in_rect(env, self, rect, mode, alpha);
}

void UIImage_drawAsPatternInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect) {
  GuestAddr context = ui_graphics_current_context(env);
  // Written as a negated comparison so that a NaN width or height is rejected along with zero and
  // negative ones.
  if (!context || !(rect.size.width > 0) || !(rect.size.height > 0)) return;
  const UiImageState* s = image_state(env, self);
  const CgImageState* src = s ? cg_image_pixels_state(env, s->cg_image) : nullptr;
  if (!src || src->width == 0 || src->height == 0) return;
  float k = min_scale(s->scale);
  // The rectangle is turned into image pixels by the image's own scale: 40 points at scale 2 make
  // 80 pixels. Very thin rectangles still get one pixel.
  uint32_t w = std::max(1u, round_u32(rect.size.width * k)), h = std::max(1u, round_u32(rect.size.height * k));
  if (uint64_t(w) * h > kImageMaxPixels) return;
  CgImageState tile = blank_like(*src, w, h);
  uint8_t* out = tile.pixels.data();
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++, out += 4) {
      // The pattern starts at the rectangle's corner and wraps in both directions. For a
      // 32-pixel-wide picture and a width of 80, copies start at 0, 32 and 64, and the last is cut
      // after 16 columns.
      const uint8_t* p = src->pixels.data() + (size_t(y % src->height) * src->width + x % src->width) * 4;
      std::copy(p, p + 4, out);
    }
  draw_temporary(env, context, rect, std::move(tile), 1.0f);
}

void UIImage_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The records are read through self, so every reference is given back before the object is freed
  // at the end.
  if (const UiImageState* s = image_state(env, self))
    if (GuestAddr cg = s->cg_image) objc_release(env, cg);
  // kept_image is released only when the record is marked as set, the same test that
  // ui_image_cgimage_override uses before handing it out.
  if (std::optional<UiImageOrientationState> o = ui_ext_take_image_scale_orientation(env, self))
    if (o->set && o->kept_image) objc_release(env, o->kept_image);
  if (std::optional<UiImageCapsState> caps = ui_ext_take_image_caps(env, self)) {
    objc_release(env, caps->images);
    objc_release(env, caps->accessibility_identifier);
  }
  objc_free_object(env, self);
}

// Encodes the stored pixels at full size; the scale is not written, so a 2x image read back from
// this data has scale 1.
GuestAddr UIImagePNGRepresentation(Environment& env, GuestAddr image) {
  const UiImageState* s = image_state(env, image);
  const CgImageState* img = s ? cg_image_pixels_state(env, s->cg_image) : nullptr;
  if (!img) return 0;
  std::vector<uint8_t> file = png_encode(img->width, img->height, img->pixels);
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), file));
}

GuestAddr UIImageJPEGRepresentation(Environment& env, GuestAddr image, float quality) {
  const UiImageState* s = image_state(env, image);
  const CgImageState* img = s ? cg_image_pixels_state(env, s->cg_image) : nullptr;
  if (!img) return 0;
  // JPEG stores width and height in 16 bits each, so larger pictures answer nil, and so do empty
  // ones.
  if (img->width < 1 || img->width > 65535 || img->height < 1 || img->height > 65535) return 0;
  float q = quality > 0 ? std::min(quality, 1.0f) : 0.0f;  // NaN gives 0
  // Quality 0.8 gives level 80; 0, negative values and NaN give the lowest level, 1; anything
  // above 1 gives 100.
  int level = std::max(1, int(std::round(q * 100.0f)));
  auto encoded = cg_jpeg_encode(*img, level);
  // The std::get after this needs the byte vector, so the code relies on the crash call not
  // returning.
  if (auto* text = std::get_if<std::string>(&encoded)) env_guest_crash(env, "UIImageJPEGRepresentation: " + *text);
  return objc_autorelease(
      env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), std::get<std::vector<uint8_t>>(encoded)));
}

constexpr HostFunctionEntry kImageFunctions[] = {
    {"_UIImagePNGRepresentation", host_fn<&UIImagePNGRepresentation>},
    {"_UIImageJPEGRepresentation", host_fn<&UIImageJPEGRepresentation>},
};

// The class and instance tables bind selectors to the functions above. Entries marked leaf just
// read records or return a constant; those that allocate, free, draw or send messages are left
// unmarked.
constexpr HostMethod kImageClassMethods[] = {
    {"imageNamed:", host_fn<&UIImage_imageNamed>},
    {"imageWithContentsOfFile:", host_fn<&UIImage_imageWithContentsOfFile>},
    {"imageWithData:", host_fn<&UIImage_imageWithData>},
    {"imageWithCGImage:", host_fn<&UIImage_imageWithCGImage>},
    {"imageWithData:scale:", host_fn<&UIImage_class_imageWithData_scale>},
    {"animatedImageNamed:duration:", host_fn<&UIImage_animatedImageNamed>},
    {"imageWithCIImage:", host_fn<&UIImage_imageWithCIImage>},
    {"animatedImageWithImages:duration:", host_fn<&UIImage_animatedImageWithImages>},
    {"animatedResizableImageNamed:capInsets:duration:", host_fn<&UIImage_animatedResizableImageNamed>},
};

constexpr HostMethod kImageInstanceMethods[] = {
    {"initWithContentsOfFile:", host_fn<&UIImage_initWithContentsOfFile>},
    {"initWithData:", host_fn<&UIImage_initWithData>},
    {"initWithData:scale:", host_fn<&UIImage_initWithData_scale>},
    {"size", host_fn<&UIImage_size>, HostCallKind::leaf},
    {"scale", host_fn<&UIImage_scale>, HostCallKind::leaf},
    {"CGImage", host_fn<&UIImage_CGImage>, HostCallKind::leaf},
    {"stretchableImageWithLeftCapWidth:topCapHeight:", host_fn<&UIImage_stretchable>},
    {"leftCapWidth", host_fn<&cap_value<&UiImageCapsState::left_cap_width>>, HostCallKind::leaf},
    {"topCapHeight", host_fn<&cap_value<&UiImageCapsState::top_cap_height>>, HostCallKind::leaf},
    {"drawAtPoint:", host_fn<&UIImage_drawAtPoint>},
    {"drawAtPoint:blendMode:alpha:", host_fn<&UIImage_drawAtPoint_blend>},
    {"drawInRect:", host_fn<&UIImage_drawInRect>},
    {"drawInRect:blendMode:alpha:", host_fn<&UIImage_drawInRect_blend>},
    {"drawAsPatternInRect:", host_fn<&UIImage_drawAsPatternInRect>},
    {"resizableImageWithCapInsets:", host_fn<&UIImage_resizable>},
    {"capInsets", host_fn<&UIImage_capInsets>, HostCallKind::leaf},
    {"images", host_fn<&UIImage_images>, HostCallKind::leaf},
    {"duration", host_fn<&UIImage_duration>, HostCallKind::leaf},
    {"accessibilityIdentifier", host_fn<&UIImage_accessibilityIdentifier>, HostCallKind::leaf},
    {"setAccessibilityIdentifier:", host_fn<&UIImage_setAccessibilityIdentifier>},
    {"encodeWithCoder:", host_fn<&UIImage_encodeWithCoder>},
    {"initWithCoder:", host_fn<&UIImage_initWithCoder>},
    {"initWithCIImage:", host_fn<&UIImage_initWithCIImage>},
    {"CIImage", host_fn<&UIImage_CIImage>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIImage_dealloc>},
};

constexpr HostClassDescriptor kImageClasses[] = {
    {"UIImage", kImageClassMethods, kImageInstanceMethods, "NSObject"},
};

}  // namespace

// Returns an object the caller owns and must release or autorelease, or 0 when decoding fails. The
// CGImage's first reference goes straight into the object.
GuestAddr ui_image_new_from_bytes(Environment& env, GuestAddr cls, std::span<const uint8_t> bytes, float scale) {
  auto decoded = cg_image_decode(bytes);
  auto* img = std::get_if<CgImageState>(&decoded);
  if (!img) return 0;
  GuestAddr cg = cg_image_new(env, std::move(*img));
  return cg ? new_image_object(env, cls, cg, scale) : 0;
}

// Unlike ui_image_new_from_bytes, the result is already autoreleased; a caller that keeps it has
// to retain it.
GuestAddr ui_image_new_from_pixels(Environment& env, CgImageState pixels, float scale) {
  GuestAddr cg = cg_image_new(env, std::move(pixels));
  if (!cg) return 0;
  return objc_autorelease(env, new_image_object(env, objc_class_by_name(env, "UIImage"), cg, scale));
}

// The result is owned by the caller: imageNamed: makes it permanent, while
// imageWithContentsOfFile: autoreleases it.
GuestAddr ui_image_load_file(Environment& env, GuestAddr cls, std::string_view guest_path) {
  std::optional<std::vector<uint8_t>> bytes = read_guest_file(env, guest_path);
  if (!bytes) return 0;
  return ui_image_new_from_bytes(env, cls, *bytes, scale_of_path(guest_path));
}

// The CGImage is handed out without a retain, and the scale has been raised to at least 0.01, so
// callers can divide by it.
std::optional<std::pair<GuestAddr, float>> ui_image_lookup(Environment& env, GuestAddr image) {
  const UiImageState* s = image_state(env, image);
  if (!s) return std::nullopt;
  return std::pair{s->cg_image, min_scale(s->scale)};
}

std::optional<std::pair<float, float>> ui_image_caps(Environment& env, GuestAddr image) {
  const UiImageCapsState* caps = objc_record_peek<UiImageCapsState>(env, image);
  // A single positive cap on any side is enough. The pair still holds only left and top, in
  // points; ui_image_rgba_pixels reads the far caps from the record itself.
  if (!caps || !(caps->left_cap_width > 0 || caps->top_cap_height > 0 || caps->bottom_cap > 0 || caps->right_cap > 0))
    return std::nullopt;
  return std::pair{caps->left_cap_width, caps->top_cap_height};
}

// Renders a capped image at the given pixel size with its caps unscaled. Plain images answer
// nullopt, as do empty sizes and sizes over the pixel limit.
std::optional<CgImageState> ui_image_rgba_pixels(Environment& env, GuestAddr image, uint32_t width, uint32_t height) {
  std::optional<std::pair<float, float>> caps = ui_image_caps(env, image);
  const UiImageState* s = image_state(env, image);
  if (!caps || !s) return std::nullopt;
  const CgImageState* src = cg_image_pixels_state(env, s->cg_image);
  if (!src || width == 0 || height == 0 || src->width == 0 || src->height == 0) return std::nullopt;
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
  if (uint64_t(width) * height > kImageMaxPixels) return std::nullopt;
  float k = min_scale(s->scale);
  // Caps are kept in points and the index functions need pixels, so a cap of 5 at scale 2 becomes
  // 10.
  uint32_t left = round_u32(caps->first * k), top = round_u32(caps->second * k);
  const UiImageCapsState* r = objc_record_peek<UiImageCapsState>(env, image);
  const bool tiled = r && r->tiled;
  const uint32_t right = tiled ? round_u32(r->right_cap * k) : 0, bottom = tiled ? round_u32(r->bottom_cap * k) : 0;
  CgImageState out = blank_like(*src, width, height);
  // The source column depends on x alone, so it is worked out once per column and reused for each
  // row; the row index is found once per line below.
  std::vector<uint32_t> columns(width);
  for (uint32_t x = 0; x < width; x++)
    columns[x] = tiled ? inset_index(x, left, right, src->width, width) : stretch_index(x, left, src->width, width);
  uint8_t* dst = out.pixels.data();
  for (uint32_t y = 0; y < height; y++) {
    const uint32_t sy = tiled ? inset_index(y, top, bottom, src->height, height) : stretch_index(y, top, src->height, height);
    const uint8_t* row = src->pixels.data() + size_t(sy) * src->width * 4;
    for (uint32_t x = 0; x < width; x++, dst += 4) std::copy(row + size_t(columns[x]) * 4, row + size_t(columns[x]) * 4 + 4, dst);
  }
  return out;
}

std::optional<GuestAddr> ui_image_cgimage_override(Environment& env, GuestAddr image) {
  const UiImageOrientationState* o = objc_record_peek<UiImageOrientationState>(env, image);
  // nullopt means no override, which differs from an override that holds 0: the CGImage method
  // returns the latter as it is.
  if (!o || !o->set) return std::nullopt;
  return o->kept_image;
}

void ui_image_draw_in_rect(Environment& env, GuestAddr image, CGRect rect, int32_t blend_mode, float alpha) {
  // Mode 0 is the normal blend mode. The check stands before the context lookup, so other modes
  // stop the guest even when there is nothing to draw into.
  if (blend_mode != 0)
    env_guest_crash(env, "UIImage drawing with blend mode " + std::to_string(blend_mode) + " is not supported");
  GuestAddr context = ui_graphics_current_context(env);
  if (!context) return;
  const UiImageState* s = image_state(env, image);
  if (!s) return;
  if (ui_image_caps(env, image)) {
    // Rendering at the image's own scale keeps the caps at their size in points: a 100-point-wide
    // rectangle at scale 2 is built 200 pixels wide and drawn back into 100 points.
    float k = min_scale(s->scale);
    std::optional<CgImageState> px =
        ui_image_rgba_pixels(env, image, round_u32(rect.size.width * k), round_u32(rect.size.height * k));
    if (px) draw_temporary(env, context, rect, std::move(*px), alpha);
    // A capped image whose pixels could not be made draws nothing; it does not fall back to the
    // plain stretch.
    return;
  }
  cg_draw_image_with_alpha(env, context, rect, s->cg_image, alpha);
}

// Picks the frame to show at a time, looping without end. Still images, and animated ones with an
// empty list, answer themselves; the result carries no extra retain.
GuestAddr ui_image_animated_frame(Environment& env, GuestAddr image, double seconds) {
  const UiImageCapsState* r = image ? objc_record_peek<UiImageCapsState>(env, image) : nullptr;
  if (!r || !r->images) return image;
  const GuestAddr images = r->images;
  const double duration = r->duration;
  std::vector<GuestAddr> frames = ns_array_to_vec(env, images);
  if (frames.empty()) return image;
  // Without a positive duration the frames run at 30 a second, so 15 frames last half a second.
  const double d = duration > 0 ? duration : double(frames.size()) / 30.0;
  // Four frames over 1 second at time 2.6: the remainder 0.6 times 4 is 2.4, so frame 2. Negative
  // and NaN times count as 0.
  const double turns = std::floor(std::fmod(seconds > 0 ? seconds : 0.0, d) / d * double(frames.size()));
  // The upper bound covers rounding that could reach the frame count, and the test on turns sends
  // a NaN from an infinite time to frame 0.
  return frames[std::min(frames.size() - 1, size_t(turns > 0 ? turns : 0))];
}

// Tests for the frames array alone, so an image whose array is empty still counts as animated.
bool ui_image_is_animated(Environment& env, GuestAddr image) {
  const UiImageCapsState* r = image ? objc_record_peek<UiImageCapsState>(env, image) : nullptr;
  return r && r->images;
}

std::span<const HostFunctionEntry> ui_image_functions() { return kImageFunctions; }
std::span<const HostClassDescriptor> ui_image_classes() { return kImageClasses; }

}  // namespace vh

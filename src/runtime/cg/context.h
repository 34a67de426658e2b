// Bitmap contexts: the CGContext host record with its graphics-state stack and current path,
// creation over the app's memory or a bitmap of the context's own, the internal RGBA contexts
// of image contexts, layers and the compositor, the read-back of their pixels, and every
// graphics-state setter and the CTM.
//
// Device space has its origin at the bottom-left pixel, y up, one unit per pixel: device pixel
// (x, y) lies in memory row height - 1 - y. The CTM maps user space to device space.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/color.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
// The clip of a graphics state: one coverage byte per device pixel, made by the painting code.
// Saved states share it; a clip change replaces the reference, never the mask.
struct CgClipMask;
// The pattern a fill or stroke paints with (pattern.h).
struct CgPatternPaint;

// Points through which a path passes; curves are flattened when added.
using CgSubpath = std::vector<CGPoint>;
using CgSubpaths = std::vector<CgSubpath>;

struct CgShadow {
  float offset_width = 0, offset_height = 0, blur = 0;
  CgColorValue color;
};

// One entry of a context's graphics-state stack.
struct CgGraphicsState {
  std::optional<CgShadow> shadow;
  CGAffineTransform ctm;
  CgColorValue fill_color{0, 0, 0, 1};
  CgColorValue stroke_color{0, 0, 0, 1};
  // While set, fills (strokes) take their colours from the pattern; any colour setter clears it.
  std::shared_ptr<const CgPatternPaint> fill_pattern, stroke_pattern;
  std::shared_ptr<const CgClipMask> clip;
  CGAffineTransform text_matrix;  // tx, ty are the text position
  float line_width = 1.0f;
  uint32_t line_join = 0;  // 0 miter, 1 round, 2 bevel
  uint32_t line_cap = 0;   // 0 butt, 1 round, 2 square
  float alpha = 1.0f;
  uint32_t fill_components = 3;
  uint32_t stroke_components = 3;
  GuestAddr font = 0;  // a CGFont, retained once however many saved states name it
  float font_size = 0;
  float character_spacing = 0;
  uint32_t text_drawing_mode = 0;  // 0 fill, 1 stroke, 2 fill and stroke, 3 invisible
  uint32_t interpolation_quality = 0;  // kept and answered; images are sampled by their own rule
  float miter_limit = 10.0f;
  std::vector<float> line_dash;  // on and off lengths in user space; empty for a solid line
  float line_dash_phase = 0.0f;
  uint32_t text_encoding = 1;  // CGContextSelectFont's: 0 the font's glyph ids, 1 MacRoman
};

// An open transparency layer: the context's pixels before it began, and the alpha it is
// composited with when it ends.
struct CgTransparencyLayer {
  std::vector<uint8_t> below;
  float alpha = 1.0f;
};

// alpha_info values (bitmapInfo & 0x1F).
enum : uint32_t {
  kCgAlphaNone = 0,
  kCgAlphaPremultipliedLast = 1,
  kCgAlphaPremultipliedFirst = 2,
  kCgAlphaLast = 3,
  kCgAlphaFirst = 4,
  kCgAlphaNoneSkipLast = 5,
  kCgAlphaNoneSkipFirst = 6,
  kCgAlphaOnly = 7,
};

// The host record of a CGContext object.
struct CgContextState {
  std::vector<CgGraphicsState> gstates;  // never empty; the last is the current state
  CgSubpaths path;                       // device space
  bool has_current_point = false;
  CGPoint current_point;  // user space
  GuestAddr data = 0;
  uint32_t width = 0, height = 0;
  uint32_t bytes_per_row = 0;
  uint32_t color_model = 3;  // 0 alpha only, 1 gray, 3 RGB
  uint32_t alpha_info = kCgAlphaPremultipliedLast;
  GuestAddr color_space = 0;  // retained; 0 for none
  bool owns_data = false;
  bool little_endian = false;
  GuestAddr release_callback = 0;  // CGBitmapContextCreateWithData's: called with (info, data) at the end
  GuestAddr release_info = 0;
  std::vector<CgTransparencyLayer> layers;  // innermost last

  CgGraphicsState& gstate() { return gstates.back(); }
  const CgGraphicsState& gstate() const { return gstates.back(); }
};

// objc_host_object_get_cgcontext / objc_host_object_insert_cgcontext.
VH_HOST_STATE_ACCESSORS(CgContextState, cgcontext)

// Byte offsets of red, green, blue and alpha inside a 4-byte pixel.
struct CgChannelOffsets {
  uint32_t r, g, b, a;
};

// Bytes of one pixel: gray 2 with alpha and 1 without, alpha-only 1, RGB 4.
uint32_t cg_bytes_per_pixel(uint32_t color_model, uint32_t alpha_info);
// With the little-endian XOR applied.
CgChannelOffsets cg_channel_offsets(uint32_t alpha_info, bool little_endian);
inline CgChannelOffsets cg_channel_offsets(const CgContextState& ctx) {
  return cg_channel_offsets(ctx.alpha_info, ctx.little_endian);
}

// Every guest or file pixel count in the system stays within this many pixels (4096 × 4096).
inline constexpr uint64_t kCgMaxPixels = uint64_t(1) << 24;

// The typed lookup every context function starts with; any other id is the fatal
// "CGContext function on invalid context 0x…".
CgContextState& cg_context_state(Environment& env, GuestAddr context);
// A new premultiplied RGBA context over a zero-filled bitmap of its own (count 1); 0 when
// width × height passes the pixel limit.
GuestAddr cg_bitmap_context_new(Environment& env, uint32_t width, uint32_t height);

struct CgPixels {
  std::vector<uint8_t> rgba;  // premultiplied RGBA8, rows from the top
  uint32_t width = 0, height = 0;
};
// The pixels of an RGB context; none for another object or another colour model.
std::optional<CgPixels> cg_bitmap_context_pixels(Environment& env, GuestAddr context);

std::span<const HostFunctionEntry> cg_context_functions();
// The rectangle-list, conversion, path-question, tiling, transparency-layer and text functions
// (context_members.cpp).
std::span<const HostFunctionEntry> cg_context_member_functions();
std::span<const HostClassDescriptor> cg_context_classes();

}  // namespace vh

/*
 * Implements the CGContext calls that create bitmap contexts, answer questions about them and
 * change their graphics state. Creation checks the layout the app asks for, fills a CgContextState
 * and attaches it to a new guest object, whose dealloc later returns what the record holds. The
 * setters reach that record through cg_context_state, which is fatal for an object without one,
 * and then work on the top of its state stack; the bitmap getters use a plain lookup and answer 0
 * instead. Tables near the end bind guest symbols and the CGContext class to these functions. The
 * last part holds the pixel layout rules and the read-back that turns an RGB bitmap into tightly
 * packed premultiplied RGBA.
 */
#include "runtime/cg/context.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/cg/pattern.h"
#include "runtime/cg/state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/cg/type_ids.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

// The two counts decide how many floats set_color_components reads, so a new context starts with
// those of its own colour model: 0 for alpha only, 1 for gray.
CgGraphicsState default_gstate(uint32_t components) {
  CgGraphicsState g;
  g.fill_components = g.stroke_components = components;
  return g;
}

// A zero-filled guest-heap block (at least one byte).
GuestAddr alloc_zeroed(Environment& env, uint64_t size) {
  // The cast narrows a 64-bit size, so callers must bound it first: CGBitmapContextCreate refuses
  // more than UINT32_MAX bytes, and cg_bitmap_context_new stays within four bytes for each pixel
  // under the limit.
  GuestSize n = GuestSize(size ? size : 1);
  GuestAddr at = env_heap(env).alloc(n);
  env_memory(env).fill(at, 0, n);
  return at;
}

// Takes over the finished state, including the bitmap and the colour-space reference it holds;
// from here on CGContext_dealloc is what gives them back.
GuestAddr new_context_object(Environment& env, CgContextState state) {
  GuestAddr ctx = objc_alloc_instance(env, objc_class_by_name(env, "CGContext"));
  objc_host_object_insert_cgcontext(objc_runtime(env), ctx, std::move(state));
  return ctx;
}

GuestAddr CGBitmapContextCreate(Environment& env, GuestAddr data, uint32_t width, uint32_t height,
                                uint32_t bits_per_component, uint32_t bytes_per_row, GuestAddr space,
                                uint32_t bitmap_info) {
  // Without a colour space the context is alpha only, model 0, whatever alpha_info says.
  uint32_t model = space ? cg_color_space_components(env, space) : 0;
  // An unsupported depth stops the guest, while an impossible layout further down returns 0 as a
  // failed creation does. The getter for bits per component can therefore answer a constant 8.
  if (bits_per_component != 8)
    env_guest_crash(env, "CGBitmapContextCreate with " + std::to_string(bits_per_component) +
                             " bits per component is not supported");
  CgContextState st;
  st.gstates.push_back(default_gstate(model));
  st.color_model = model;
  // The low five bits are the alpha placement and 0x7000 masks the byte order, where 0x2000 means
  // 32-bit little-endian. For example 0x2002 gives alpha_info 2, premultiplied first, with
  // little_endian set, which is B, G, R, A in memory.
  st.alpha_info = bitmap_info & 0x1F;
  st.little_endian = (bitmap_info & 0x7000) == 0x2000;
  // RGB with no alpha or padding byte would need three bytes per pixel, but cg_bytes_per_pixel and
  // the read-back work with four.
  if (st.alpha_info == kCgAlphaNone && model == 3) return 0;
  // Computed in 64 bits, since a large width times four can pass 32 bits.
  uint64_t min_row = uint64_t(width) * cg_bytes_per_pixel(model, st.alpha_info);
  // Zero asks for tight rows. For 100 RGB pixels the minimum is 400 bytes: 0 becomes 400, 416 is
  // accepted with 16 bytes of padding, and 399 is refused.
  if (bytes_per_row != 0 && bytes_per_row < min_row) return 0;
  // The tests below run left to right: row is known to fit 32 bits before row * height is formed,
  // so that product cannot wrap in 64 bits.
  uint64_t row = bytes_per_row ? bytes_per_row : min_row;
  // Beyond the pixel limit, or rows the guest's 32 bits cannot describe: no context.
  if (uint64_t(width) * height > kCgMaxPixels || row > UINT32_MAX || row * height > UINT32_MAX) return 0;
  // Nothing has been allocated or retained up to here, so the refusals above have nothing to undo.
  // Keep new checks that can return 0 above this point.
  st.width = width;
  st.height = height;
  st.bytes_per_row = uint32_t(row);
  if (data) {
    // The app's memory is borrowed: it is not cleared, and owns_data stays false so that dealloc
    // does not free it.
    st.data = data;
  } else {
    st.data = alloc_zeroed(env, row * height);
    st.owns_data = true;
  }
  // Balanced by the release in CGContext_dealloc.
  if (space) st.color_space = objc_retain(env, space);
  return new_context_object(env, std::move(st));
}

// The accessors answer 0 for objects that are not contexts.
template <auto Field>
uint32_t bitmap_field(Environment& env, GuestAddr ctx) {
  // The lookup that allows a missing record, not cg_context_state, so a wrong object gives 0 and
  // does not stop the guest. Field is a pointer to member, which lets one body serve several
  // getters.
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx);
  return st ? st->*Field : 0;
}

void CGContext_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Copied out first because the record must not be read after objc_free_object, and the callback
  // runs after that.
  GuestAddr callback = 0, info = 0, data = 0;
  if (CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), self)) {
    callback = st->release_callback, info = st->release_info, data = st->data;
    // A bitmap freed here is not also handed to the callback: CGBitmapContextCreateWithData sets a
    // callback only over the app's data, where owns_data is false.
    if (st->owns_data) env_heap(env).free(st->data);
    if (GuestAddr space = st->color_space) objc_release(env, space);
  }
  objc_free_object(env, self);
  // The app's own data goes back to it once the context is gone.
  if (callback) env_call_guest(env, callback, {info, data});
}

// The callback is recorded only after creation succeeds. When creation returns 0 it is not called,
// and the data stays with the app. Without app data there is nothing to hand back, so the callback
// is dropped.
GuestAddr CGBitmapContextCreateWithData(Environment& env, GuestAddr data, uint32_t width, uint32_t height,
                                        uint32_t bits_per_component, uint32_t bytes_per_row, GuestAddr space,
                                        uint32_t bitmap_info, GuestAddr release, GuestAddr info) {
  GuestAddr ctx = CGBitmapContextCreate(env, data, width, height, bits_per_component, bytes_per_row, space, bitmap_info);
  if (ctx && data && release) {
    CgContextState& st = cg_context_state(env, ctx);
    st.release_callback = release, st.release_info = info;
  }
  return ctx;
}
uint32_t CGBitmapContextGetAlphaInfo(Environment& env, GuestAddr ctx) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx);
  // The width test matters because the record's default alpha_info is 1, not 0; a record without a
  // bitmap width would otherwise report premultiplied alpha.
  return st && st->width ? st->alpha_info : 0;
}
uint32_t CGBitmapContextGetBitmapInfo(Environment& env, GuestAddr ctx) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx);
  // Put together from the two fields kept at creation, so a context made with 0x2002 answers
  // 0x2002; other bits of the original argument are not stored.
  return st && st->width ? st->alpha_info | (st->little_endian ? 0x2000u : 0u) : 0;
}
uint32_t CGBitmapContextGetBitsPerComponent(Environment& env, GuestAddr ctx) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx);
  return st && st->width ? 8 : 0;
}
uint32_t CGBitmapContextGetBitsPerPixel(Environment& env, GuestAddr ctx) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx);
  // 32 for RGB, 16 for gray with an alpha or padding byte, 8 for plain gray and for alpha only.
  return st && st->width ? 8 * cg_bytes_per_pixel(st->color_model, st->alpha_info) : 0;
}
GuestAddr CGBitmapContextGetColorSpace(Environment& env, GuestAddr ctx) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx);
  // Returned without a retain: the reference belongs to the context and lasts as long as it does.
  return st ? st->color_space : 0;
}

void CGContextSaveGState(Environment& env, GuestAddr ctx) {
  CgContextState& st = cg_context_state(env, ctx);
  // Copies the top entry; the clip and patterns are shared through their pointers. The path lies
  // outside the stack, so saving does not preserve it. Growing the vector can move its entries, so
  // a reference from gstate() must not be held across a save.
  st.gstates.push_back(st.gstate());
}
void CGContextRestoreGState(Environment& env, GuestAddr ctx) {
  CgContextState& st = cg_context_state(env, ctx);
  // The bottom state is kept, so an unmatched restore does nothing and gstates.back() stays valid.
  if (st.gstates.size() >= 2) st.gstates.pop_back();
}

// The reference is good only until the stack next changes.
CgGraphicsState& gstate(Environment& env, GuestAddr ctx) { return cg_context_state(env, ctx).gstate(); }

void CGContextConcatCTM(Environment& env, GuestAddr ctx, CGAffineTransform t) {
  CGAffineTransform& ctm = gstate(env, ctx).ctm;
  // The new transform is applied to points before the existing CTM, so it works in current user
  // space. After a scale by 2, a translation by 10 moves the origin 20 device pixels. Swapping the
  // arguments would move it by 10.
  ctm = cg_affine_concat(t, ctm);
}
void CGContextTranslateCTM(Environment& env, GuestAddr ctx, float tx, float ty) {
  CGAffineTransform& ctm = gstate(env, ctx).ctm;
  ctm = cg_affine_concat({1, 0, 0, 1, tx, ty}, ctm);
}
void CGContextScaleCTM(Environment& env, GuestAddr ctx, float sx, float sy) {
  CGAffineTransform& ctm = gstate(env, ctx).ctm;
  ctm = cg_affine_concat({sx, 0, 0, sy, 0, 0}, ctm);
}
void CGContextRotateCTM(Environment& env, GuestAddr ctx, float angle) {
  CGAffineTransform& ctm = gstate(env, ctx).ctm;
  ctm = cg_affine_concat(cg_affine_make_rotation(angle), ctm);
}
CGAffineTransform CGContextGetCTM(Environment& env, GuestAddr ctx) { return gstate(env, ctx).ctm; }

void CGContextSetLineWidth(Environment& env, GuestAddr ctx, float width) { gstate(env, ctx).line_width = width; }

// The range checks come before the context lookup.
void CGContextSetLineCap(Environment& env, GuestAddr ctx, uint32_t cap) {
  // Relies on env_guest_crash not returning, so only 0 to 2 reach the state.
  if (cap > 2) env_guest_crash(env, "CGContextSetLineCap with invalid cap " + std::to_string(cap));
  gstate(env, ctx).line_cap = cap;
}
void CGContextSetLineJoin(Environment& env, GuestAddr ctx, uint32_t join) {
  if (join > 2) env_guest_crash(env, "CGContextSetLineJoin with invalid join " + std::to_string(join));
  gstate(env, ctx).line_join = join;
}

// Fill selects the fill or the stroke side at compile time. The pattern must be dropped with the
// colour, because a pattern that is set takes precedence when painting.
template <bool Fill>
void set_color(Environment& env, GuestAddr ctx, CgColorValue value) {
  CgGraphicsState& g = gstate(env, ctx);
  (Fill ? g.fill_color : g.stroke_color) = value;
  (Fill ? g.fill_pattern : g.stroke_pattern).reset();
}
template <bool Fill>
void set_rgb_color(Environment& env, GuestAddr ctx, float r, float g, float b, float a) {
  set_color<Fill>(env, ctx, {r, g, b, a});
}
template <bool Fill>
void set_gray_color(Environment& env, GuestAddr ctx, float gray, float a) {
  // States hold only RGBA, so gray is spread over three equal channels.
  set_color<Fill>(env, ctx, {gray, gray, gray, a});
}
// Floats by the state's component count: 0 alpha, 1 gray and alpha, else RGBA.
template <bool Fill>
void set_color_components(Environment& env, GuestAddr ctx, GuestPtr<float> p) {
  CgGraphicsState& g = gstate(env, ctx);
  // Set at creation or by set_color_space; the guest passes no count, so this alone decides how
  // far its array is read.
  uint32_t n = Fill ? g.fill_components : g.stroke_components;
  const GuestMemory& mem = env_memory(env);
  auto at = [&](uint32_t i) { return mem.read_f32(p.addr + 4 * i); };
  // With one component {0.5, 0.8} becomes 0.5, 0.5, 0.5 at alpha 0.8; with none, {0.8} becomes
  // black at alpha 0.8.
  CgColorValue value;
  if (n == 0) value = {0, 0, 0, at(0)};
  else if (n == 1) value = {at(0), at(0), at(0), at(1)};
  else value = {at(0), at(1), at(2), at(3)};
  (Fill ? g.fill_color : g.stroke_color) = value;
  (Fill ? g.fill_pattern : g.stroke_pattern).reset();
}
// A pattern colour paints with its pattern (whose tile is drawn now) in its own colour or alpha.
template <bool Fill>
void set_color_with_color(Environment& env, GuestAddr ctx, GuestAddr color) {
  // A null colour leaves the current colour and pattern as they are, and returns before the
  // context is checked.
  if (!color) return;
  // Called for its check alone: an invalid context must stop the guest before a pattern tile is
  // drawn.
  gstate(env, ctx);
  std::shared_ptr<const CgPatternPaint> pattern;
  if (GuestAddr p = cg_color_pattern(env, color)) pattern = cg_pattern_paint(env, p);
  // Looked up only now, since a reference taken before the tile was drawn would dangle if that
  // drawing changed this context's state stack.
  CgGraphicsState& g = gstate(env, ctx);
  const CgColorValue* v = pattern ? cg_color_pattern_value(env, color) : cg_color_value(env, color);
  // A colour without a record becomes fully transparent black. The pattern pointer is assigned
  // even when null, so a plain colour also clears an earlier pattern.
  CgColorValue value = v ? *v : CgColorValue{0, 0, 0, 0};
  (Fill ? g.fill_color : g.stroke_color) = value;
  (Fill ? g.fill_pattern : g.stroke_pattern) = std::move(pattern);
}
template <bool Fill>
void set_color_space(Environment& env, GuestAddr ctx, GuestAddr space) {
  // Only the component count is kept, not the space itself, so there is no reference to retain or
  // release.
  CgGraphicsState& g = gstate(env, ctx);
  (Fill ? g.fill_components : g.stroke_components) = cg_color_space_components(env, space);
  (Fill ? g.fill_pattern : g.stroke_pattern).reset();
}

void CGContextSetAlpha(Environment& env, GuestAddr ctx, float alpha) {
  // Clamped here, unlike colour components, which are stored as given: -0.5 becomes 0 and 1.5
  // becomes 1.
  gstate(env, ctx).alpha = alpha < 0 ? 0.0f : alpha > 1 ? 1.0f : alpha;  // NaN stays NaN
}

// Tag types that carry the guest function's name into set_antialias, so two symbols share one body
// and the fatal message still names the one called.
struct ShouldAntialias {
  static constexpr const char* name = "CGContextSetShouldAntialias";
};
struct AllowsAntialiasing {
  static constexpr const char* name = "CGContextSetAllowsAntialiasing";
};
template <class Symbol>
void set_antialias(Environment& env, GuestAddr ctx, bool flag) {
  // Checked before the flag, so a bad context is reported as such. A true flag needs no storing,
  // as antialiased drawing is the only kind there is.
  cg_context_state(env, ctx);
  if (!flag)
    env_guest_crash(env, std::string(Symbol::name) + ": aliased (non-antialiased) drawing is not implemented yet");
}

void CGContextSetInterpolationQuality(Environment& env, GuestAddr ctx, uint32_t quality) {
  if (quality > 4)
    env_guest_crash(env, "CGContextSetInterpolationQuality with invalid quality " + std::to_string(quality));
  gstate(env, ctx).interpolation_quality = quality;
}
uint32_t CGContextGetInterpolationQuality(Environment& env, GuestAddr ctx) {
  return gstate(env, ctx).interpolation_quality;
}
void CGContextSetMiterLimit(Environment& env, GuestAddr ctx, float limit) { gstate(env, ctx).miter_limit = limit; }
// The dash pattern of later strokes; no lengths (or a NULL array) is a solid line again.
void CGContextSetLineDash(Environment& env, GuestAddr ctx, float phase, GuestPtr<float> lengths, uint32_t count) {
  // Validates the context before any guest memory is read.
  cg_context_state(env, ctx);
  std::vector<float> pattern;
  if (lengths && count) {
    const GuestMemory& mem = env_cpu(env).memory();
    // Checks the whole array at once. The size is formed in 64 bits because a count of 0x40000000
    // times 4 would wrap to 0 in 32 bits and pass as empty.
    mem.check(lengths.addr, uint64_t(count) * 4);
    for (uint32_t i = 0; i < count; i++) {
      float v = mem.read_f32(lengths.addr + 4 * i);
      // Written as a negated comparison so that NaN is refused too; v < 0 would let it through.
      // Zero lengths are accepted.
      if (!(v >= 0)) env_guest_crash(env, "CGContextSetLineDash with a negative length");
      pattern.push_back(v);
    }
  }
  // The state changes only after the full list has been read and accepted. The phase is stored
  // even when the line becomes solid.
  CgGraphicsState& g = gstate(env, ctx);
  g.line_dash = std::move(pattern);
  g.line_dash_phase = phase;
}
// Cyan, magenta, yellow and black as the device converts them.
template <bool Fill>
void set_cmyk_color(Environment& env, GuestAddr ctx, float c, float m, float y, float k, float a) {
  // Black scales down what each ink leaves. Cyan 1, magenta 0.5, yellow 0 and black 0.2 give red
  // 0, green 0.5 * 0.8 = 0.4 and blue 0.8.
  set_rgb_color<Fill>(env, ctx, (1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k), a);
}

// Font smoothing and subpixel settings, and flushing: the context check only.
void context_check_only(Environment& env, GuestAddr ctx) { cg_context_state(env, ctx); }

void CGContextSetFontSize(Environment& env, GuestAddr ctx, float size) { gstate(env, ctx).font_size = size; }
void CGContextSetCharacterSpacing(Environment& env, GuestAddr ctx, float spacing) {
  gstate(env, ctx).character_spacing = spacing;
}
void CGContextSetTextDrawingMode(Environment& env, GuestAddr ctx, uint32_t mode) {
  // Higher modes would also add the glyphs to the clip; stopping is preferred to drawing text with
  // the clip left unchanged.
  if (mode > 3)
    env_guest_crash(env, "CGContextSetTextDrawingMode(" + std::to_string(mode) +
                             "): text clipping modes are not implemented yet");
  gstate(env, ctx).text_drawing_mode = mode;
}
// Replaces all six values, so it moves the text position as well; a position set earlier is lost.
void CGContextSetTextMatrix(Environment& env, GuestAddr ctx, CGAffineTransform t) { gstate(env, ctx).text_matrix = t; }
CGAffineTransform CGContextGetTextMatrix(Environment& env, GuestAddr ctx) { return gstate(env, ctx).text_matrix; }
void CGContextSetTextPosition(Environment& env, GuestAddr ctx, float x, float y) {
  // Only the translation changes. With a text matrix of {1, 0, 0, -1, 0, 0}, position (10, 20)
  // gives {1, 0, 0, -1, 10, 20}, so flipped text stays flipped.
  CGAffineTransform& m = gstate(env, ctx).text_matrix;
  m.tx = x;
  m.ty = y;
}
CGPoint CGContextGetTextPosition(Environment& env, GuestAddr ctx) {
  const CGAffineTransform& m = gstate(env, ctx).text_matrix;
  return {m.tx, m.ty};
}

// Guest symbol names with their leading underscore, bound to host functions; the true and false
// instances are the fill and stroke sides. Retain and release use the general object stubs,
// because a context is an ordinary guest object.
constexpr HostFunctionEntry kContextFunctions[] = {
    {"_CGContextGetTypeID", host_fn<&cg_type_id<kCgContextTypeId>>, HostCallKind::leaf},
    {"_CGBitmapContextCreate", host_fn<&CGBitmapContextCreate>},
    {"_CGBitmapContextGetData", host_fn<&bitmap_field<&CgContextState::data>>},
    {"_CGBitmapContextGetWidth", host_fn<&bitmap_field<&CgContextState::width>>},
    {"_CGBitmapContextGetHeight", host_fn<&bitmap_field<&CgContextState::height>>},
    {"_CGBitmapContextGetBytesPerRow", host_fn<&bitmap_field<&CgContextState::bytes_per_row>>},
    {"_CGContextRetain", &host_stub_retain_self},
    {"_CGContextRelease", &host_stub_release},
    {"_CGContextSaveGState", host_fn<&CGContextSaveGState>},
    {"_CGContextRestoreGState", host_fn<&CGContextRestoreGState>},
    {"_CGContextConcatCTM", host_fn<&CGContextConcatCTM>},
    {"_CGContextTranslateCTM", host_fn<&CGContextTranslateCTM>},
    {"_CGContextScaleCTM", host_fn<&CGContextScaleCTM>},
    {"_CGContextRotateCTM", host_fn<&CGContextRotateCTM>},
    {"_CGContextGetCTM", host_fn<&CGContextGetCTM>},
    {"_CGContextSetLineWidth", host_fn<&CGContextSetLineWidth>},
    {"_CGContextSetLineCap", host_fn<&CGContextSetLineCap>},
    {"_CGContextSetLineJoin", host_fn<&CGContextSetLineJoin>},
    {"_CGContextSetRGBFillColor", host_fn<&set_rgb_color<true>>},
    {"_CGContextSetRGBStrokeColor", host_fn<&set_rgb_color<false>>},
    {"_CGContextSetGrayFillColor", host_fn<&set_gray_color<true>>},
    {"_CGContextSetGrayStrokeColor", host_fn<&set_gray_color<false>>},
    {"_CGContextSetFillColor", host_fn<&set_color_components<true>>},
    {"_CGContextSetStrokeColor", host_fn<&set_color_components<false>>},
    {"_CGContextSetFillColorWithColor", host_fn<&set_color_with_color<true>>},
    {"_CGContextSetStrokeColorWithColor", host_fn<&set_color_with_color<false>>},
    {"_CGContextSetFillColorSpace", host_fn<&set_color_space<true>>},
    {"_CGContextSetStrokeColorSpace", host_fn<&set_color_space<false>>},
    {"_CGContextSetAlpha", host_fn<&CGContextSetAlpha>},
    {"_CGContextSetShouldAntialias", host_fn<&set_antialias<ShouldAntialias>>},
    {"_CGContextSetAllowsAntialiasing", host_fn<&set_antialias<AllowsAntialiasing>>},
    {"_CGContextSetInterpolationQuality", host_fn<&CGContextSetInterpolationQuality>},
    {"_CGContextGetInterpolationQuality", host_fn<&CGContextGetInterpolationQuality>, HostCallKind::leaf},
    {"_CGContextSetMiterLimit", host_fn<&CGContextSetMiterLimit>},
    {"_CGContextSetLineDash", host_fn<&CGContextSetLineDash>},
    {"_CGContextSetCMYKFillColor", host_fn<&set_cmyk_color<true>>},
    {"_CGContextSetCMYKStrokeColor", host_fn<&set_cmyk_color<false>>},
    // Hints the renderer has no use for: curves are flattened at its own precision, colours are
    // not managed, pattern colours are not drawn through the context, and it draws at once.
    {"_CGContextSetFlatness", host_fn<&context_check_only>},
    {"_CGContextSetRenderingIntent", host_fn<&context_check_only>},
    {"_CGContextSetPatternPhase", host_fn<&context_check_only>},
    {"_CGContextSynchronize", host_fn<&context_check_only>},
    {"_CGBitmapContextCreateWithData", host_fn<&CGBitmapContextCreateWithData>},
    {"_CGBitmapContextGetAlphaInfo", host_fn<&CGBitmapContextGetAlphaInfo>, HostCallKind::leaf},
    {"_CGBitmapContextGetBitmapInfo", host_fn<&CGBitmapContextGetBitmapInfo>, HostCallKind::leaf},
    {"_CGBitmapContextGetBitsPerComponent", host_fn<&CGBitmapContextGetBitsPerComponent>, HostCallKind::leaf},
    {"_CGBitmapContextGetBitsPerPixel", host_fn<&CGBitmapContextGetBitsPerPixel>, HostCallKind::leaf},
    {"_CGBitmapContextGetColorSpace", host_fn<&CGBitmapContextGetColorSpace>, HostCallKind::leaf},
    {"_CGContextSetAllowsFontSmoothing", host_fn<&context_check_only>},
    {"_CGContextSetShouldSmoothFonts", host_fn<&context_check_only>},
    {"_CGContextSetAllowsFontSubpixelPositioning", host_fn<&context_check_only>},
    {"_CGContextSetShouldSubpixelPositionFonts", host_fn<&context_check_only>},
    {"_CGContextSetAllowsFontSubpixelQuantization", host_fn<&context_check_only>},
    {"_CGContextSetShouldSubpixelQuantizeFonts", host_fn<&context_check_only>},
    {"_CGContextFlush", host_fn<&context_check_only>},
    {"_CGContextSetFontSize", host_fn<&CGContextSetFontSize>},
    {"_CGContextSetCharacterSpacing", host_fn<&CGContextSetCharacterSpacing>},
    {"_CGContextSetTextDrawingMode", host_fn<&CGContextSetTextDrawingMode>},
    {"_CGContextSetTextMatrix", host_fn<&CGContextSetTextMatrix>},
    {"_CGContextGetTextMatrix", host_fn<&CGContextGetTextMatrix>},
    {"_CGContextSetTextPosition", host_fn<&CGContextSetTextPosition>},
    {"_CGContextGetTextPosition", host_fn<&CGContextGetTextPosition>},
};

// This dealloc frees the object itself through objc_free_object and does not call the superclass.
constexpr HostMethod kContextMethods[] = {
    {"dealloc", host_fn<&CGContext_dealloc>},
};

// new_context_object looks the class up by this exact name, so the two must change together.
constexpr HostClassDescriptor kContextClasses[] = {
    {"CGContext", {}, kContextMethods, "NSObject"},
};

}  // namespace

uint32_t cg_bytes_per_pixel(uint32_t color_model, uint32_t alpha_info) {
  // A skipped byte counts like alpha here: gray with alpha_info 5 still takes two bytes, one of
  // them padding.
  if (color_model == 1) return alpha_info != kCgAlphaNone ? 2 : 1;
  if (color_model == 0) return 1;
  return 4;
}

CgChannelOffsets cg_channel_offsets(uint32_t alpha_info, bool little_endian) {
  // With alpha or padding first the colours start at offset 1. For the skip formats the a offset
  // points at the padding byte, so callers must consult alpha_info before using it as alpha.
  bool first = alpha_info == kCgAlphaPremultipliedFirst || alpha_info == kCgAlphaFirst ||
               alpha_info == kCgAlphaNoneSkipFirst;
  CgChannelOffsets o = first ? CgChannelOffsets{1, 2, 3, 0} : CgChannelOffsets{0, 1, 2, 3};
  // XOR with 3 reverses positions within the four bytes, swapping 0 with 3 and 1 with 2: {1, 2, 3,
  // 0} becomes {2, 1, 0, 3}.
  if (little_endian) o = {o.r ^ 3, o.g ^ 3, o.b ^ 3, o.a ^ 3};
  return o;
}

CgContextState& cg_context_state(Environment& env, GuestAddr context) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st) env_guest_crash(env, "CGContext function on invalid context " + hex_text(context));
  // Refers to the record held for the object, so it must not be used once the context is freed.
  return *st;
}

GuestAddr cg_bitmap_context_new(Environment& env, uint32_t width, uint32_t height) {
  // The row test is not covered by the pixel limit: with height 0 the product is 0 for every
  // width, yet a width of 0x40000000 would wrap bytes_per_row to 0.
  if (uint64_t(width) * height > kCgMaxPixels || uint64_t(width) * 4 > UINT32_MAX) return 0;
  CgContextState st;
  st.gstates.push_back(default_gstate(3));
  st.width = width;
  st.height = height;
  st.bytes_per_row = width * 4;
  st.color_model = 3;
  st.alpha_info = kCgAlphaPremultipliedLast;
  uint64_t size = uint64_t(width) * 4 * height;
  // An empty bitmap still gets room for one pixel, so data is a real block that dealloc can free.
  st.data = alloc_zeroed(env, size < 4 ? 4 : size);
  st.owns_data = true;
  // The shared RGB space may not be there; the context then has none, and its pixels are still
  // treated as RGB.
  if (GuestAddr space = env_cg(env).image_rgb_color_space) st.color_space = objc_retain(env, space);
  return new_context_object(env, std::move(st));
}

std::optional<CgPixels> cg_bitmap_context_pixels(Environment& env, GuestAddr context) {
  const CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st || st->color_model != 3) return std::nullopt;
  CgChannelOffsets o = cg_channel_offsets(*st);
  uint32_t ai = st->alpha_info;
  // The range test depends on the order of the enum, where values 1 to 4 are the formats with a
  // real alpha byte next to the colours.
  bool has_alpha = (ai >= kCgAlphaPremultipliedLast && ai <= kCgAlphaFirst) || ai == kCgAlphaOnly;
  bool premultiplied = ai == kCgAlphaPremultipliedLast || ai == kCgAlphaPremultipliedFirst || ai == kCgAlphaOnly;
  CgPixels out;
  out.width = st->width;
  out.height = st->height;
  out.rgba.resize(size_t(st->width) * st->height * 4);
  // Must come before the span is computed, since height - 1 would wrap for a height of 0.
  if (out.rgba.empty()) return out;
  // The rows the record describes, checked once in guest memory.
  uint64_t span = uint64_t(st->height - 1) * st->bytes_per_row + uint64_t(st->width) * 4;
  // The last row counts only its pixels, not its padding, so an app buffer that ends with the last
  // pixel is accepted. Ten by three pixels with 64-byte rows need 2 * 64 + 40 = 168 bytes, not
  // 192.
  const uint8_t* base = env_memory(env).check(st->data, span);
  uint8_t* dst = out.rgba.data();
  for (uint32_t row = 0; row < st->height; row++) {
    // The source pointer starts afresh on each row to skip padding, while dst runs on without
    // gaps.
    const uint8_t* px = base + uint64_t(row) * st->bytes_per_row;
    for (uint32_t x = 0; x < st->width; x++, px += 4, dst += 4) {
      uint32_t alpha = has_alpha ? px[o.a] : 255;
      uint32_t c[3] = {px[o.r], px[o.g], px[o.b]};
      // Adding 127 rounds the division to nearest: colour 200 at alpha 128 gives 25727 / 255 =
      // 100. Formats without alpha take this branch with 255, which returns the colour unchanged.
      for (int k = 0; k < 3; k++) dst[k] = uint8_t(premultiplied ? c[k] : (c[k] * alpha + 127) / 255);
      dst[3] = uint8_t(alpha);
    }
  }
  return out;
}

std::span<const HostFunctionEntry> cg_context_functions() { return kContextFunctions; }
// The class has to be registered from this table before the first context is made. Both spans
// refer to constant arrays that live as long as the program.
std::span<const HostClassDescriptor> cg_context_classes() { return kContextClasses; }

}  // namespace vh

/*
 * Measures, wraps and draws strings with the host's font faces, for NSString's UIKit methods and
 * for the ui_text functions that other code calls. A call resolves its font to a size and weight,
 * CallFont pairs that with a face and a measure, and the layout functions turn text and measure
 * into placed lines. Drawing sends each line through ui_draw_text_line, which rasterises it at
 * device scale and blends its coverage into the context. HostTextFace chooses glyphs for both
 * measuring and rasterising, so a character taken from the symbol face is measured and drawn from
 * the same glyph.
 */
#include "runtime/uikit/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "runtime/abi/adapter.h"
#include "cpu/memory.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/blend.h"
#include "runtime/cg/context.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/font.h"
#include "runtime/cg/raster.h"
#include "common/text.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/exports.h"

namespace vh {

namespace {

// A host face as layout sees it: its own metrics, and each character's glyph from the face, or
// from the symbol face when the face has none for it.
class HostTextFace final : public UiTextFace {
 public:
  // Keeps a reference and a bare pointer and owns neither face: the caller must hold both for as
  // long as the adapter is used. `symbols` may be null.
  HostTextFace(const CgFontFace& face, const CgFontFace* symbols) : face_(face), symbols_(symbols) {}
  uint16_t units_per_em() const override { return face_.units_per_em(); }
  int32_t ascender() const override { return face_.ascender(); }
  int32_t descender() const override { return face_.descender(); }
  // The advance in this face's units, whichever face has the glyph, rounded since the interface
  // deals in whole units. With 1000 units per em here and 2048 in the symbol face, a symbol
  // advance of 1024 becomes 500.
  int32_t char_advance(uint32_t codepoint) const override {
    const GlyphChoice g = glyph(codepoint);
    const float advance = float(g.face->advance(g.glyph)) * g.scale;
    return int32_t(std::lround(advance));
  }
  // The face that draws the character, its glyph there, and the factor from that face's units to
  // this face's.
  struct GlyphChoice {
    const CgFontFace* face;
    uint32_t glyph;
    float scale;
  };
  GlyphChoice glyph(uint32_t codepoint) const {
    const uint32_t own = face_.glyph_index(codepoint);
    // Glyph 0 is the face's missing glyph, so it means the character was not found. The units
    // check keeps the scale below from dividing by zero.
    if (own == 0 && symbols_ && symbols_ != &face_ && symbols_->units_per_em() != 0)
      if (uint32_t other = symbols_->glyph_index(codepoint))
        return {symbols_, other, float(face_.units_per_em()) / float(symbols_->units_per_em())};
    // Also reached when neither face has the character: the own face's glyph 0 is then measured
    // and drawn.
    return {&face_, own, 1.0f};
  }

 private:
  const CgFontFace& face_;
  const CgFontFace* symbols_;
};

// The face and measure of one call's font.
class CallFont {
 public:
  // Without a host face the adapter stays empty and the measure gets a null face; the symbol face
  // is then not looked up either. Otherwise the adapter is built inside the measure's initialiser,
  // which needs its address.
  CallFont(Environment& env, UiTextFont font)
      : font_(font),
        face_(cg_host_face(env, font.bold)),
        symbols_(face_ ? cg_host_symbol_face(env, font.bold) : nullptr),
        measure_(face_ ? &adapter_.emplace(*face_, symbols_.get()) : nullptr, font.size) {}
  CallFont(Environment& env, GuestAddr font, float nil_size) : CallFont(env, ui_text_font(env, font, nil_size)) {}
  const UiTextMeasure& measure() const { return measure_; }
  const UiTextFont& font() const { return font_; }

 private:
  // The order of these members matters: they are initialised from top to bottom, and each uses the
  // ones above it. The adapter refers to the faces the shared pointers hold, and the measure is
  // given the address of the adapter in this very object, so do not reorder them or copy a
  // CallFont.
  UiTextFont font_;
  std::shared_ptr<const CgFontFace> face_, symbols_;
  std::optional<HostTextFace> adapter_;
  UiTextMeasure measure_;
};

// The layout must have been measured with this same font, since the line positions follow from its
// widths and line height.
void draw_lines(Environment& env, GuestAddr context, const UiTextFont& font, const UiTextLayout& layout) {
  for (const UiTextPlacedLine& line : layout.lines)
    ui_draw_text_line(env, context, line.text, font.size, font.bold, line.x, line.y);
}

// A device coordinate as a pixel index; none when it is far outside any bitmap (or NaN).
std::optional<int32_t> pixel_index(float v) {
  // Floor, not truncation: -0.5 belongs to pixel -1, and a plain cast would fold it onto pixel 0.
  float f = std::floor(v);
  // Written as a negated range test so that NaN fails it too. Converting a float outside the range
  // of int32_t would be undefined; both bounds are exact as floats.
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return std::nullopt;
  return int32_t(f);
}

// NSString's UIKit methods. Sizes come back through the hidden result pointer. They are leaf
// calls: the one way into guest code, a string subclass asked for its text, comes first.
CGSize NSString_sizeWithFont(Environment& env, GuestAddr self, GuestAddr, GuestAddr font) {
  return ui_text_size_constrained(env, ns_string_to_utf8(env, self), font, kUiTextNoLimit, kUiTextNoLimit);
}
CGSize NSString_sizeWithFont_constrained(Environment& env, GuestAddr self, GuestAddr, GuestAddr font, CGSize size) {
  return ui_text_size_constrained(env, ns_string_to_utf8(env, self), font, size.width, size.height);
}
CGSize NSString_sizeWithFont_constrained_mode(Environment& env, GuestAddr self, GuestAddr, GuestAddr font, CGSize size,
                                              int32_t) {
  return ui_text_size_constrained(env, ns_string_to_utf8(env, self), font, size.width, size.height);
}
// The first line only, up to a line feed or a carriage return.
std::string_view first_line(std::string_view text) {
  if (size_t nl = text.find_first_of("\r\n"); nl != std::string_view::npos) return text.substr(0, nl);
  return text;
}
// The size of the string's first line in the font, no wider than the width; drawn at the point
// into the current context (one line, cut at the width) when `draw` is set.
CGSize single_line(Environment& env, std::string_view text, const UiTextFont& font, CGPoint point, float width,
                   bool draw) {
  const std::string_view line = first_line(text);
  CallFont call(env, font);
  float w = call.measure().width(line);
  float limited = std::isnan(width) ? w : std::min(w, width);
  CGSize size{std::ceil(limited), std::ceil(call.measure().line_height())};
  // The current context is looked up just for drawing; when there is none, the size is still
  // returned.
  if (GuestAddr context = draw ? ui_graphics_current_context(env) : 0) {
    // What passes the width is cut off there, under a clip of the context's saved state.
    const CGRect box{point, {width, size.height}};
    UiTextLayout layout = ui_text_layout_label(call.measure(), line, box, 0, 1, false);
    CgContextState& st = cg_context_state(env, context);
    // Saves the graphics state by pushing a copy of it, so the clip below narrows the copy and
    // goes away when it is popped.
    st.gstates.push_back(st.gstate());
    cg_clip_to_rect(env, context, box);
    draw_lines(env, context, call.font(), layout);
    // The state is fetched again instead of relying on the reference taken before the drawing
    // calls. The pop must leave at least one graphics state, as gstate() needs one to return.
    CgContextState& after = cg_context_state(env, context);
    if (after.gstates.size() >= 2) after.gstates.pop_back();
  }
  return size;
}
CGSize NSString_sizeWithFont_forWidth(Environment& env, GuestAddr self, GuestAddr, GuestAddr font, float width,
                                      int32_t) {
  return single_line(env, ns_string_to_utf8(env, self), ui_text_font(env, font, 12), {}, width, false);
}
CGSize NSString_drawAtPoint_forWidth(Environment& env, GuestAddr self, GuestAddr, CGPoint point, float width,
                                     GuestAddr font, int32_t) {
  return single_line(env, ns_string_to_utf8(env, self), ui_text_font(env, font, 12), point, width, true);
}
// The font's face at the given size.
CGSize NSString_drawAtPoint_forWidth_fontSize(Environment& env, GuestAddr self, GuestAddr, CGPoint point, float width,
                                              GuestAddr font, float size, int32_t, int32_t) {
  // The font object gives just the weight here; its own size is replaced by the argument.
  UiTextFont f = ui_text_font(env, font, 12);
  f.size = size;
  return single_line(env, ns_string_to_utf8(env, self), f, point, width, true);
}
// The first line's font, made smaller down to the minimum until the line fits the width; the size
// chosen is written through the pointer when there is one.
UiTextFont shrunk_font(Environment& env, std::string_view text, GuestAddr font, float minimum, float width,
                       GuestPtr<float> actual) {
  UiTextFont f = ui_text_font(env, font, 12);
  const float wanted = f.size;
  f = ui_text_font_to_fit(env, first_line(text), font, width, minimum);
  // ui_text_font_to_fit takes a nil font as 17 points, the string methods as 12. So with a nil
  // font and ample width the 17 it returns is brought down to 12, while a fitted 10 stays 10.
  if (!font) f.size = std::min(f.size, wanted);
  // Written even when nothing had to shrink, so the caller reads the full size then. A null
  // pointer is skipped.
  if (actual.addr) env_memory(env).write_f32(actual.addr, f.size);
  return f;
}
CGSize NSString_drawAtPoint_forWidth_minFontSize(Environment& env, GuestAddr self, GuestAddr, CGPoint point,
                                                 float width, GuestAddr font, float minimum, GuestPtr<float> actual,
                                                 int32_t, int32_t) {
  // Converted once and kept in a local, because both calls below take views of it. The font is
  // fitted to the first line, which is also the one line that single_line draws.
  const std::string text = ns_string_to_utf8(env, self);
  return single_line(env, text, shrunk_font(env, text, font, minimum, width, actual), point, width, true);
}
CGSize NSString_sizeWithFont_minFontSize(Environment& env, GuestAddr self, GuestAddr, GuestAddr font, float minimum,
                                         GuestPtr<float> actual, float width, int32_t) {
  const std::string text = ns_string_to_utf8(env, self);
  return single_line(env, text, shrunk_font(env, text, font, minimum, width, actual), {}, width, false);
}
CGSize NSString_drawInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect, GuestAddr font) {
  return ui_string_draw_in_rect(env, ns_string_to_utf8(env, self), font, rect, 0);
}
CGSize NSString_drawInRect_mode(Environment& env, GuestAddr self, GuestAddr, CGRect rect, GuestAddr font, int32_t) {
  return ui_string_draw_in_rect(env, ns_string_to_utf8(env, self), font, rect, 0);
}
CGSize NSString_drawInRect_mode_alignment(Environment& env, GuestAddr self, GuestAddr, CGRect rect, GuestAddr font,
                                          int32_t, int32_t alignment) {
  return ui_string_draw_in_rect(env, ns_string_to_utf8(env, self), font, rect, alignment);
}
CGSize NSString_drawAtPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint point, GuestAddr font) {
  // The point becomes the origin of a rectangle with no limit in either direction, so the drawing
  // shares the path of drawInRect and neither width nor height constrains it.
  CGRect rect{point, {kUiTextNoLimit, kUiTextNoLimit}};
  return ui_string_draw_in_rect(env, ns_string_to_utf8(env, self), font, rect, 0);
}

// The functions keep parameters they do not use, such as the line break mode, because the
// arguments are matched to the selector by position: without it, alignment would be read from the
// mode's place.
constexpr HostMethod kTextInstanceMethods[] = {
    {"sizeWithFont:", host_fn<&NSString_sizeWithFont>, HostCallKind::leaf},
    {"sizeWithFont:constrainedToSize:", host_fn<&NSString_sizeWithFont_constrained>, HostCallKind::leaf},
    {"sizeWithFont:constrainedToSize:lineBreakMode:", host_fn<&NSString_sizeWithFont_constrained_mode>,
     HostCallKind::leaf},
    {"sizeWithFont:forWidth:lineBreakMode:", host_fn<&NSString_sizeWithFont_forWidth>, HostCallKind::leaf},
    {"drawInRect:withFont:", host_fn<&NSString_drawInRect>, HostCallKind::leaf},
    {"drawInRect:withFont:lineBreakMode:", host_fn<&NSString_drawInRect_mode>, HostCallKind::leaf},
    {"drawInRect:withFont:lineBreakMode:alignment:", host_fn<&NSString_drawInRect_mode_alignment>, HostCallKind::leaf},
    {"drawAtPoint:withFont:", host_fn<&NSString_drawAtPoint>, HostCallKind::leaf},
    {"drawAtPoint:forWidth:withFont:lineBreakMode:", host_fn<&NSString_drawAtPoint_forWidth>, HostCallKind::leaf},
    {"drawAtPoint:forWidth:withFont:fontSize:lineBreakMode:baselineAdjustment:",
     host_fn<&NSString_drawAtPoint_forWidth_fontSize>, HostCallKind::leaf},
    {"drawAtPoint:forWidth:withFont:minFontSize:actualFontSize:lineBreakMode:baselineAdjustment:",
     host_fn<&NSString_drawAtPoint_forWidth_minFontSize>, HostCallKind::leaf},
    {"sizeWithFont:minFontSize:actualFontSize:forWidth:lineBreakMode:", host_fn<&NSString_sizeWithFont_minFontSize>,
     HostCallKind::leaf},
};
constexpr HostCategoryDescriptor kTextCategories[] = {
    {"NSString", {}, kTextInstanceMethods},
};

}  // namespace

// Resolves a font object to size and weight. Nil gives the caller's default size in regular
// weight; an object that has no font record gives 12 points regular, whatever default was passed.
UiTextFont ui_text_font(Environment& env, GuestAddr font, float nil_size) {
  if (!font) return {nil_size, false};
  const UiFontState* st = objc_host_object_get_uifont(objc_runtime(env), font);
  if (!st) return {12, false};
  return {st->point_size, st->bold != 0};
}

// Returns nothing when the host has no face, so callers can tell that from an empty text. The two
// shared pointers keep the faces alive while the adapter refers to them.
std::optional<UiTextExtent> ui_text_width(Environment& env, std::string_view text, float size, bool bold) {
  std::shared_ptr<const CgFontFace> face = cg_host_face(env, bold);
  if (!face) return std::nullopt;
  std::shared_ptr<const CgFontFace> symbols = cg_host_symbol_face(env, bold);
  HostTextFace adapter(*face, symbols.get());
  UiTextExtent out;
  ui_text_extent(&adapter, text, size, out);
  return out;
}

std::vector<std::string> ui_text_wrap_sized(Environment& env, std::string_view text, float size, bool bold,
                                            float max_width, float tab_interval) {
  std::shared_ptr<const CgFontFace> face = cg_host_face(env, bold);
  std::shared_ptr<const CgFontFace> symbols = face ? cg_host_symbol_face(env, bold) : nullptr;
  std::optional<HostTextFace> adapter;
  // The adapter is optional because it cannot exist without a face; it is declared after the
  // shared pointers so that it goes before the faces do.
  if (face) adapter.emplace(*face, symbols.get());
  // Without a face nothing is measured, so nothing is broken but the paragraphs.
  return ui_text_wrap_lines(UiTextMeasure(adapter ? &*adapter : nullptr, size, tab_interval), text,
                            face ? max_width : kUiTextNoLimit);
}

// Draws one line of text into a coverage image with a margin of one pixel on each side. An extent
// of 40.2 by 19.5 gives an image of 43 by 22: each side is rounded up, then 2 is added. Line
// breaking has to be done before, as the pen moves along a single baseline.
std::optional<UiTextImage> ui_text_rasterise_face(const CgFontFace& face, std::string_view text, float size,
                                                  const CgFontFace* symbols, float tab_interval) {
  HostTextFace adapter(face, symbols);
  UiTextExtent extent;
  ui_text_extent(&adapter, text, size, extent, tab_interval);
  // A negative (or NaN) ceiling counts as 0; beyond the pixel limit nothing is rasterised.
  auto side = [](float v) -> std::optional<uint64_t> {
    float c = std::ceil(v);
    if (!(c > 0)) return 2;
    // Tested before the conversion, since a float too large for the integer type cannot be
    // converted.
    if (c > float(kCgMaxPixels)) return std::nullopt;
    return uint64_t(c) + 2;
  };
  std::optional<uint64_t> w = side(extent.width), h = side(extent.line_height);
  // Two sides that each pass the limit can still exceed it together, so the product is checked
  // before the raster is allocated.
  if (!w || !h || *w * *h > kCgMaxPixels) return std::nullopt;
  CgAccumulationRaster raster{uint32_t(*w), uint32_t(*h)};
  float s = size / float(face.units_per_em());
  // Both start one pixel in, past the margin. At size 20 with 1000 units per em, s is 0.02, so an
  // ascender of 800 puts the baseline at 17.
  float pen = 1, baseline = float(face.ascender()) * s + 1;
  // utf8_next moves i past the character it reads, which is why the loop has no step of its own
  // and the skipped characters may simply continue.
  for (size_t i = 0; i < text.size();) {
    const uint32_t c = utf8_next(text, i);
    if (ui_text_is_silent_control(c)) continue;
    if (c == '\t') {
      // Tab stops count from the start of the text, so the margin is taken off before the lookup
      // and put back after: a stop at 40 sets the pen to 41.
      pen = 1 + ui_text_next_tab_stop(pen - 1, tab_interval);
      continue;
    }
    const HostTextFace::GlyphChoice g = adapter.glyph(c);
    // From the glyph's own face units to pixels. For a symbol glyph the text face's units cancel
    // out: at size 20, with 1000 units here and 2048 there, 0.02 * 1000 / 2048 equals 20 / 2048.
    const float gs = s * g.scale;
    UiGlyphRasterSink sink(raster, gs, pen, baseline);
    CgOutlineSinkFor<UiGlyphRasterSink> forward(sink);
    g.face->outline(g.glyph, forward);
    pen += float(g.face->advance(g.glyph)) * gs;
  }
  return UiTextImage{cg_raster_coverage(raster), uint32_t(*w), uint32_t(*h)};
}

std::optional<UiTextImage> ui_text_rasterise(Environment& env, std::string_view text, float size, bool bold,
                                             float tab_interval) {
  std::shared_ptr<const CgFontFace> face = cg_host_face(env, bold);
  if (!face) return std::nullopt;
  std::shared_ptr<const CgFontFace> symbols = cg_host_symbol_face(env, bold);
  return ui_text_rasterise_face(*face, text, size, symbols.get(), tab_interval);
}

// Rasterises the line at the size it has on the device, then carries each covered pixel through
// the context's transform. Nothing is drawn when the context has no graphics record, when there is
// no host face or when the image would pass the pixel limit.
void ui_draw_text_line(Environment& env, GuestAddr context, std::string_view text, float size, bool bold, float x,
                       float y) {
  const CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st) return;
  const CgGraphicsState& g = st->gstate();
  CGAffineTransform ctm = g.ctm;
  CgColorValue color = g.fill_color;
  // The context's overall alpha multiplies that of the fill colour: 0.5 and 0.5 draw at 0.25.
  color.a *= g.alpha;
  // The transform's mean scale, from the area it gives a unit square: doubling both axes gives a
  // determinant of 4 and k = 2, so 17 point text is rasterised at 34. The absolute value admits
  // flipped transforms, and the lower bound keeps the divisions by k finite when the transform
  // collapses the plane.
  float k = std::max(std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c)), 0.01f);
  // The tab interval is scaled along with the size, so that tab stops fall at the same user space
  // positions at any k.
  std::optional<UiTextImage> image = ui_text_rasterise(env, text, size * k, bold, kUiTabInterval * k);
  if (!image) return;
  CgDrawTarget target = cg_draw_target(env, context);
  for (uint32_t j = 0; j < image->height; j++)
    for (uint32_t i = 0; i < image->width; i++) {
      uint8_t v = image->coverage[size_t(j) * image->width + i];
      if (v == 0) continue;
      // The centre of the coverage pixel is divided by k to return to user space and then
      // transformed, and the device pixel it falls in takes the coverage.
      CGPoint p = cg_affine_apply(ctm, x + (float(i) + 0.5f) / k, y + (float(j) + 0.5f) / k);
      std::optional<int32_t> px = pixel_index(p.x), py = pixel_index(p.y);
      if (px && py) cg_blend_pixel(env, target, *px, *py, color, float(v) / 255.0f);
    }
}

// A nil font measures as 17 points here, but as 12 in the NSString methods and in ui_text_wrap;
// text must be measured and drawn with the same default.
UiTextExtent ui_text_measure(Environment& env, std::string_view text, GuestAddr font) {
  CallFont call(env, font, 17);
  return {call.measure().width(text), call.measure().line_height()};
}

CGSize ui_text_size_constrained(Environment& env, std::string_view text, GuestAddr font, float max_width,
                                float max_height) {
  CallFont call(env, font, 12);
  return ui_text_layout_size(call.measure(), text, max_width, max_height);
}

// The layout is made even without a current context, because its size is the result the caller
// gets.
CGSize ui_string_draw_in_rect(Environment& env, std::string_view text, GuestAddr font, const CGRect& rect,
                              int32_t alignment) {
  CallFont call(env, font, 12);
  UiTextLayout layout = ui_text_layout_string(call.measure(), text, rect, alignment);
  if (GuestAddr context = ui_graphics_current_context(env)) draw_lines(env, context, call.font(), layout);
  return layout.size;
}

std::vector<std::string> ui_text_wrap(Environment& env, std::string_view text, GuestAddr font, float max_width) {
  CallFont call(env, font, 12);
  return ui_text_wrap_lines(call.measure(), text, max_width);
}

// One width for each character, not for each byte: a two-byte UTF-8 letter adds one entry. Every
// character is measured in a fresh run, so its width does not depend on the ones before it.
std::vector<float> ui_text_char_widths(Environment& env, std::string_view text, GuestAddr font) {
  CallFont call(env, font, 17);
  std::vector<float> widths;
  for (size_t i = 0; i < text.size();) {
    UiTextMeasure::Run run;
    call.measure().add(run, utf8_next(text, i));
    widths.push_back(call.measure().width(run));
  }
  return widths;
}

void ui_text_draw_in_rect(Environment& env, GuestAddr context, std::string_view text, GuestAddr font,
                          const CGRect& rect, int32_t alignment, int32_t line_limit, bool centre_vertically) {
  ui_text_draw_in_rect(env, context, text, ui_text_font(env, font, 17), rect, alignment, line_limit, centre_vertically);
}
// Draws into the context it is given, whatever the current one is. The measure and the drawing
// take the same resolved font, so a size from ui_text_font_to_fit can be passed straight in.
void ui_text_draw_in_rect(Environment& env, GuestAddr context, std::string_view text, const UiTextFont& font,
                          const CGRect& rect, int32_t alignment, int32_t line_limit, bool centre_vertically) {
  CallFont call(env, font);
  UiTextLayout layout = ui_text_layout_label(call.measure(), text, rect, alignment, line_limit, centre_vertically);
  draw_lines(env, context, call.font(), layout);
}

// Shrinks the font until the text fits, without ever enlarging it. Text 200 points wide at size 20
// starts at size 15 for a width of 150. The minimum wins over the fit, so text may still be too
// wide at the size returned; a minimum of 0 or less counts as 1.
UiTextFont ui_text_font_to_fit(Environment& env, std::string_view text, GuestAddr font, float width, float minimum) {
  UiTextFont f = ui_text_font(env, font, 17);
  const float floor_size = minimum > 0 ? minimum : 1.0f;
  const float w = CallFont(env, f).measure().width(text);
  // The negated comparison also returns the font unchanged when its size is NaN.
  if (ui_text_fits(w, width) || !(f.size > floor_size)) return f;
  // Widths grow in proportion to the size, so the size that fits is the size scaled by the ratio
  // of the widths; a few smaller steps make up for the float rounding of the sums.
  float size = width > 0 && w > 0 ? f.size * (width / w) : floor_size;
  // Each trial measures the text anew, hence the bound of eight steps, which together take off
  // less than one percent. At 15 points the first step goes to 14.985.
  for (int step = 0; step < 8 && size > floor_size; ++step) {
    UiTextFont trial{size, f.bold};
    if (ui_text_fits(CallFont(env, trial).measure().width(text), width)) break;
    size *= 0.999f;
  }
  f.size = size > floor_size ? std::min(size, f.size) : floor_size;  // NaN widths give the floor
  return f;
}

std::span<const HostCategoryDescriptor> uikit_text_categories() { return kTextCategories; }

}  // namespace vh

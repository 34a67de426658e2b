#include "runtime/cg/font.h"

#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "common/host_file.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/blend.h"
#include "runtime/cg/context.h"
#include "runtime/cg/data_provider.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/path.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/cf/cf.h"
#include "runtime/cg/type_ids.h"

namespace vh {

namespace {

// By preference: the faces whose letters have the phone's widths first (Arial, then Liberation Sans,
// made to Arial's metrics), DejaVu Sans, about a tenth wider, only when neither is installed.
constexpr const char* kRegularNames[] = {"arial.ttf", "Arial.ttf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf"};
constexpr const char* kBoldNames[] = {"arialbd.ttf", "Arial Bold.ttf", "LiberationSans-Bold.ttf",
                                      "DejaVuSans-Bold.ttf"};
// The face with the widest coverage comes last in each list.
constexpr std::span<const char* const> kRegularSymbolNames(std::end(kRegularNames) - 1, 1);
constexpr std::span<const char* const> kBoldSymbolNames(std::end(kBoldNames) - 1, 1);

CgHostFontCell& host_cell(Environment& env, bool bold, bool symbols = false) {
  CgFontsState& fonts = env_state<CgFontsState>(env);
  CgHostFontCell& cell =
      symbols ? (bold ? fonts.symbols_bold : fonts.symbols_regular) : (bold ? fonts.bold : fonts.regular);
  if (!cell.searched) {
    cell.searched = true;
    std::vector<std::filesystem::path> folders = cg_host_font_folders(std::getenv("WINDIR"));
    if (std::optional<std::vector<uint8_t>> bytes = cg_host_font_search(folders, bold, symbols))
      cell.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
  }
  return cell;
}

std::shared_ptr<const CgFontFace> parsed_face(CgHostFontCell& cell) {
  if (!cell.parsed) {
    cell.parsed = true;
    cell.face = CgFontFace::parse(cell.bytes);
  }
  return cell.face;
}

// A host state lookup; a font whose record is missing is not usable.
const CgFontState* font_state(Environment& env, GuestAddr font) {
  return objc_host_object_get_cgfont(objc_runtime(env), font);
}

GuestAddr new_font_object(Environment& env, std::shared_ptr<const CgFontFace> face) {
  GuestAddr font = objc_alloc_instance(env, objc_class_by_name(env, "CGFont"));
  objc_host_object_insert_cgfont(objc_runtime(env), font, CgFontState{std::move(face)});
  return font;
}

GuestAddr CGFontCreateWithFontName(Environment& env, GuestAddr name) {
  return cg_font_new_named(env, ns_string_to_utf8(env, name));
}

// The glyph ids of a guest array, the range checked in 64 bits before the host copy is sized.
std::vector<uint16_t> read_glyphs(Environment& env, GuestPtr<uint16_t> glyphs, uint32_t count) {
  if (count == 0) return {};
  const uint8_t* in = env_cpu(env).memory().check(glyphs.addr, uint64_t(count) * 2);
  std::vector<uint16_t> ids(count);
  for (uint32_t i = 0; i < count; i++) ids[i] = uint16_t(in[2 * i] | in[2 * i + 1] << 8);
  return ids;
}

// A copy of the provider's bytes; NULL for another object or bytes that are not a font.
GuestAddr CGFontCreateWithDataProvider(Environment& env, GuestAddr provider) {
  const CgDataProviderState* st = cg_data_provider_state(env, provider);
  if (!st) return 0;
  return cg_font_new_from_bytes(env, std::make_shared<const std::vector<uint8_t>>(cg_data_provider_bytes(env, *st)));
}

template <auto Metric>
int32_t font_metric(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  return face ? int32_t((face->*Metric)()) : 0;
}

bool CGFontGetGlyphAdvances(Environment& env, GuestAddr font, GuestPtr<uint16_t> glyphs, uint32_t count,
                            GuestPtr<int32_t> advances) {
  const CgFontFace* face = cg_font_face(env, font);
  if (!face) return false;
  // Both ranges are checked whole (64-bit sizes) before anything is sized or written.
  uint8_t* out = count ? env_cpu(env).memory().check_write(advances.addr, uint64_t(count) * 4) : nullptr;
  std::vector<uint16_t> ids = read_glyphs(env, glyphs, count);
  for (uint32_t i = 0; i < count; i++) {
    uint32_t adv = uint32_t(face->advance(ids[i]));
    for (int k = 0; k < 4; k++) out[4 * i + k] = uint8_t(adv >> (8 * k));
  }
  return true;
}

GuestAddr CGFontCopyTableForTag(Environment& env, GuestAddr font, uint32_t tag) {
  const CgFontFace* face = cg_font_face(env, font);
  if (!face) return 0;
  std::optional<std::vector<uint8_t>> table = face->table(tag);
  return table ? ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *table) : 0;
}

GuestAddr CGFontCopyPostScriptName(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  return face ? objc_retain(env, ns_string_new_autoreleased(env, face->postscript_name())) : 0;
}
GuestAddr CGFontCopyFullName(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  return face ? objc_retain(env, ns_string_new_autoreleased(env, face->full_name())) : 0;
}
GuestAddr CGFontCopyGlyphNameForGlyph(Environment& env, GuestAddr font, uint32_t glyph) {
  const CgFontFace* face = cg_font_face(env, font);
  std::optional<std::string> name = face ? face->glyph_name(glyph & 0xFFFF) : std::nullopt;
  return name ? objc_retain(env, ns_string_new_autoreleased(env, *name)) : 0;
}
uint32_t CGFontGetGlyphWithGlyphName(Environment& env, GuestAddr font, GuestAddr name) {
  const CgFontFace* face = cg_font_face(env, font);
  return face && name ? face->glyph_by_name(ns_string_to_utf8(env, name)) : 0;
}
CGRect box_rect(const std::array<int32_t, 4>& b) { return {{float(b[0]), float(b[1])}, {float(b[2]), float(b[3])}}; }
CGRect CGFontGetFontBBox(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  return face ? box_rect(face->bounding_box()) : CGRect{};
}
// The boxes of the glyphs in font units, written to the app's array; false for no font.
bool CGFontGetGlyphBBoxes(Environment& env, GuestAddr font, GuestPtr<uint16_t> glyphs, uint32_t count, GuestAddr out) {
  const CgFontFace* face = cg_font_face(env, font);
  if (!face) return false;
  if (count == 0) return true;
  env_memory(env).check_write(out, uint64_t(count) * 16);
  std::vector<uint16_t> ids = read_glyphs(env, glyphs, count);
  const GuestMemory& mem = env_memory(env);
  for (uint32_t i = 0; i < count; i++) {
    CGRect r = box_rect(face->glyph_box(ids[i]));
    GuestAddr at = out + 16 * i;
    mem.write_f32(at, r.origin.x), mem.write_f32(at + 4, r.origin.y);
    mem.write_f32(at + 8, r.size.width), mem.write_f32(at + 12, r.size.height);
  }
  return true;
}
float CGFontGetItalicAngle(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  return face ? float(face->italic_angle()) : 0.0f;
}

// The tags of the face's tables in the order of its table directory, as a raw array of words;
// NULL for no font.
GuestAddr CGFontCopyTableTags(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  if (!face) return 0;
  const std::vector<uint8_t>& b = *face->bytes();
  auto u32 = [&](size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                              : 0u;
  };
  size_t dir = u32(0) == 0x74746366 ? u32(12) : 0;  // a collection's first face
  uint32_t count = dir + 6 <= b.size() ? uint32_t(b[dir + 4]) << 8 | b[dir + 5] : 0;
  std::vector<uint32_t> tags;
  for (uint32_t i = 0; i < count && dir + 12 + 16 * size_t(i) + 4 <= b.size(); i++)
    tags.push_back(u32(dir + 12 + 16 * size_t(i)));
  return cf_raw_array_new(env, std::move(tags));
}

// The dominant vertical stem: the width of the lower-case l, a single stem in the faces the
// system has; 0 for no font or a face without that glyph.
float CGFontGetStemV(Environment& env, GuestAddr font) {
  const CgFontFace* face = cg_font_face(env, font);
  if (!face) return 0;
  uint32_t glyph = face->glyph_index('l');
  return glyph ? float(face->glyph_box(glyph)[2]) : 0.0f;
}

// Type 42 subsets (TrueType outlines) only: format 42 for a face with glyph outlines.
bool CGFontCanCreatePostScriptSubset(Environment& env, GuestAddr font, uint32_t format) {
  const CgFontFace* face = cg_font_face(env, font);
  return face && format == 42 && face->table(0x676C7966).has_value();  // 'glyf'
}

// No face the system makes has variation axes: no axes and no variations, and the copy with
// variations is the font itself.
GuestAddr CGFontCopyVariationAxes(Environment&, GuestAddr) { return 0; }
GuestAddr CGFontCopyVariations(Environment&, GuestAddr) { return 0; }
GuestAddr CGFontCreateCopyWithVariations(Environment& env, GuestAddr font, GuestAddr) {
  return cg_font_face(env, font) ? objc_retain(env, font) : 0;
}

void CGFont_dealloc(Environment& env, GuestAddr self, GuestAddr) { objc_free_object(env, self); }

void CGContextSetFont(Environment& env, GuestAddr ctx, GuestAddr font) { cg_set_context_font(env, ctx, font); }

}  // namespace

GuestAddr cg_font_new_named(Environment& env, std::string_view text) {
  bool bold = text.find("Bold") != std::string_view::npos || text.find("Black") != std::string_view::npos ||
              text.find("Heavy") != std::string_view::npos;
  // The host face is parsed once; fonts made from it share the parsed face.
  std::shared_ptr<const CgFontFace> face = cg_host_face(env, bold);
  return face ? new_font_object(env, std::move(face)) : 0;
}

void cg_set_context_font(Environment& env, GuestAddr ctx, GuestAddr font) {
  cg_context_state(env, ctx);
  if (font) objc_retain(env, font);
  // Looked up again: the retain may have run the app's code.
  CgContextState& st = cg_context_state(env, ctx);
  GuestAddr old = st.gstate().font;
  st.gstate().font = font;
  if (!old) return;
  for (const CgGraphicsState& g : st.gstates)
    if (g.font == old) return;
  objc_release(env, old);
}

namespace {

void CGContextShowGlyphs(Environment& env, GuestAddr ctx, GuestPtr<uint16_t> glyphs, uint32_t count) {
  cg_context_state(env, ctx);
  cg_show_glyphs(env, ctx, read_glyphs(env, glyphs, count));
}

void CGContextShowGlyphsAtPoint(Environment& env, GuestAddr ctx, float x, float y, GuestPtr<uint16_t> glyphs,
                                uint32_t count) {
  CGAffineTransform& m = cg_context_state(env, ctx).gstate().text_matrix;
  m.tx = x;
  m.ty = y;
  cg_show_glyphs(env, ctx, read_glyphs(env, glyphs, count));
}

constexpr HostFunctionEntry kFontFunctions[] = {
    {"_CGFontGetTypeID", host_fn<&cg_type_id<kCgFontTypeId>>, HostCallKind::leaf},
    {"_CGFontCreateWithFontName", host_fn<&CGFontCreateWithFontName>},
    {"_CGFontCreateWithDataProvider", host_fn<&CGFontCreateWithDataProvider>},
    {"_CGFontGetAscent", host_fn<&font_metric<&CgFontFace::ascender>>, HostCallKind::leaf},
    {"_CGFontGetDescent", host_fn<&font_metric<&CgFontFace::descender>>, HostCallKind::leaf},
    {"_CGFontGetLeading", host_fn<&font_metric<&CgFontFace::line_gap>>, HostCallKind::leaf},
    {"_CGFontGetUnitsPerEm", host_fn<&font_metric<&CgFontFace::units_per_em>>, HostCallKind::leaf},
    {"_CGFontGetNumberOfGlyphs", host_fn<&font_metric<&CgFontFace::glyph_count>>, HostCallKind::leaf},
    {"_CGFontGetCapHeight", host_fn<&font_metric<&CgFontFace::cap_height>>, HostCallKind::leaf},
    {"_CGFontGetXHeight", host_fn<&font_metric<&CgFontFace::x_height>>, HostCallKind::leaf},
    {"_CGFontGetGlyphAdvances", host_fn<&CGFontGetGlyphAdvances>, HostCallKind::leaf},
    {"_CGFontCopyTableForTag", host_fn<&CGFontCopyTableForTag>},
    {"_CGFontCopyPostScriptName", host_fn<&CGFontCopyPostScriptName>},
    {"_CGFontCopyFullName", host_fn<&CGFontCopyFullName>},
    {"_CGFontCopyGlyphNameForGlyph", host_fn<&CGFontCopyGlyphNameForGlyph>},
    {"_CGFontGetGlyphWithGlyphName", host_fn<&CGFontGetGlyphWithGlyphName>},
    {"_CGFontGetFontBBox", host_fn<&CGFontGetFontBBox>},
    {"_CGFontGetGlyphBBoxes", host_fn<&CGFontGetGlyphBBoxes>},
    {"_CGFontGetItalicAngle", host_fn<&CGFontGetItalicAngle>, HostCallKind::leaf},
    {"_CGFontCopyTableTags", host_fn<&CGFontCopyTableTags>},
    {"_CGFontGetStemV", host_fn<&CGFontGetStemV>, HostCallKind::leaf},
    {"_CGFontCanCreatePostScriptSubset", host_fn<&CGFontCanCreatePostScriptSubset>},
    {"_CGFontCopyVariationAxes", host_fn<&CGFontCopyVariationAxes>, HostCallKind::leaf},
    {"_CGFontCopyVariations", host_fn<&CGFontCopyVariations>, HostCallKind::leaf},
    {"_CGFontCreateCopyWithVariations", host_fn<&CGFontCreateCopyWithVariations>},
    {"_CGContextSetFont", host_fn<&CGContextSetFont>},
    {"_CGContextShowGlyphs", host_fn<&CGContextShowGlyphs>},
    {"_CGContextShowGlyphsAtPoint", host_fn<&CGContextShowGlyphsAtPoint>},
    {"_CGFontRetain", &host_stub_retain_self},
    {"_CGFontRelease", &host_stub_release},
};

constexpr HostMethod kFontMethods[] = {
    {"dealloc", host_fn<&CGFont_dealloc>},
};

constexpr HostClassDescriptor kFontClasses[] = {
    {"CGFont", {}, kFontMethods, "NSObject"},
};

}  // namespace

std::vector<std::filesystem::path> cg_host_font_folders(const char* windir) {
  std::vector<std::filesystem::path> folders;
  if (windir) folders.emplace_back(std::string(windir) + "\\Fonts");
  for (const char* f : {"/System/Library/Fonts/Supplemental", "/Library/Fonts", "/usr/share/fonts/truetype/dejavu",
                        "/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2"})
    folders.emplace_back(f);
  return folders;
}

std::optional<std::vector<uint8_t>> cg_host_font_search(std::span<const std::filesystem::path> folders, bool bold,
                                                        bool symbols) {
  std::span<const char* const> names = bold ? std::span<const char* const>(kBoldNames) : kRegularNames;
  if (symbols) names = bold ? kBoldSymbolNames : kRegularSymbolNames;
  for (const char* name : names)
    for (const std::filesystem::path& folder : folders) {
      std::error_code ec;
      std::filesystem::path file = folder / name;
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      if (std::optional<std::vector<uint8_t>> bytes = host_read_own_file(file)) return bytes;
    }
  return std::nullopt;
}

std::shared_ptr<const CgFontFace> cg_host_face(Environment& env, bool bold) { return parsed_face(host_cell(env, bold)); }

std::shared_ptr<const CgFontFace> cg_host_symbol_face(Environment& env, bool bold) {
  return parsed_face(host_cell(env, bold, true));
}

GuestAddr cg_font_new_from_bytes(Environment& env, CgFontBytes bytes) {
  std::shared_ptr<const CgFontFace> face = CgFontFace::parse(std::move(bytes));
  return face ? new_font_object(env, std::move(face)) : 0;
}

const CgFontFace* cg_font_face(Environment& env, GuestAddr font) {
  const CgFontState* st = font ? font_state(env, font) : nullptr;
  return st ? st->face.get() : nullptr;
}

void cg_show_glyphs(Environment& env, GuestAddr context, std::span<const uint16_t> glyphs) {
  CgContextState& st = cg_context_state(env, context);
  CgGraphicsState& g = st.gstate();
  const CgFontFace* face = cg_font_face(env, g.font);
  if (!face) return;
  float upem = face->units_per_em() ? float(face->units_per_em()) : 1.0f;
  float scale = g.font_size / upem;
  CGAffineTransform tm = g.text_matrix;
  // Font units to device space: scaled, then the text matrix's and the CTM's linear parts.
  CGAffineTransform scaled = cg_affine_concat({scale, 0, 0, scale, 0, 0}, {tm.a, tm.b, tm.c, tm.d, 0, 0});
  CGAffineTransform linear = cg_affine_concat(scaled, {g.ctm.a, g.ctm.b, g.ctm.c, g.ctm.d, 0, 0});
  CgSubpaths polylines;
  for (uint16_t glyph : glyphs) {
    CGPoint pen = cg_affine_apply(g.ctm, tm.tx, tm.ty);
    CGAffineTransform t = linear;
    t.tx = pen.x;
    t.ty = pen.y;
    GlyphOutlineBuilder builder(t);
    CgOutlineSinkFor<GlyphOutlineBuilder> sink(builder);
    face->outline(glyph, sink);
    for (CgSubpath& contour : builder.finish()) polylines.push_back(std::move(contour));
    float advance = float(face->advance(glyph)) * scale + g.character_spacing;
    tm.tx += advance * tm.a;
    tm.ty += advance * tm.b;
  }
  g.text_matrix = tm;
  uint32_t mode = g.text_drawing_mode;
  CgColorValue fill = g.fill_color;
  fill.a *= g.alpha;
  if (mode == 0 || mode == 2) cg_fill_mask_blend(env, context, polylines, fill);
  if (mode == 1 || mode == 2) cg_stroke_polylines(env, context, polylines);
}

std::span<const HostFunctionEntry> cg_font_functions() { return kFontFunctions; }
std::span<const HostClassDescriptor> cg_font_classes() { return kFontClasses; }

}  // namespace vh

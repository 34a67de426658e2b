#include "runtime/cg/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H

#include <algorithm>

namespace vh {

// Each face has a library of its own, so faces can be made and dropped in any order; a library
// costs about as much as a face.
struct CgFontFace::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Handles() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

CgFontFace::~CgFontFace() = default;

namespace {

// The top of a letter's outline in font units; 0 when the font has no such letter.
int16_t letter_top(FT_Face f, uint32_t codepoint) {
  FT_UInt glyph = FT_Get_Char_Index(f, codepoint);
  if (!glyph || FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
  FT_BBox box;
  FT_Outline_Get_CBox(&f->glyph->outline, &box);
  return int16_t(std::clamp<FT_Pos>(box.yMax, INT16_MIN, INT16_MAX));
}

}  // namespace

std::unique_ptr<CgFontFace> CgFontFace::parse(CgFontBytes bytes) {
  if (!bytes || bytes->empty() || bytes->size() > size_t(INT32_MAX)) return nullptr;
  auto ft = std::make_unique<Handles>();
  if (FT_Init_FreeType(&ft->library) != 0) {
    ft->library = nullptr;
    return nullptr;
  }
  if (FT_New_Memory_Face(ft->library, bytes->data(), FT_Long(bytes->size()), 0, &ft->face) != 0) {
    ft->face = nullptr;
    return nullptr;
  }
  FT_Face f = ft->face;
  // Only TrueType-style (sfnt) fonts count as fonts; the other formats the parser knows are not
  // what apps hand to CGFont.
  if (!FT_IS_SFNT(f)) return nullptr;
  std::unique_ptr<CgFontFace> face(new CgFontFace);
  face->units_per_em_ = uint16_t(f->units_per_EM);
  face->ascender_ = int16_t(f->ascender);
  face->descender_ = int16_t(f->descender);
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA)))
    face->line_gap_ = int16_t(hhea->Line_Gap);
  else
    face->line_gap_ = int16_t(f->height - (f->ascender - f->descender));
  face->glyph_count_ = uint16_t(f->num_glyphs);
  // The OS/2 table names both heights from its version 2 on; an older font's are the tops of its
  // letters H and x.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  if (os2 && os2->version >= 2 && os2->version != 0xFFFF) {
    face->cap_height_ = os2->sCapHeight;
    face->x_height_ = os2->sxHeight;
  } else {
    face->cap_height_ = letter_top(f, 'H');
    face->x_height_ = letter_top(f, 'x');
  }
  face->bytes_ = std::move(bytes);
  face->ft_ = std::move(ft);
  return face;
}

uint32_t CgFontFace::glyph_index(uint32_t codepoint) const {
  return uint32_t(FT_Get_Char_Index(ft_->face, codepoint));
}

int32_t CgFontFace::advance(uint32_t glyph) const {
  FT_Fixed value = 0;
  if (FT_Get_Advance(ft_->face, glyph, FT_LOAD_NO_SCALE, &value) != 0) return 0;
  return int32_t(std::clamp<FT_Fixed>(value, INT32_MIN, INT32_MAX));
}

namespace {

// The parser's walk has no close step: each contour is closed before the next one starts and
// after the last.
struct Walk {
  CgOutlineSink& sink;
  bool open = false;
};

float coord(FT_Pos v) { return float(v); }

int on_move(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  if (w->open) w->sink.close();
  w->sink.move_to(coord(to->x), coord(to->y));
  w->open = true;
  return 0;
}
int on_line(const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->sink.line_to(coord(to->x), coord(to->y));
  return 0;
}
int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->sink.quad_to(coord(c->x), coord(c->y), coord(to->x), coord(to->y));
  return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->sink.cubic_to(coord(c1->x), coord(c1->y), coord(c2->x), coord(c2->y), coord(to->x),
                                          coord(to->y));
  return 0;
}

}  // namespace

bool CgFontFace::outline(uint32_t glyph, CgOutlineSink& sink) const {
  FT_Face f = ft_->face;
  if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  static const FT_Outline_Funcs kFuncs = {on_move, on_line, on_conic, on_cubic, 0, 0};
  Walk walk{sink};
  // A malformed outline stops the walk where it fails; what was sent is still closed.
  FT_Outline_Decompose(&f->glyph->outline, &kFuncs, &walk);
  if (walk.open) sink.close();
  return true;
}

std::optional<std::vector<uint8_t>> CgFontFace::table(uint32_t tag) const {
  // Tag 0 would name the whole font file to the parser, not a table.
  if (tag == 0) return std::nullopt;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(ft_->face, tag, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<uint8_t> out(length);
  if (length && FT_Load_Sfnt_Table(ft_->face, tag, 0, out.data(), &length) != 0) return std::nullopt;
  return out;
}

std::string CgFontFace::postscript_name() const {
  const char* name = FT_Get_Postscript_Name(ft_->face);
  return name ? std::string(name) : std::string();
}

std::string CgFontFace::full_name() const {
  FT_Face f = ft_->face;
  FT_UInt count = FT_Get_Sfnt_Name_Count(f);
  for (FT_UInt i = 0; i < count; i++) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(f, i, &n) != 0 || n.name_id != 4) continue;
    std::string out;
    if (n.platform_id == 3) {  // UTF-16 big-endian; only the ASCII range is kept as is
      for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) {
        uint32_t c = uint32_t(n.string[k]) << 8 | n.string[k + 1];
        out += c < 0x80 ? char(c) : '?';
      }
      return out;
    }
    if (n.platform_id == 1 && n.encoding_id == 0) return std::string(reinterpret_cast<const char*>(n.string), n.string_len);
  }
  std::string family = f->family_name ? f->family_name : "";
  std::string style = f->style_name ? f->style_name : "";
  return style.empty() || style == "Regular" ? family : family + " " + style;
}

std::optional<std::string> CgFontFace::glyph_name(uint32_t glyph) const {
  FT_Face f = ft_->face;
  if (!FT_HAS_GLYPH_NAMES(f) || glyph >= uint32_t(f->num_glyphs)) return std::nullopt;
  char buffer[128] = {};
  if (FT_Get_Glyph_Name(f, glyph, buffer, sizeof buffer) != 0 || !buffer[0]) return std::nullopt;
  return std::string(buffer);
}

uint32_t CgFontFace::glyph_by_name(const std::string& name) const {
  FT_Face f = ft_->face;
  if (!FT_HAS_GLYPH_NAMES(f)) return 0;
  return uint32_t(FT_Get_Name_Index(f, name.c_str()));
}

std::array<int32_t, 4> CgFontFace::bounding_box() const {
  const FT_BBox& b = ft_->face->bbox;
  return {int32_t(b.xMin), int32_t(b.yMin), int32_t(b.xMax - b.xMin), int32_t(b.yMax - b.yMin)};
}

std::array<int32_t, 4> CgFontFace::glyph_box(uint32_t glyph) const {
  FT_Face f = ft_->face;
  if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {0, 0, 0, 0};
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || f->glyph->outline.n_points == 0) return {0, 0, 0, 0};
  FT_BBox b;
  FT_Outline_Get_CBox(&f->glyph->outline, &b);
  return {int32_t(b.xMin), int32_t(b.yMin), int32_t(b.xMax - b.xMin), int32_t(b.yMax - b.yMin)};
}

double CgFontFace::italic_angle() const {
  auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft_->face, FT_SFNT_POST));
  return post ? double(post->italicAngle) / 65536.0 : 0.0;
}

}  // namespace vh

// One parsed TrueType face over font-file bytes: the metrics, glyph lookups, advances, outlines
// and raw tables that CGFont, glyph drawing and text layout ask of a font. FreeType is only the
// parser here: outlines come back in font units, unhinted, and are rasterised by our own code.
#pragma once
#include <array>
#include <string>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vh {

// Receives one glyph's outline in font units (y up): every contour starts with move_to and ends
// with close, curves are quadratic or cubic.
class CgOutlineSink {
 public:
  virtual void move_to(float x, float y) = 0;
  virtual void line_to(float x, float y) = 0;
  virtual void quad_to(float cx, float cy, float x, float y) = 0;
  virtual void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
  virtual void close() = 0;

 protected:
  ~CgOutlineSink() = default;
};

// Forwards the five steps to any receiver with the same member functions (GlyphOutlineBuilder,
// UiGlyphRasterSink).
template <class T>
class CgOutlineSinkFor final : public CgOutlineSink {
 public:
  explicit CgOutlineSinkFor(T& target) : t_(target) {}
  void move_to(float x, float y) override { t_.move_to(x, y); }
  void line_to(float x, float y) override { t_.line_to(x, y); }
  void quad_to(float cx, float cy, float x, float y) override { t_.quad_to(cx, cy, x, y); }
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
    t_.cubic_to(c1x, c1y, c2x, c2y, x, y);
  }
  void close() override { t_.close(); }

 private:
  T& t_;
};

using CgFontBytes = std::shared_ptr<const std::vector<uint8_t>>;

class CgFontFace {
 public:
  // Face 0 of the bytes; none when they are not a font the parser accepts. The face keeps the
  // bytes alive.
  static std::unique_ptr<CgFontFace> parse(CgFontBytes bytes);
  ~CgFontFace();
  CgFontFace(const CgFontFace&) = delete;
  CgFontFace& operator=(const CgFontFace&) = delete;

  const CgFontBytes& bytes() const { return bytes_; }
  uint16_t units_per_em() const { return units_per_em_; }
  int16_t ascender() const { return ascender_; }
  int16_t descender() const { return descender_; }
  int16_t line_gap() const { return line_gap_; }
  uint16_t glyph_count() const { return glyph_count_; }
  // The height of capital and of lower-case letters above the baseline, in font units.
  int16_t cap_height() const { return cap_height_; }
  int16_t x_height() const { return x_height_; }
  // The glyph of a Unicode scalar value; 0 when the face has none.
  uint32_t glyph_index(uint32_t codepoint) const;
  // The horizontal advance in font units; 0 for a glyph without one.
  int32_t advance(uint32_t glyph) const;
  // Walks the glyph's outline into the sink; false (nothing sent) for a glyph without one.
  bool outline(uint32_t glyph, CgOutlineSink& sink) const;
  // A copy of the table with the tag; none when the face has no such table.
  std::optional<std::vector<uint8_t>> table(uint32_t tag) const;
  // The PostScript name, and the full name (the naming table's, else family and style).
  std::string postscript_name() const;
  std::string full_name() const;
  // The glyph's name in the face's glyph names, and the glyph of a name (0 for none).
  std::optional<std::string> glyph_name(uint32_t glyph) const;
  uint32_t glyph_by_name(const std::string& name) const;
  // Boxes in font units: x, y, width, height.
  std::array<int32_t, 4> bounding_box() const;
  std::array<int32_t, 4> glyph_box(uint32_t glyph) const;
  // The italic angle in degrees, counter-clockwise from the vertical (the 'post' table's).
  double italic_angle() const;

 private:
  struct Handles;
  CgFontFace() = default;
  CgFontBytes bytes_;
  std::unique_ptr<Handles> ft_;
  uint16_t units_per_em_ = 0;
  int16_t ascender_ = 0, descender_ = 0, line_gap_ = 0;
  uint16_t glyph_count_ = 0;
  int16_t cap_height_ = 0, x_height_ = 0;
};

}  // namespace vh

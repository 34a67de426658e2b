// UIKit-level text layout, apart from any environment: widths and line heights of UTF-8 text
// (with a face, or the estimates without one), greedy line breaking, tail truncation with "…",
// and the two layout procedures: NSString's drawing and sizing, and the system controls' labels.
// Text is counted in Unicode scalar values; an invalid UTF-8 sequence counts as one U+FFFD.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cg/geometry.h"

namespace vh {

// The largest finite float: the "no limit" of widths and heights.
inline constexpr float kUiTextNoLimit = 3.4028235e38f;
// How far a width may pass its limit and still fit: a hundredth of a point, so a sum of rounded
// advances that lands a hair over the width it was made for is not cut short.
inline constexpr float kUiTextFitTolerance = 0.01f;
inline bool ui_text_fits(float width, float limit) { return width <= limit + kUiTextFitTolerance; }

// The default tab stops' interval, in points: a tab is white space up to the next multiple of it
// from the start of its line.
inline constexpr float kUiTabInterval = 28.0f;
// The pen position after a tab at x (the next stop beyond x); x itself for an interval of 0.
float ui_text_next_tab_stop(float x, float interval);
// A control character other than the tab (C0, DEL, C1): it takes no box and no width.
inline bool ui_text_is_silent_control(uint32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0); }

// What layout asks of a face.
class UiTextFace {
 public:
  virtual uint16_t units_per_em() const = 0;
  virtual int32_t ascender() const = 0;
  virtual int32_t descender() const = 0;
  // The advance in font units of the character's glyph (glyph 0 when the face has none for it;
  // 0 for a glyph without an advance).
  virtual int32_t char_advance(uint32_t codepoint) const = 0;

 protected:
  ~UiTextFace() = default;
};

// Widths and the line height of one font (a face or none, and a size). Widths are running sums
// of per-character terms in text order, so a text measured piece by piece gives the same float
// as the whole text measured at once.
class UiTextMeasure {
 public:
  // The tab interval is in the units of the size (points, or pixels for a size in pixels).
  UiTextMeasure(const UiTextFace* face, float size, float tab_interval = kUiTabInterval);

  // A width being summed: with a face the sum of the terms, without one the character count.
  struct Run {
    float sum = 0;
    uint64_t count = 0;
  };
  void add(Run& run, uint32_t codepoint) const;
  void add(Run& run, std::string_view text) const;
  float width(const Run& run) const;
  float width(std::string_view text) const;
  // With a face: scale × (ascender − descender); without one 1.2 × size.
  float line_height() const { return line_height_; }
  bool has_face() const { return face_ != nullptr; }
  const UiTextFace* face() const { return face_; }
  float scale() const { return scale_; }

 private:
  const UiTextFace* face_;
  float size_, scale_ = 0, line_height_, tab_interval_;
};

// Width and line height with a face; false without one.
struct UiTextExtent {
  float width = 0, line_height = 0;
};
bool ui_text_extent(const UiTextFace* face, std::string_view text, float size, UiTextExtent& out,
                    float tab_interval = kUiTabInterval);

// Lines of the text: paragraphs at every line feed, carriage return and CR LF, each wrapped greedily at single spaces to the
// maximum width (no wrapping when it is ≤ 0 or kUiTextNoLimit).
std::vector<std::string> ui_text_wrap_lines(const UiTextMeasure& m, std::string_view text, float max_width);
// The line, or its longest start that fits with "…" after it (just "…" when none does); with
// `forced` the ellipsis is added even when the whole line fits. Fitting allows the tolerance.
std::string ui_text_truncate_line(const UiTextMeasure& m, std::string_view line, float max_width, bool forced);

// The size of the wrapped text within the limits; the first line always counts.
CGSize ui_text_layout_size(const UiTextMeasure& m, std::string_view text, float max_width, float max_height);

// One line to draw with its top-left corner at (x, y).
struct UiTextPlacedLine {
  std::string text;
  float x = 0, y = 0;
};
struct UiTextLayout {
  std::vector<UiTextPlacedLine> lines;
  CGSize size;  // NSString drawing's result
};
// NSString drawing: lines wrapped to the rectangle's width, dropped whole below it (the first
// always stays). alignment: 0 left, 1 centre, 2 right, anything else left.
UiTextLayout ui_text_layout_string(const UiTextMeasure& m, std::string_view text, const CGRect& rect,
                                   int32_t alignment);
// The controls' labels: at most line_limit lines (as many as fit when it is below 1), the last
// kept line truncated with "…" when lines were dropped, every line wider than the rectangle
// truncated; optionally centred vertically. The size is not computed.
UiTextLayout ui_text_layout_label(const UiTextMeasure& m, std::string_view text, const CGRect& rect,
                                  int32_t alignment, int32_t line_limit, bool centre_vertically);

}  // namespace vh

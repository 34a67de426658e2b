/*
 * Breaks UTF-8 text into lines, measures them and gives each a position; nothing is drawn here.
 * UiTextMeasure supplies widths as running sums, and ui_text_wrap_lines uses them to break the
 * text. The sizing, string and label procedures start from those lines and then apply their own
 * limit: the first two stop at a height, while labels cut to a line count and pass what is left
 * through ui_text_truncate_line. They share no state beyond the const measure handed in.
 */
#include "runtime/uikit/text_layout.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace vh {

namespace {

// One character in two forms, the scalar that gets measured and the UTF-8 bytes that get appended,
// so the two must change together.
constexpr uint32_t kEllipsis = 0x2026;
constexpr std::string_view kEllipsisText = "\xE2\x80\xA6";

// For a rectangle at x 10 of width 100 and a line of width 40, centre gives 40 and right gives 70.
// A line wider than the rectangle starts left of it in both cases.
float aligned_x(const CGRect& rect, float w, int32_t alignment) {
  if (alignment == 1) return (rect.size.width - w) * 0.5f + rect.origin.x;
  if (alignment == 2) return rect.origin.x + rect.size.width - w;
  return rect.origin.x;
}

// Pieces of the text between separators, empty pieces included.
template <class F>
void split(std::string_view text, char sep, F&& each) {
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      each(text.substr(start));
      return;
    }
    each(text.substr(start, end - start));
    start = end + 1;
  }
}

// The paragraphs of the text: a line feed, a carriage return and the pair CR LF each end one.
template <class F>
void split_paragraphs(std::string_view text, F&& each) {
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      each(text.substr(start));
      return;
    }
    each(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

}  // namespace

// A pen already on a stop moves on to the next: with interval 28, x 28 gives 56, and so does x 30.
// The negated test also returns x for a NaN interval and keeps zero out of the division.
float ui_text_next_tab_stop(float x, float interval) {
  if (!(interval > 0)) return x;
  return (std::floor(x / interval) + 1) * interval;
}

UiTextMeasure::UiTextMeasure(const UiTextFace* face, float size, float tab_interval)
    : face_(face), size_(size), tab_interval_(tab_interval) {
  if (face_) {
    scale_ = size / float(face_->units_per_em());
    line_height_ = scale_ * float(face_->ascender() - face_->descender());
  } else {
    line_height_ = 1.2f * size;
  }
}

// A tab moves the sum to the next tab stop, so a run measures from its line's start; a silent
// control character adds nothing.
void UiTextMeasure::add(Run& run, uint32_t codepoint) const {
  // Skipped before the count, so the estimate without a face ignores these characters too.
  if (ui_text_is_silent_control(codepoint)) return;
  run.count++;
  if (!face_) return;
  if (codepoint == '\t') {
    run.sum = ui_text_next_tab_stop(run.sum, tab_interval_);
    return;
  }
  run.sum += float(face_->char_advance(codepoint)) * scale_;
}

void UiTextMeasure::add(Run& run, std::string_view text) const {
  for (size_t i = 0; i < text.size();) add(run, utf8_next(text, i));
}

float UiTextMeasure::width(const Run& run) const {
  // The estimate is half the size per character: four characters at size 12 give 24.
  return face_ ? run.sum : float(run.count) * size_ * 0.5f;
}

float UiTextMeasure::width(std::string_view text) const {
  Run run;
  add(run, text);
  return width(run);
}

bool ui_text_extent(const UiTextFace* face, std::string_view text, float size, UiTextExtent& out,
                    float tab_interval) {
  if (!face) return false;
  UiTextMeasure m(face, size, tab_interval);
  out = {m.width(text), m.line_height()};
  return true;
}

std::vector<std::string> ui_text_wrap_lines(const UiTextMeasure& m, std::string_view text, float max_width) {
  std::vector<std::string> lines;
  // Written as a negation so that a NaN width still takes the wrapping path, where no comparison
  // exceeds it and no line breaks.
  bool wrap = !(max_width <= 0) && max_width != kUiTextNoLimit;
  split_paragraphs(text, [&](std::string_view paragraph) {
    if (!wrap) {
      lines.emplace_back(paragraph);
      return;
    }
    // The candidate "line + ' ' + word" is the line's running width with the space and the
    // word added, so each word is summed once (twice when it starts a new line).
    std::string line;
    UiTextMeasure::Run run;
    split(paragraph, ' ', [&](std::string_view word) {
      UiTextMeasure::Run candidate = run;
      if (!line.empty()) m.add(candidate, uint32_t(' '));
      m.add(candidate, word);
      // With no face and size 10 each character is 5 wide, so at width 30 "abc de fgh" keeps "abc
      // de" (30) and moves "fgh" down (50 would not fit). A word too wide by itself stays whole on
      // its own line.
      if (m.width(candidate) > max_width && !line.empty()) {
        lines.push_back(std::move(line));
        line.assign(word);
        // Starting from a zero run makes tabs in the word count from the new line's start.
        run = {};
        m.add(run, word);
        return;
      }
      if (!line.empty()) line += ' ';
      line += word;
      run = candidate;
    });
    lines.push_back(std::move(line));
  });
  return lines;
}

std::string ui_text_truncate_line(const UiTextMeasure& m, std::string_view line, float max_width, bool forced) {
  // The running width after each character, with the byte where the character ends.
  struct Prefix {
    size_t end;
    UiTextMeasure::Run run;
  };
  std::vector<Prefix> prefixes;
  UiTextMeasure::Run run;
  for (size_t i = 0; i < line.size();) {
    m.add(run, utf8_next(line, i));
    prefixes.push_back({i, run});
  }
  if (!forced && ui_text_fits(m.width(run), max_width)) return std::string(line);
  // The ellipsis's term, added last to each candidate's running width.
  UiTextMeasure::Run ellipsis;
  m.add(ellipsis, kEllipsis);
  // Tries the longest prefix first. With no face, size 10 and width 22, "abcdef" fails at four
  // characters plus the ellipsis (25) and becomes "abc…" (20).
  for (size_t n = prefixes.size(); n >= 1; n--) {
    const UiTextMeasure::Run& prefix = prefixes[n - 1].run;
    UiTextMeasure::Run candidate{prefix.sum + ellipsis.sum, prefix.count + 1};
    if (ui_text_fits(m.width(candidate), max_width)) {
      std::string out(line.substr(0, prefixes[n - 1].end));
      out += kEllipsisText;
      return out;
    }
  }
  // A single character is never replaced by the ellipsis: it shows, cut by its rectangle.
  if (prefixes.size() == 1) return std::string(line);
  return std::string(kEllipsisText);
}

CGSize ui_text_layout_size(const UiTextMeasure& m, std::string_view text, float max_width, float max_height) {
  float g = m.line_height();
  std::vector<std::string> lines = ui_text_wrap_lines(m, text, max_width);
  if (lines.empty()) return {};
  float total = 0, widest = 0;
  for (const std::string& line : lines) {
    // With line height 12 and limit 30, two lines count (24) and the third (36) stops the loop.
    if (total > 0 && total + g > max_height) break;
    total += g;
    widest = std::max(widest, m.width(line));
  }
  float width = std::ceil(widest);
  // Capped after rounding up, so the ceiling cannot push the result past the limit: 50.2 under a
  // limit of 50.5 gives 50.5, not 51.
  if (!std::isnan(max_width)) width = std::min(width, max_width);
  return {width, std::ceil(total)};
}

UiTextLayout ui_text_layout_string(const UiTextMeasure& m, std::string_view text, const CGRect& rect,
                                   int32_t alignment) {
  UiTextLayout out;
  float g = m.line_height();
  std::vector<std::string> lines = ui_text_wrap_lines(m, text, rect.size.width);
  if (lines.empty()) return out;
  float y = rect.origin.y, widest = 0;
  // The half point of slack keeps a line that overshoots slightly: two 12 point lines still fit a
  // height of 23.6.
  float bottom = rect.origin.y + rect.size.height + 0.5f;
  for (std::string& line : lines) {
    if (y > rect.origin.y && y + g > bottom) break;
    float w = m.width(line);
    out.lines.push_back({std::move(line), aligned_x(rect, w, alignment), y});
    widest = std::max(widest, w);
    y += g;
  }
  out.size = {std::ceil(widest), std::ceil(y - rect.origin.y)};
  return out;
}

UiTextLayout ui_text_layout_label(const UiTextMeasure& m, std::string_view text, const CGRect& rect,
                                  int32_t alignment, int32_t line_limit, bool centre_vertically) {
  UiTextLayout out;
  float g = m.line_height();
  // A one-line label is not wrapped, so its overflow ends in an ellipsis instead of breaking at a
  // space.
  std::vector<std::string> lines = ui_text_wrap_lines(m, text, line_limit == 1 ? kUiTextNoLimit : rect.size.width);
  uint64_t t;
  if (line_limit < 1) {
    // As an unsigned count: NaN and negative give 0, huge values saturate.
    float fit = std::floor(rect.size.height / g);
    t = !(fit > 0) ? 0 : fit >= 1.8446744e19f ? UINT64_MAX : uint64_t(fit);
    // A rectangle lower than one line still shows one.
    t = std::max<uint64_t>(t, 1);
  } else {
    t = uint64_t(line_limit);
  }
  bool dropped = lines.size() > t;
  if (dropped) lines.resize(size_t(t));
  // Only the last line kept is forced to carry the ellipsis, and only when lines were dropped; the
  // others get one just when too wide.
  for (size_t i = 0; i < lines.size(); i++)
    lines[i] = ui_text_truncate_line(m, lines[i], rect.size.width, dropped && i + 1 == lines.size());
  float y = rect.origin.y;
  // Two 12 point lines in a height of 44 start 10 below the top; a block taller than the rectangle
  // starts above it.
  if (centre_vertically) y = (rect.size.height - float(lines.size()) * g) * 0.5f + rect.origin.y;
  for (std::string& line : lines) {
    float w = m.width(line);
    out.lines.push_back({std::move(line), aligned_x(rect, w, alignment), y});
    y += g;
  }
  return out;
}

}  // namespace vh

// Line breaking, tail truncation and the two layout procedures over a fake face with fixed
// advances and over no face (the estimates).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/uikit/text_layout.h"

namespace vh {
namespace {

// 10 units per em, ascender 8, descender -3: at size 10 every letter is 10 wide, a space 5, an
// "i" 4, "…" 10, and a line 11 high.
class FakeFace final : public UiTextFace {
 public:
  uint16_t units_per_em() const override { return 10; }
  int32_t ascender() const override { return 8; }
  int32_t descender() const override { return -3; }
  int32_t char_advance(uint32_t cp) const override {
    calls++;
    if (cp == ' ') return 5;
    if (cp == 'i') return 4;
    return 10;
  }
  mutable uint64_t calls = 0;
};

using Lines = std::vector<std::string>;
const std::string kEllipsis = "\xE2\x80\xA6";

TEST(UiTextMeasure, WidthsAndLineHeightWithAndWithoutFace) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  EXPECT_EQ(m.width("ab i"), 29.0f);
  EXPECT_EQ(m.line_height(), 11.0f);
  // An invalid byte is one character; a two-byte character is one.
  EXPECT_EQ(m.width("\xFF" "\xC3\xA9"), 20.0f);
  UiTextMeasure none(nullptr, 10);
  EXPECT_EQ(none.width("ab i"), 20.0f);  // characters × size × 0.5
  EXPECT_EQ(none.width("\xC3\xA9\xFF"), 10.0f);
  EXPECT_EQ(none.line_height(), 12.0f);
  UiTextExtent e;
  EXPECT_FALSE(ui_text_extent(nullptr, "a", 10, e));
  ASSERT_TRUE(ui_text_extent(&face, "ab", 20, e));
  EXPECT_EQ(e.width, 40.0f);
  EXPECT_EQ(e.line_height, 22.0f);
}

TEST(UiTextMeasure, TabsReachTheNextStopAndControlsTakeNothing) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  struct Case {
    const char* text;
    float width;
  } cases[] = {
      {"\t", 28}, {"a\t", 28}, {"ab\tc", 38}, {"abc\t", 56},  // 30 is past the first stop
      {"\t\t", 56},  {"ab\t\tc", 66},
      {"a\x01\x1F\x7F\xC2\x85" "b", 20},  // C0, DEL and C1 controls: no box, no width
  };
  for (const Case& c : cases) EXPECT_EQ(m.width(c.text), c.width) << c.text;
  // In a wrapped line the stops count from the line's start.
  EXPECT_EQ(ui_text_wrap_lines(m, "abcdef gh\tx", 70), (Lines{"abcdef", "gh\tx"}));
  UiTextMeasure none(nullptr, 10);
  EXPECT_EQ(none.width("a\x01\tb"), 15.0f);  // without a face a tab is one character, a control none
  UiTextMeasure half(&face, 10, 14);
  EXPECT_EQ(half.width("ab\t"), 28.0f);
}

TEST(UiTextWrap, ParagraphsWordsAndSpaces) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  struct Case {
    const char* text;
    float max;
    Lines lines;
  } cases[] = {
      {"", 100, {""}},
      {"a\n", 100, {"a", ""}},
      // A carriage return breaks as a line feed does, and CR LF breaks once; LF CR is two breaks.
      {"a\r\nb", 100, {"a", "b"}},
      {"a\rb\r\n\r\nc", 100, {"a", "b", "", "c"}},
      {"a\n\rb\r", 100, {"a", "", "b", ""}},
      {"hello world", 200, {"hello world"}},
      {"hello world", 105, {"hello world"}},  // exactly the maximum still fits
      {"hello world", 104, {"hello", "world"}},
      // Two spaces stay inside a line; at a break the line keeps one and the break takes one.
      {"ab  cd", 100, {"ab  cd"}},
      {"ab  cd", 30, {"ab ", "cd"}},
      // A word wider than the maximum stands alone, unbroken.
      {"x toolongword y", 30, {"x", "toolongword", "y"}},
      {"  a", 100, {"a"}},  // spaces before the first word are empty words on an empty line
      // No wrapping at ≤ 0, at the largest float, or for NaN (nothing exceeds it).
      {"aa bb cc", 0, {"aa bb cc"}},
      {"aa bb cc", -5, {"aa bb cc"}},
      {"aa bb cc", kUiTextNoLimit, {"aa bb cc"}},
      {"aa bb\ncc dd", kUiTextNoLimit, {"aa bb", "cc dd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui_text_wrap_lines(m, c.text, c.max), c.lines) << c.text << " / " << c.max;
  // Without a face each character is half the size wide.
  UiTextMeasure none(nullptr, 10);
  EXPECT_EQ(ui_text_wrap_lines(none, "aa bb", 24), (Lines{"aa", "bb"}));
  EXPECT_EQ(ui_text_wrap_lines(none, "aa bb", 25), (Lines{"aa bb"}));
}

TEST(UiTextTruncate, TailEllipsis) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  struct Case {
    const char* line;
    float max;
    bool forced;
    std::string out;
  } cases[] = {
      {"abc", 30, false, "abc"},
      {"abc", 40, true, "abc" + kEllipsis},  // forced: the ellipsis even when the line fits
      {"abc", 30, true, "ab" + kEllipsis},
      {"abcdef", 35, false, "ab" + kEllipsis},
      {"abcdef", 9, false, kEllipsis},  // nothing fits: the ellipsis alone
      {"", 0, true, kEllipsis},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 25, false, "\xC3\xA9" + kEllipsis},  // whole characters only
      // A hundredth of a point over the limit still fits, a line and a candidate alike.
      {"a", 9.996f, false, "a"},
      {"a", 9.98f, false, "a"},  // a single character never gives way to the ellipsis
      {"a", 5, true, "a"},
      {"abc", 19.995f, false, "a" + kEllipsis},
      {"abc", 19.98f, false, kEllipsis},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui_text_truncate_line(m, c.line, c.max, c.forced), c.out) << c.line << " / " << c.max;
  UiTextMeasure none(nullptr, 10);
  EXPECT_EQ(ui_text_truncate_line(none, "abcdef", 20, false), "abc" + kEllipsis);
}

TEST(UiTextLayoutSize, ConstrainedSizes) {
  FakeFace face;
  UiTextMeasure m(&face, 10.3f);  // line height 11.33: ceilings of one and two lines differ from sums
  struct Case {
    const char* text;
    float max_w, max_h;
    float w, h;
  } cases[] = {
      {"", kUiTextNoLimit, kUiTextNoLimit, 0, 12},
      {"a\n", kUiTextNoLimit, kUiTextNoLimit, 11, 23},  // ceil(2 × 11.33), not 2 × 12
      {"toolongword", 50, kUiTextNoLimit, 50, 12},      // the constraint's width, not the word's
      {"ab cd", 30, 5, 21, 12},                         // below one line height: still one line
      {"ab cd ef", 30, 23, 21, 23},                     // the third line would pass the height
      {"ab", std::nanf(""), kUiTextNoLimit, 21, 12},    // a NaN width limits nothing
  };
  for (const Case& c : cases) {
    CGSize s = ui_text_layout_size(m, c.text, c.max_w, c.max_h);
    EXPECT_EQ(s.width, c.w) << c.text;
    EXPECT_EQ(s.height, c.h) << c.text;
  }
  UiTextMeasure none(nullptr, 10);
  CGSize s = ui_text_layout_size(none, "abc", kUiTextNoLimit, kUiTextNoLimit);
  EXPECT_EQ(s.width, 15.0f);
  EXPECT_EQ(s.height, 12.0f);
}

std::vector<std::string> texts(const UiTextLayout& l) {
  std::vector<std::string> out;
  for (const UiTextPlacedLine& p : l.lines) out.push_back(p.text);
  return out;
}

TEST(UiTextLayoutString, AlignmentsAndDroppedLines) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  CGRect rect{{5, 7}, {100, 30}};
  // Left, centre (half the remaining space), right (flush with the right edge); others left.
  struct Case {
    int32_t alignment;
    float x;
  } cases[] = {{0, 5}, {1, 45}, {2, 85}, {3, 5}, {-1, 5}};
  for (const Case& c : cases) {
    UiTextLayout l = ui_text_layout_string(m, "ab", rect, c.alignment);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].x, c.x) << c.alignment;
    EXPECT_EQ(l.lines[0].y, 7.0f);
  }
  // Lines of 11 in a rectangle 30 high: the third ends at 33 > 30.5 and is dropped whole.
  UiTextLayout l = ui_text_layout_string(m, "a\nbb\nc\nd", rect, 0);
  EXPECT_EQ(texts(l), (Lines{"a", "bb"}));
  EXPECT_EQ(l.lines[1].y, 18.0f);
  EXPECT_EQ(l.size.width, 20.0f);
  EXPECT_EQ(l.size.height, 22.0f);
  // The first line is drawn however small the rectangle; no ellipsis is added.
  l = ui_text_layout_string(m, "abcdefghijkl\nx", {{0, 0}, {50, 1}}, 0);
  EXPECT_EQ(texts(l), (Lines{"abcdefghijkl"}));
  // At a point (the largest rectangle) nothing wraps and every paragraph has its own line.
  std::string long_text(5000, 'w');
  long_text += " tail\nnext";
  l = ui_text_layout_string(m, long_text, {{3, 4}, {kUiTextNoLimit, kUiTextNoLimit}}, 0);
  EXPECT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.size.height, 22.0f);
  // Without a face the estimates place the lines.
  UiTextMeasure none(nullptr, 10);
  l = ui_text_layout_string(none, "ab\ncd", {{0, 0}, {100, 100}}, 2);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[1].x, 90.0f);
  EXPECT_EQ(l.lines[1].y, 12.0f);
  EXPECT_EQ(l.size.height, 24.0f);
}

TEST(UiTextLayoutLabel, LineLimitsEllipsisAndCentring) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  CGRect rect{{0, 0}, {40, 100}};
  struct Case {
    const char* text;
    int32_t limit;
    float height;
    Lines lines;
  } cases[] = {
      // Limit 1: no wrapping; the first characters that fit and "…".
      {"abcdefgh", 1, 100, {"abc" + kEllipsis}},
      {"ab c", 1, 100, {"ab c"}},
      {"ab\ncd", 1, 100, {"ab" + kEllipsis}},  // a dropped paragraph forces the ellipsis
      // Limit 2 and three wrapped lines: the second always ends in "…".
      {"ab cd ef", 2, 100, {"ab", "cd" + kEllipsis}},
      {"ab cd", 2, 100, {"ab", "cd"}},
      // Limit 0 in 2.5 line heights: two lines; at least one however low.
      {"ab cd ef", 0, 27.5f, {"ab", "cd" + kEllipsis}},
      {"ab cd ef", 0, 3, {"ab" + kEllipsis}},
      {"ab cd ef", -4, 1000, {"ab", "cd", "ef"}},
      // A single word wider than the rectangle is truncated on its own line.
      {"abcdefgh ab", 3, 100, {"abc" + kEllipsis, "ab"}},
  };
  for (const Case& c : cases) {
    CGRect r = rect;
    r.size.height = c.height;
    EXPECT_EQ(texts(ui_text_layout_label(m, c.text, r, 0, c.limit, false)), c.lines) << c.text << " / " << c.limit;
  }
  UiTextLayout l = ui_text_layout_label(m, "ab cd", {{0, 10}, {40, 40}}, 2, 0, true);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].y, 19.0f);  // (40 − 2 × 11) × 0.5 + 10
  EXPECT_EQ(l.lines[1].y, 30.0f);
  EXPECT_EQ(l.lines[0].x, 20.0f);
  // Without a face: 5 per character, lines 12 high.
  UiTextMeasure none(nullptr, 10);
  l = ui_text_layout_label(none, "abcdefghij", {{0, 0}, {25, 100}}, 0, 1, false);
  EXPECT_EQ(texts(l), (Lines{"abcd" + kEllipsis}));
}

TEST(UiTextLayoutLabel, HundredKilobyteLineInLinearTime) {
  FakeFace face;
  UiTextMeasure m(&face, 10);
  std::string text;
  while (text.size() < 100000) text += "word ";
  UiTextLayout l = ui_text_layout_label(m, text, {{0, 0}, {200, 20}}, 0, 1, false);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_EQ(l.lines[0].text, "word word word word w" + kEllipsis);
  // Each character's advance is looked up a small fixed number of times.
  EXPECT_LT(face.calls, 4 * text.size());
  face.calls = 0;
  l = ui_text_layout_label(m, text, {{0, 0}, {200, 1e9f}}, 0, 0, false);
  EXPECT_EQ(l.lines.size(), 5000u);
  EXPECT_LT(face.calls, 6 * text.size());
}

}  // namespace
}  // namespace vh

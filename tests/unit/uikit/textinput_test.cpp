#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/string_text.h"
#include "runtime/uikit/keyboard.h"
#include "runtime/uikit/textinput.h"

namespace vh {
namespace {

TEST(TextInput, Utf16LengthFromUtf8Bytes) {
  EXPECT_EQ(ns_utf16_length(""), 0u);
  EXPECT_EQ(ns_utf16_length("abc"), 3u);
  EXPECT_EQ(ns_utf16_length("\xC3\xA9"), 1u);            // é
  EXPECT_EQ(ns_utf16_length("\xE2\x82\xAC"), 1u);        // €
  EXPECT_EQ(ns_utf16_length("a\xF0\x9F\x98\x80" "b"), 4u);  // a, a surrogate pair, b
}

TEST(TextInput, SpliceInUtf16Units) {
  const std::string emoji = "a\xF0\x9F\x98\x80" "b";  // units: a D83D DE00 b
  struct Case {
    uint32_t a, b;
    const char* replacement;
    std::string expected;
  };
  const Case cases[] = {
      {1, 3, "", "ab"},                                  // the whole pair
      {1, 2, "", "a\xEF\xBF\xBD" "b"},                   // its high half: the low one left alone
      {2, 3, "x", "a\xEF\xBF\xBDx" "b"},                 // its low half replaced
      {4, 4, "c", emoji + "c"},                          // at the end
      {9, 20, "z", emoji + "z"},                         // beyond the end: clamped
      {0, 4, "\xF0\x9F\x98\x81", "\xF0\x9F\x98\x81"},  // all of it by another pair
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui_text_splice_utf16(emoji, c.a, c.b, c.replacement), c.expected) << c.a << "," << c.b;
  EXPECT_EQ(ui_text_utf16_prefix(emoji, 2), "a\xEF\xBF\xBD");
  EXPECT_EQ(ui_text_utf16_prefix(emoji, 3), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(ui_text_utf16_prefix(emoji, 99), emoji);
}

TEST(TextInput, CaretX) {
  // A 100-point rectangle: a 40-point text with 10 points before the caret, then a text too wide.
  EXPECT_FLOAT_EQ(ui_text_caret_x(40, 10, 100, 0), 11);
  EXPECT_FLOAT_EQ(ui_text_caret_x(40, 10, 100, 1), 30 + 11);
  EXPECT_FLOAT_EQ(ui_text_caret_x(40, 10, 100, 2), 60 + 11);
  EXPECT_FLOAT_EQ(ui_text_caret_x(40, 40, 100, 0), 41);
  EXPECT_FLOAT_EQ(ui_text_caret_x(0, 0, 100, 1), 51);  // an empty centred field: the middle + 1
  // Too wide: the end in view whatever the alignment; a caret far from the end stops at 0.
  EXPECT_FLOAT_EQ(ui_text_caret_x(300, 300, 100, 2), 99);
  EXPECT_FLOAT_EQ(ui_text_caret_x(300, 250, 100, 1), 98 - 50 + 1);
  EXPECT_FLOAT_EQ(ui_text_caret_x(300, 10, 100, 0), 1);
  EXPECT_FLOAT_EQ(ui_text_caret_x(100, 100, 100, 0), 99);  // exactly fitting: limited to tw - 2
}

// The cut by its definition: drop the first character while the rest is wider than the limit.
std::string front_cut_by_loop(const std::string& text, const std::vector<float>& widths, float limit) {
  size_t k = 0, at = 0;
  auto width_from = [&](size_t from) {
    float s = 0;
    for (size_t j = from; j < widths.size(); j++) s += widths[j];
    return s;
  };
  while (k < widths.size() && width_from(k) > limit) {
    k++;
    at++;
    while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) at++;
  }
  return text.substr(at);
}

TEST(TextInput, FrontCutMatchesTheLoop) {
  std::mt19937 rng(55);
  const char* pieces[] = {"a", "W", "\xC3\xA9", "\xE2\x80\xA2", "\xF0\x9F\x98\x80", " ", "i"};
  for (int round = 0; round < 400; round++) {
    std::string text;
    std::vector<float> widths;
    size_t n = rng() % 60;
    for (size_t i = 0; i < n; i++) {
      size_t p = rng() % 7;
      text += pieces[p];
      // Widths as a face gives them: font units times a scale, some of them zero.
      widths.push_back(p == 6 ? 0.0f : float(rng() % 2048) * (17.0f / 2048.0f));
    }
    float limit = float(rng() % 400) - 4;
    EXPECT_EQ(ui_text_front_cut(text, widths, limit), front_cut_by_loop(text, widths, limit)) << round;
  }
  EXPECT_EQ(ui_text_front_cut("abc", std::vector<float>{5, 5, 5}, -1), "");
  EXPECT_EQ(ui_text_front_cut("abc", std::vector<float>{5, 5, 5}, 10), "bc");
  EXPECT_EQ(ui_text_front_cut("abc", std::vector<float>{5, 5, 5}, 15), "abc");
}

TEST(Keyboard, LayoutIphonePortrait) {
  KeyboardState s;
  std::vector<KeyboardKey> keys = ui_keyboard_layout_for(320, 480, 216, s);
  ASSERT_EQ(keys.size(), 31u);
  auto rect_is = [](const KeyboardKey& k, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(k.rect.origin.x, x) << k.label;
    EXPECT_FLOAT_EQ(k.rect.origin.y, y) << k.label;
    EXPECT_FLOAT_EQ(k.rect.size.width, w) << k.label;
    EXPECT_FLOAT_EQ(k.rect.size.height, h) << k.label;
  };
  EXPECT_EQ(keys[0].label, "q");
  rect_is(keys[0], 0, 264, 32, 54);
  EXPECT_EQ(keys[10].label, "a");
  rect_is(keys[10], 16, 318, 32, 54);
  EXPECT_EQ(keys[19].kind, KeyboardKeyKind::Shift);
  EXPECT_EQ(keys[19].label, "\u21E7");
  rect_is(keys[19], 0, 372, 44.8f, 54);
  EXPECT_EQ(keys[20].label, "z");
  rect_is(keys[20], 48, 372, 32, 54);
  EXPECT_EQ(keys[27].kind, KeyboardKeyKind::Backspace);
  EXPECT_EQ(keys[27].label, "\u232B");
  rect_is(keys[27], 275.2f, 372, 44.8f, 54);
  EXPECT_EQ(keys[28].label, "123");
  rect_is(keys[28], 0, 426, 64, 54);
  EXPECT_EQ(keys[29].label, "space");
  rect_is(keys[29], 64, 426, 176, 54);
  EXPECT_EQ(keys[30].label, "return");
  rect_is(keys[30], 240, 426, 80, 54);

  s.shift = true;
  keys = ui_keyboard_layout_for(320, 480, 216, s);
  EXPECT_EQ(keys[0].label, "Q");
  s.symbols = true;  // symbols ignore shift
  keys = ui_keyboard_layout_for(320, 480, 216, s);
  ASSERT_EQ(keys.size(), 30u);
  EXPECT_EQ(keys[0].label, "1");
  EXPECT_EQ(keys[19].label, "\"");
  EXPECT_EQ(keys[20].label, "#");
  EXPECT_EQ(keys[21].label, ".");
  rect_is(keys[21], 48, 372, 44.8f, 54);
  EXPECT_EQ(keys[27].label, "ABC");
}

TEST(Keyboard, LayoutLandscape) {
  std::vector<KeyboardKey> keys = ui_keyboard_layout_for(480, 320, ui_keyboard_height(3), KeyboardState{});
  ASSERT_EQ(keys.size(), 31u);
  EXPECT_FLOAT_EQ(keys[0].rect.size.width, 48);
  EXPECT_FLOAT_EQ(keys[0].rect.size.height, 40.5f);
  EXPECT_FLOAT_EQ(keys[0].rect.origin.y, 158);
  EXPECT_FLOAT_EQ(keys[10].rect.origin.x, 24);
  EXPECT_FLOAT_EQ(keys[30].rect.origin.y, 158 + 3 * 40.5f);
}

TEST(Keyboard, ReturnKeyShowsTheReturnKeyType) {
  const char* labels[] = {"return", "Go",   "Google", "Join", "Next",          "Route",
                          "Search", "Send", "Yahoo",  "Done", "Emergency Call", "return"};
  for (int32_t type = 0; type < 12; ++type) {
    std::vector<KeyboardKey> keys = ui_keyboard_layout_for(320, 480, 216, KeyboardState{}, type);
    EXPECT_EQ(keys.back().kind, KeyboardKeyKind::Return);
    EXPECT_EQ(keys.back().label, labels[type]) << type;
  }
  EXPECT_EQ(ui_keyboard_return_label(-1), "return");
}

TEST(Keyboard, AutocapitalizationWantsShift) {
  struct Case {
    int32_t type;
    const char* before;
    bool shift;
  } cases[] = {
      {0, "", false},        {3, "", false},          {1, "", true},          {1, "Hello ", true},
      {1, "Hello", false},   {1, "Hello\n", true},    {2, "", true},          {2, "Hi.", false},
      {2, "Hi. ", true},     {2, "Hi!  ", true},      {2, "Hi? ", true},      {2, "Hi, ", false},
      {2, "Hi ", false},     {2, "   ", true},        {2, "Hi.\n", true},     {2, "Hi\n ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ui_keyboard_wants_shift(c.type, c.before), c.shift) << c.type << " '" << c.before << "'";
}

TEST(Keyboard, FramesPerOrientationAndDevice) {
  struct Case {
    float w, h;
    uint32_t orientation;
    CGRect shown, off;
  };
  const Case cases[] = {
      {320, 480, 1, {{0, 264}, {320, 216}}, {{0, 480}, {320, 216}}},
      {320, 480, 2, {{0, 0}, {320, 216}}, {{0, 216}, {320, 216}}},
      {320, 480, 3, {{0, 0}, {162, 480}}, {{-162, 0}, {162, 480}}},
      {320, 480, 4, {{158, 0}, {162, 480}}, {{320, 0}, {162, 480}}},
      {768, 1024, 1, {{0, 808}, {768, 216}}, {{0, 1024}, {768, 216}}},
      {768, 1024, 2, {{0, 0}, {768, 216}}, {{0, 216}, {768, 216}}},
      {768, 1024, 3, {{0, 0}, {162, 1024}}, {{-162, 0}, {162, 1024}}},
      {768, 1024, 4, {{606, 0}, {162, 1024}}, {{768, 0}, {162, 1024}}},
      {320, 480, 9, {{0, 264}, {320, 216}}, {{0, 480}, {320, 216}}},  // unknown: portrait
  };
  auto same = [](const CGRect& a, const CGRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
  };
  for (const Case& c : cases) {
    KeyboardFrames show = ui_keyboard_frames(c.w, c.h, c.orientation, true);
    KeyboardFrames hide = ui_keyboard_frames(c.w, c.h, c.orientation, false);
    EXPECT_TRUE(same(show.from, c.off) && same(show.to, c.shown)) << c.w << " " << c.orientation;
    EXPECT_TRUE(same(hide.from, c.shown) && same(hide.to, c.off)) << c.w << " " << c.orientation;
  }
}

TEST(TextInput, CaretPhase) {
  struct Case {
    double t;
    bool on;
  };
  const Case cases[] = {{0, true},     {0.49, true}, {0.5, false}, {0.99, false}, {1.0, true},
                        {1.7, false},  {1e30, false}, {NAN, true},  {-0.2, false}};
  for (const Case& c : cases) EXPECT_EQ(ui_text_caret_phase_on(c.t), c.on) << c.t;
}

}  // namespace
}  // namespace vh

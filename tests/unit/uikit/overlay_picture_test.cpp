// The modal overlay's picture without a window: alert and sheet layouts, colours and the button
// rectangles they record, the keyboard under the dimming, and the wrapping and blending of text
// with the host faces (and without them).
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/core/env.h"
#include "runtime/cg/font.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/text.h"
#include "uikit_fixture.h"

namespace vh {
namespace {

using Px = std::array<uint8_t, 4>;
constexpr Px kDim{0, 0, 0, 110};
constexpr Px kBox{242, 242, 242, 250};
constexpr Px kLine{200, 200, 200, 255};

class OverlayPicture : public test::UiKitFixture {
 protected:
  OverlayImage draw(uint32_t w = 640, uint32_t h = 960, bool ipad = false, uint32_t orientation = 1,
                    std::vector<KeyboardKey> keys = {}) {
    return ui_overlay_build_image(*env, state, ipad, orientation, w, h, keys);
  }
  void alert(std::string title, std::string message, std::vector<std::string> buttons) {
    DialogRecord d;
    d.title = std::move(title);
    d.message = std::move(message);
    d.button_titles = std::move(buttons);
    d.owner = 0x1000;
    state.dialog_queue.push_back(std::move(d));
  }
  void sheet(std::string title, std::vector<std::string> buttons, std::optional<uint32_t> cancel,
             std::optional<uint32_t> destructive) {
    DialogRecord d;
    d.title = std::move(title);
    d.button_titles = std::move(buttons);
    d.cancel_button_index = cancel;
    d.destructive_button_index = destructive;
    d.is_action_sheet = true;
    state.dialog_queue.push_back(std::move(d));
  }
  static Px at(const OverlayImage& img, uint32_t x, uint32_t y) {
    const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Columns of the rectangle (points, f pixels each) holding any pixel other than the background.
  static int ink_width(const OverlayImage& img, const OverlayRect& r, float f, Px background) {
    int lo = 1 << 30, hi = -1;
    for (uint32_t y = uint32_t(r.y * f) + 2; y < uint32_t((r.y + r.height) * f) - 2; ++y)
      for (uint32_t x = uint32_t(r.x * f) + 2; x < uint32_t((r.x + r.width) * f) - 2; ++x)
        if (at(img, x, y) != background) {
          lo = std::min(lo, int(x));
          hi = std::max(hi, int(x));
        }
    return hi < lo ? 0 : hi - lo + 1;
  }
  void drop_host_faces() {
    CgFontsState& fonts = env_state<CgFontsState>(*env);
    for (CgHostFontCell* cell : {&fonts.regular, &fonts.bold}) {
      cell->searched = true;
      cell->bytes = {};
      cell->parsed = true;
      cell->face = nullptr;
    }
  }
  ModalOverlayState state;
};

TEST_F(OverlayPicture, OneButtonAlertWithEmptyTitleIs102PointsHigh) {
  alert("", "", {"OK"});
  state.button_rects = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  OverlayImage img = draw();
  ASSERT_EQ(img.pixels.size(), 640u * 960 * 4);
  // c = 58, b = 102 points: the box spans rows 378 .. 581 and columns 50 .. 589.
  EXPECT_EQ(at(img, 51, 377), kDim);
  EXPECT_EQ(at(img, 51, 378), kBox);
  EXPECT_EQ(at(img, 51, 581), kBox);
  EXPECT_EQ(at(img, 51, 582), kDim);
  EXPECT_EQ(at(img, 49, 400), kDim);
  EXPECT_EQ(at(img, 50, 400), kBox);
  EXPECT_EQ(at(img, 589, 400), kBox);
  EXPECT_EQ(at(img, 590, 400), kDim);
  // The separator starts one pixel above the button area (yb = 494) and is one point high.
  EXPECT_EQ(at(img, 51, 492), kBox);
  EXPECT_EQ(at(img, 51, 493), kLine);
  EXPECT_EQ(at(img, 51, 494), kLine);
  EXPECT_EQ(at(img, 51, 495), kBox);
  ASSERT_EQ(state.button_rects.size(), 1u);
  EXPECT_FLOAT_EQ(state.button_rects[0].x, 25);
  EXPECT_FLOAT_EQ(state.button_rects[0].y, 247);
  EXPECT_FLOAT_EQ(state.button_rects[0].width, 270);
  EXPECT_FLOAT_EQ(state.button_rects[0].height, 44);
  EXPECT_GT(ink_width(img, state.button_rects[0], 2, kBox), 0);
}

TEST_F(OverlayPicture, ButtonRowsAndTheBoldFirstButton) {
  // Two buttons side by side in one row, with the dividing line; the first is bold.
  alert("T", "", {"Same", "Same"});
  OverlayImage two = draw();
  ASSERT_EQ(state.button_rects.size(), 2u);
  const OverlayRect a = state.button_rects[0], b = state.button_rects[1];
  EXPECT_FLOAT_EQ(a.x, 25);
  EXPECT_FLOAT_EQ(b.x, 160);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.width, 135);
  EXPECT_EQ(at(two, 320, uint32_t(a.y * 2) + 20), kLine);
  EXPECT_EQ(at(two, 321, uint32_t(a.y * 2) + 20), kLine);
  EXPECT_EQ(at(two, 322, uint32_t(a.y * 2) + 20), kBox);
  int bold = ink_width(two, a, 2, kBox), regular = ink_width(two, b, 2, kBox);
  EXPECT_GT(bold, regular);

  // Three are stacked, a line above each but the first, the first again bold.
  state.dialog_queue.clear();
  alert("T", "", {"Same", "Same", "Same"});
  OverlayImage three = draw();
  ASSERT_EQ(state.button_rects.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(state.button_rects[i].x, 25);
    EXPECT_FLOAT_EQ(state.button_rects[i].width, 270);
    EXPECT_FLOAT_EQ(state.button_rects[i].y, state.button_rects[0].y + 44 * float(i));
  }
  EXPECT_EQ(at(three, 60, uint32_t(state.button_rects[1].y * 2)), kLine);
  EXPECT_EQ(at(three, 60, uint32_t(state.button_rects[1].y * 2) + 1), kLine);
  EXPECT_EQ(ink_width(three, state.button_rects[0], 2, kBox), bold);
  EXPECT_EQ(ink_width(three, state.button_rects[1], 2, kBox), regular);

  // A single button is never bold.
  state.dialog_queue.clear();
  alert("T", "", {"Same"});
  OverlayImage one = draw();
  EXPECT_EQ(ink_width(one, state.button_rects[0], 2, kBox), regular);
}

TEST_F(OverlayPicture, AlertWithoutButtonsKeepsItsButtonAreaAndRecordsNoRectangle) {
  alert("", "", {});
  state.button_rects = {{1, 2, 3, 4}};
  OverlayImage img = draw();
  EXPECT_TRUE(state.button_rects.empty());
  EXPECT_EQ(at(img, 51, 378), kBox);
  EXPECT_EQ(at(img, 51, 581), kBox);
  EXPECT_EQ(at(img, 51, 582), kDim);
}

TEST_F(OverlayPicture, MessageLinesAndWrappedTitlesGrowTheBox) {
  // One title line and two message lines: c = 20 + 22 + 36 + 16 = 94, b = 138.
  alert("Title", "first\nsecond", {"OK"});
  OverlayImage img = draw();
  float top = (960 - 276) / 2.0f;
  EXPECT_EQ(at(img, 51, uint32_t(top)), kBox);
  EXPECT_EQ(at(img, 51, uint32_t(top) + 275), kBox);
  EXPECT_EQ(at(img, 51, uint32_t(top) + 276), kDim);
  EXPECT_FLOAT_EQ(state.button_rects[0].y, top / 2 + 94);

  // A word wider than the whole picture stays on its line, overflows the box and is clipped.
  state.dialog_queue.clear();
  alert(std::string(120, 'W'), "", {"OK"});
  OverlayImage wide = draw();
  bool inked_outside = false;
  for (uint32_t y = 0; y < 960 && !inked_outside; ++y) inked_outside = at(wide, 0, y) != kDim;
  EXPECT_TRUE(inked_outside);
  EXPECT_FLOAT_EQ(state.button_rects[0].y, 247);  // still one title line
}

TEST_F(OverlayPicture, SheetDrawsItsCancelButtonLastWithTheGap) {
  sheet("", {"Delete", "Cancel", "Other"}, 1, 0);
  OverlayImage img = draw();
  // p = 14 + 162 + 6 + 6 = 188 points: the panel starts at row 584.
  EXPECT_EQ(at(img, 5, 583), kDim);
  EXPECT_EQ(at(img, 5, 584), (Px{40, 45, 55, 235}));
  EXPECT_EQ(at(img, 5, 959), (Px{40, 45, 55, 235}));
  ASSERT_EQ(state.button_rects.size(), 3u);
  EXPECT_FLOAT_EQ(state.button_rects[0].y, 306);
  EXPECT_FLOAT_EQ(state.button_rects[2].y, 360);
  EXPECT_FLOAT_EQ(state.button_rects[1].y, 420);  // 14 points below the one above
  for (const OverlayRect& r : state.button_rects) {
    EXPECT_FLOAT_EQ(r.x, 20);
    EXPECT_FLOAT_EQ(r.width, 280);
    EXPECT_FLOAT_EQ(r.height, 46);
  }
  EXPECT_EQ(at(img, 41, 613), (Px{190, 30, 30, 255}));
  EXPECT_EQ(at(img, 41, 721), (Px{235, 235, 238, 255}));
  EXPECT_EQ(at(img, 41, 841), (Px{70, 70, 75, 255}));
  // The cancel label is white.
  bool white = false;
  for (uint32_t y = 840; y < 932; ++y)
    for (uint32_t x = 40; x < 600; ++x) white = white || at(img, x, y) == Px{255, 255, 255, 255};
  EXPECT_TRUE(white);
}

TEST_F(OverlayPicture, SheetPanelsWithoutButtonsAndWithIndicesNamingNoButton) {
  sheet("", {}, std::nullopt, std::nullopt);
  OverlayImage empty = draw();
  EXPECT_EQ(at(empty, 5, 919), kDim);  // a 20-point panel
  EXPECT_EQ(at(empty, 5, 920), (Px{40, 45, 55, 235}));
  EXPECT_TRUE(state.button_rects.empty());

  // A cancel index past the buttons: no gap, nothing drawn last; a destructive one colours nothing.
  state.dialog_queue.clear();
  sheet("", {"A", "B"}, 5, 7);
  OverlayImage bad = draw();
  EXPECT_EQ(at(bad, 5, 959 - 256), kDim);  // p = 14 + 108 + 6 = 128 points
  EXPECT_EQ(at(bad, 5, 960 - 256), (Px{40, 45, 55, 235}));
  ASSERT_EQ(state.button_rects.size(), 2u);
  EXPECT_FLOAT_EQ(state.button_rects[1].y - state.button_rects[0].y, 54);
  for (const OverlayRect& r : state.button_rects)
    EXPECT_EQ(at(bad, 41, uint32_t(r.y * 2) + 1), (Px{235, 235, 238, 255}));

  // A title adds its block above the buttons.
  state.dialog_queue.clear();
  sheet("Choose", {"A"}, std::nullopt, std::nullopt);
  draw();
  // p = 14 + 32 + 54 + 6 = 106: y = 480 - 106 + 14 + 18 + 14
  EXPECT_FLOAT_EQ(state.button_rects[0].y, 480 - 106 + 14 + 18 + 14);
}

TEST_F(OverlayPicture, KeyboardFacesAndTheDimmingOverThem) {
  std::vector<KeyboardKey> keys = {{"q", KeyboardKeyKind::Character, {{0, 264}, {32, 54}}},
                                   {"return", KeyboardKeyKind::Return, {{32, 264}, {64, 54}}},
                                   {"w", KeyboardKeyKind::Character, {{96, 264}, {32, 54}}}};
  state.keyboard.visible = true;
  state.keyboard.key_pressed = true;
  state.keyboard.pressed_key = 2;
  OverlayImage img = draw(640, 960, false, 1, keys);
  EXPECT_EQ(at(img, 0, 527), (Px{0, 0, 0, 0}));
  EXPECT_EQ(at(img, 0, 528), (Px{172, 179, 190, 255}));   // (480 - 216) × 2
  EXPECT_EQ(at(img, 7, 539), (Px{252, 252, 252, 255}));   // the face starts 3, 5 points in
  EXPECT_EQ(at(img, 5, 539), (Px{172, 179, 190, 255}));
  EXPECT_EQ(at(img, 71, 539), (Px{138, 147, 162, 255}));
  EXPECT_EQ(at(img, 199, 539), (Px{120, 130, 150, 255}));
  // Landscape keyboards are 162 points high over the 480-point width.
  OverlayImage wide = draw(960, 640, false, 3, {});
  EXPECT_EQ(at(wide, 959, 315), (Px{0, 0, 0, 0}));
  EXPECT_EQ(at(wide, 959, 316), (Px{172, 179, 190, 255}));
  // With an alert queued the dimming replaces the keyboard's pixels.
  alert("", "", {"OK"});
  OverlayImage dimmed = draw(640, 960, false, 1, keys);
  EXPECT_EQ(at(dimmed, 7, 539), kDim);
  EXPECT_EQ(at(dimmed, 0, 959), kDim);
}

TEST_F(OverlayPicture, IpadDrawsAtOnePixelPerPoint) {
  alert("", "", {"OK"});
  OverlayImage img = draw(768, 1024, true, 1);
  ASSERT_EQ(state.button_rects.size(), 1u);
  EXPECT_FLOAT_EQ(state.button_rects[0].x, 249);
  EXPECT_FLOAT_EQ(state.button_rects[0].y, 461 + 58);
  EXPECT_EQ(at(img, 249, 461), kBox);
  EXPECT_EQ(at(img, 249, 460), kDim);
  EXPECT_EQ(at(img, 250, 461 + 57), kLine);  // one pixel at yb - 1
  EXPECT_EQ(at(img, 250, 461 + 58), kBox);
}

TEST_F(OverlayPicture, WrapText) {
  const float huge = 1e9f;
  struct Case {
    const char* text;
    float max;
    std::vector<std::string> lines;
  } cases[] = {
      {"", huge, {""}},
      {"one line", huge, {"one line"}},
      {"a\nb", huge, {"a", "b"}},
      {"a\n", huge, {"a", ""}},
      {"\n\n", huge, {"", "", ""}},
      {"a\r\nb\rc\n\rd", huge, {"a", "b", "c", "", "d"}},  // CR LF ends one line, LF CR two
      {"a  b", huge, {"a  b"}},
      {"aaa bbb ccc", 1, {"aaa", "bbb", "ccc"}},
      {" lead", 1, {"lead"}},  // an empty first word leaves the line empty
  };
  for (const Case& c : cases) EXPECT_EQ(ui_overlay_wrap_text(*env, c.text, 34, true, c.max, 2), c.lines) << c.text;

  // Lines fill up to the width; only a lone word may pass it.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word ";
  text += std::string(80, 'W');
  std::vector<std::string> lines = ui_overlay_wrap_text(*env, text, 34, true, 476, 2);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines.back(), std::string(80, 'W'));
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(ui_text_width(*env, lines[i], 34, true)->width, 476) << lines[i];
    std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
    EXPECT_GT(ui_text_width(*env, lines[i] + " " + next, 34, true)->width, 476) << lines[i];
  }

  // Without a measure nothing is broken.
  drop_host_faces();
  EXPECT_EQ(ui_overlay_wrap_text(*env, "aaa bbb ccc", 34, false, 1, 2), std::vector<std::string>{"aaa bbb ccc"});
  EXPECT_EQ(ui_overlay_wrap_text(*env, "a\nb", 34, false, 1, 2), (std::vector<std::string>{"a", "b"}));
}

TEST_F(OverlayPicture, BlendTextIsTheIntegerBlendWithTheLargerAlpha) {
  std::optional<UiTextImage> glyphs = ui_text_rasterise(*env, "Hg", 40, false);
  ASSERT_TRUE(glyphs);
  struct Case {
    float cx, top;  // where the line is placed; the edges clip it
  } cases[] = {{100, 10}, {0, 10}, {100, -10}, {199, 190}};
  for (const Case& c : cases) {
    OverlayImage img{200, 200, std::vector<uint8_t>(200 * 200 * 4)};
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
      img.pixels[i] = 100, img.pixels[i + 1] = 150, img.pixels[i + 2] = 200, img.pixels[i + 3] = 60;
    }
    ui_overlay_blend_text(*env, img, "Hg", 40, false, c.cx, c.top, {255, 0, 10}, 2);
    int x0 = int(c.cx - float(glyphs->width) / 2), y0 = int(c.top);
    size_t changed = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        int gx = x - x0, gy = y - y0;
        uint32_t t = gx >= 0 && gy >= 0 && gx < int(glyphs->width) && gy < int(glyphs->height)
                         ? glyphs->coverage[size_t(gy) * glyphs->width + size_t(gx)]
                         : 0;
        Px want = t == 0 ? Px{100, 150, 200, 60}
                         : Px{uint8_t((255 * t + 100 * (255 - t)) / 255), uint8_t((150 * (255 - t)) / 255),
                              uint8_t((10 * t + 200 * (255 - t)) / 255), uint8_t(std::max<uint32_t>(60, t))};
        ASSERT_EQ(at(img, uint32_t(x), uint32_t(y)), want) << x << "," << y;
        changed += t != 0;
      }
    EXPECT_GT(changed, 0u);
  }
  // Without a face nothing is drawn, and the fills and rectangles come as usual.
  drop_host_faces();
  OverlayImage img{20, 20, std::vector<uint8_t>(20 * 20 * 4)};
  ui_overlay_blend_text(*env, img, "Hg", 40, false, 10, 0, {255, 255, 255}, 2);
  EXPECT_EQ(img.pixels, std::vector<uint8_t>(20 * 20 * 4));
  alert("Title", "", {"A", "B"});
  OverlayImage plain = draw();
  EXPECT_EQ(state.button_rects.size(), 2u);
  EXPECT_EQ(ink_width(plain, state.button_rects[0], 2, kBox), 0);
}

}  // namespace
}  // namespace vh

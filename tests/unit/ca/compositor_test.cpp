#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/ca/compositor.h"
#include "uikit/uikit_fixture.h"

namespace vh {
namespace {

TEST(CaPremultiply, EveryColourAndAlphaPair) {
  std::vector<uint8_t> px;
  px.reserve(65536 * 4);
  for (uint32_t c = 0; c < 256; ++c)
    for (uint32_t a = 0; a < 256; ++a) px.insert(px.end(), {uint8_t(c), uint8_t(255 - c), 0, uint8_t(a)});
  std::vector<uint8_t> out = ca_premultiply_pixels(px, true);
  ASSERT_EQ(out.size(), px.size());
  for (size_t i = 0; i < 65536; ++i) {
    uint32_t c = px[i * 4], c2 = px[i * 4 + 1], a = px[i * 4 + 3];
    // The exact rounding of c·a/255 to the nearest, halves never occur.
    uint32_t want = uint32_t(std::lround(double(c) * a / 255.0)), want2 = uint32_t(std::lround(double(c2) * a / 255.0));
    ASSERT_EQ(out[i * 4], want) << "c=" << c << " a=" << a;
    ASSERT_EQ(out[i * 4 + 1], want2);
    ASSERT_EQ(out[i * 4 + 3], a);
  }
}

TEST(CaPremultiply, WithoutAlphaIsOpaqueAndPartialGroupDropped) {
  std::vector<uint8_t> out = ca_premultiply_pixels(std::vector<uint8_t>{10, 20, 30, 0, 1, 2}, false);
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 20, 30, 255}));
}

TEST(CaContentRect, Modes) {
  const CGRect b{{10, 20}, {100, 50}};
  struct Case {
    uint32_t mode;
    float cw, ch;
    CGRect want;
  };
  const Case cases[] = {
      {0, 30, 40, b},
      {3, 30, 40, b},
      {13, 30, 40, b},
      {1, 100, 100, {{35, 20}, {50, 50}}},   // aspect fit: the smaller scale
      {2, 100, 100, {{10, -5}, {100, 100}}},  // aspect fill: the larger
      {1, 0, 100, b},
      {4, 30, 40, {{45, 25}, {30, 40}}},
      {5, 30, 40, {{45, 20}, {30, 40}}},
      {6, 30, 40, {{45, 30}, {30, 40}}},
      {7, 30, 40, {{10, 25}, {30, 40}}},
      {8, 30, 40, {{80, 25}, {30, 40}}},
      {9, 30, 40, {{10, 20}, {30, 40}}},
      {10, 30, 40, {{80, 20}, {30, 40}}},
      {11, 30, 40, {{10, 30}, {30, 40}}},
      {12, 30, 40, {{80, 30}, {30, 40}}},
  };
  for (const Case& c : cases) {
    CGRect r = ca_content_rect(c.mode, b, c.cw, c.ch);
    EXPECT_EQ(r.origin.x, c.want.origin.x) << c.mode;
    EXPECT_EQ(r.origin.y, c.want.origin.y) << c.mode;
    EXPECT_EQ(r.size.width, c.want.size.width) << c.mode;
    EXPECT_EQ(r.size.height, c.want.size.height) << c.mode;
  }
  // A NaN scale operand is skipped: a NaN height still fits by the width.
  CGRect nan_h = ca_content_rect(1, {{0, 0}, {100, NAN}}, 50, 50);
  EXPECT_EQ(nan_h.size.width, 100);
}

TEST(CaOrientation, CornersOfTheScreen) {
  struct Case {
    uint32_t orientation;
    CGPoint p, want;
  };
  const Case cases[] = {
      {1, {0, 0}, {0, 0}},       {1, {320, 480}, {1, 1}},   {2, {0, 0}, {1, 1}},
      {3, {0, 0}, {0, 1}},       {3, {320, 0}, {0, 0}},     {3, {0, 480}, {1, 1}},
      {4, {0, 0}, {1, 0}},       {4, {320, 480}, {0, 1}},   {7, {160, 120}, {0.5f, 0.25f}},
  };
  for (const Case& c : cases) {
    CGPoint n = ca_orient_normalised({320, 480, c.orientation}, c.p);
    EXPECT_FLOAT_EQ(n.x, c.want.x) << c.orientation;
    EXPECT_FLOAT_EQ(n.y, c.want.y) << c.orientation;
  }
  // In orientation 3 the corner (0, 0) is the window's bottom-left pixel corner and (320, 0)
  // the top-left one.
  CaScreen landscape{320, 480, 3};
  CGPoint bl = ca_framebuffer_point(landscape, {}, {0, 0}, 960, 640);
  CGPoint tl = ca_framebuffer_point(landscape, {}, {320, 0}, 960, 640);
  EXPECT_EQ(bl.x, 0);
  EXPECT_EQ(bl.y, 0);
  EXPECT_EQ(tl.x, 0);
  EXPECT_EQ(tl.y, 640);
}

// Each picture pixel lands where the screen mapping puts its centre: the picture fills the
// portrait screen (its bottom row first), the window shows the turned screen (top row first).
// Sizes that fill the register blocks, leave columns or rows over, or are a single pixel.
TEST(CaTurnPicture, EveryPixelWhereTheScreenMappingPutsIt) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{8, 12}, {5, 3}, {7, 9}, {4, 6}, {1, 1}, {2, 9}};
  for (uint32_t orientation : {2u, 3u, 4u})
    for (auto [w, h] : sizes) {
      std::vector<uint32_t> in(size_t(w) * h), out(in.size(), 0);
      for (size_t i = 0; i < in.size(); ++i) in[i] = uint32_t(i + 1);
      ca_turn_picture(in, w, h, orientation, out);
      const bool turned = orientation != 2;
      const uint32_t ww = turned ? h : w, wh = turned ? w : h;
      const CaScreen screen{float(w), float(h), orientation};
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          CGPoint n = ca_orient_normalised(screen, {float(x) + 0.5f, float(h - y) - 0.5f});
          size_t at = size_t(n.y * float(wh)) * ww + size_t(n.x * float(ww));
          ASSERT_EQ(out[at], in[size_t(y) * w + x]) << orientation << " " << w << "x" << h << " (" << x << ", " << y << ")";
        }
    }
  // Another orientation, or a span too short for the picture, leaves the output alone.
  std::vector<uint32_t> in(6, 1), out(6, 0), short_out(5, 0);
  ca_turn_picture(in, 2, 3, 1, out);
  ca_turn_picture(in, 2, 3, 3, short_out);
  EXPECT_EQ(out, std::vector<uint32_t>(6, 0));
  EXPECT_EQ(short_out, std::vector<uint32_t>(5, 0));
}

TEST(CaScissor, RoundingOutwardAndSaturation) {
  CaScreen portrait{320, 480, 1};
  // Half-pixel edges round outward: x 10.25·2 = 20.5 -> 20, the far edge 40.5 -> 41.
  EXPECT_EQ(ca_layer_scissor_rect(portrait, {}, {{10.25f, 0}, {10, 240}}, 640, 960), (CaPixelBox{20, 480, 41, 960}));
  // Huge and NaN geometry: NaN coordinates are skipped, huge ones saturate.
  CaPixelBox wide = ca_layer_scissor_rect(portrait, {}, {{-1e30f, 0}, {3e30f, 480}}, 640, 960);
  EXPECT_EQ(wide.x0, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(wide.x1, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(wide.y0, 0);
  EXPECT_EQ(wide.y1, 960);
  CaPixelBox nan = ca_layer_scissor_rect(portrait, {}, {{0, 0}, {NAN, 10}}, 640, 960);
  EXPECT_EQ(nan.x0, 0);
  EXPECT_EQ(nan.x1, 0);
  EXPECT_EQ(ca_saturate_i32(NAN), 0);
  EXPECT_EQ(ca_saturate_i32(3e9f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ca_saturate_i32(-3e9f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ca_saturate_i32(-2.7f), -2);
}

TEST(CaZOrder, TotalOrderPutsNegativeZeroFirst) {
  EXPECT_TRUE(ca_z_less(-0.0f, 0.0f));
  EXPECT_FALSE(ca_z_less(0.0f, -0.0f));
  EXPECT_TRUE(ca_z_less(-1.0f, -0.5f));
  EXPECT_TRUE(ca_z_less(1.0f, 2.0f));
  EXPECT_TRUE(ca_z_less(std::numeric_limits<float>::infinity(), NAN));
  EXPECT_TRUE(ca_z_less(-NAN, -std::numeric_limits<float>::infinity()));
}

TEST(CaDrawablePixels, BoundsAndNonFinite) {
  EXPECT_EQ(ca_drawable_pixels(100.2f, 2), 201u);
  EXPECT_EQ(ca_drawable_pixels(2048, 2), 4096u);
  EXPECT_EQ(ca_drawable_pixels(3000, 2), 0u);  // 6000 pixels: not drawn
  EXPECT_EQ(ca_drawable_pixels(0, 2), 0u);
  EXPECT_EQ(ca_drawable_pixels(NAN, 2), 0u);
  EXPECT_EQ(ca_drawable_pixels(std::numeric_limits<float>::infinity(), 1), 0u);
}

class PresentPacing : public test::UiKitFixture {};

TEST_F(PresentPacing, OnePictureASlotAndASlowerAppKeepsItsPace) {
  // Slots are 1/60 s: slot 6 begins at 0.1 s.
  EXPECT_EQ(ca_display_slot(0.0), 0u);
  EXPECT_EQ(ca_display_slot(0.1 - 1e-9), 5u);
  EXPECT_EQ(ca_display_slot(0.1 + 1e-9), 6u);
  EXPECT_EQ(ca_display_slot(-1.0), 0u);
  CompositorState& c = compositor_state(*env);
  const GuestAddr layer = 0x10000040, other = 0x10000080;
  ca_bind_renderbuffer_layer(*env, 7, layer);
  ca_bind_renderbuffer_layer(*env, 8, other);
  // Before the first present, and for a present in a later slot than the last, nothing waits.
  EXPECT_EQ(ca_present_due(*env, 7, 0.05), std::nullopt);
  c.present_slots[layer] = 5;
  EXPECT_EQ(ca_present_due(*env, 7, 6.5 / 60), std::nullopt);
  EXPECT_EQ(ca_present_due(*env, 7, 20.5 / 60), std::nullopt);
  // A second present in the same slot waits for the next one to begin; so does one that began
  // in an earlier slot while another thread's present of the layer showed meanwhile.
  EXPECT_DOUBLE_EQ(ca_present_due(*env, 7, 5.5 / 60).value(), 0.1);
  EXPECT_DOUBLE_EQ(ca_present_due(*env, 7, 4.5 / 60).value(), 0.1);
  // Another layer, and a renderbuffer bound to none, have slots of their own.
  EXPECT_EQ(ca_present_due(*env, 8, 5.5 / 60), std::nullopt);
  EXPECT_EQ(ca_present_due(*env, 9, 5.5 / 60), std::nullopt);
  c.present_slots[other] = 5;
  EXPECT_DOUBLE_EQ(ca_present_due(*env, 8, 5.5 / 60).value(), 0.1);
  // A layer that goes takes its slot with it.
  ca_invalidate(*env, layer);
  EXPECT_EQ(ca_present_due(*env, 7, 5.5 / 60), std::nullopt);
}

}  // namespace
}  // namespace vh

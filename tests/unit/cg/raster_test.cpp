// The scan converter and coverage masks, and painting under hostile coordinates and sizes.
#include <cmath>
#include <limits>
#include <vector>

#include "cg/cg_env.h"
#include "cpu/panic_text.h"
#include "runtime/cg/color.h"
#include "runtime/cg/gradient.h"
#include "runtime/objc/runtime.h"
#include "runtime/cg/blend.h"
#include "runtime/cg/raster.h"

namespace vh::test {
namespace {

bool has_text(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

CgSubpath square(float x0, float y0, float x1, float y1, bool clockwise = false) {
  if (clockwise) return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(CgRaster, HorizontalEdgeAddsNothing) {
  CgAccumulationRaster r(4, 4);
  cg_raster_draw_line(r, {0, 1}, {3, 1 + 1e-8f});
  for (float c : r.cells) EXPECT_EQ(c, 0.0f);
}

TEST(CgRaster, UnitSquareAndHalfPixelSquare) {
  std::optional<CgCoverageMask> m = cg_mask_of(4, 4, {square(1, 1, 3, 3)});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->width, 3u);
  EXPECT_EQ(m->x_origin, 1);
  EXPECT_EQ(m->coverage, (std::vector<uint8_t>{255, 255, 0, 255, 255, 0, 0, 0, 0}));
  m = cg_mask_of(4, 4, {square(0.5f, 0.5f, 2.5f, 2.5f)});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->coverage, (std::vector<uint8_t>{64, 128, 64, 0, 128, 255, 128, 0, 64, 128, 64, 0, 0, 0, 0, 0}));
}

TEST(CgRaster, OverlapsUnderBothRules) {
  CgSubpaths same = {square(0, 0, 4, 4), square(1, 1, 3, 3)};
  CgSubpaths opposite = {square(0, 0, 4, 4), square(1, 1, 3, 3, true)};
  // Byte of the centre pixel (1, 1) and of the ring pixel (0, 0).
  struct Case {
    const CgSubpaths* shapes;
    CgFillRule rule;
    uint8_t inner, ring;
  } cases[] = {
      {&same, CgFillRule::NonZero, 255, 255},
      {&opposite, CgFillRule::NonZero, 0, 255},
      {&same, CgFillRule::EvenOdd, 0, 255},
      {&opposite, CgFillRule::EvenOdd, 0, 255},
  };
  for (const Case& c : cases) {
    std::optional<CgCoverageMask> m = cg_mask_of(5, 5, *c.shapes, c.rule);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->coverage[1 * m->width + 1], c.inner);
    EXPECT_EQ(m->coverage[0], c.ring);
  }
}

TEST(CgRaster, OffEdgeRectanglesFoldIntoTheirRows) {
  std::optional<CgCoverageMask> m = cg_mask_of(10, 8, {square(2, 2, 15, 5)});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->width, 8u);
  EXPECT_EQ(m->height, 4u);
  for (uint32_t r = 0; r < 4; r++)
    for (uint32_t c = 0; c < 8; c++) EXPECT_EQ(m->coverage[r * 8 + c], r < 3 ? 255 : 0) << r << "," << c;
  m = cg_mask_of(10, 8, {square(-3, 2, 4, 5)});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->width, 5u);
  EXPECT_EQ(m->x_origin, 0);
  for (uint32_t r = 0; r < 4; r++)
    for (uint32_t c = 0; c < 5; c++) EXPECT_EQ(m->coverage[r * 5 + c], r < 3 && c < 4 ? 255 : 0) << r << "," << c;
  EXPECT_FALSE(cg_mask_of(10, 8, {square(-5, -5, -1, -1)}));
}

TEST(CgRaster, GlyphCurvesAreEightAndTwelveEdges) {
  // An arch closed along its baseline (raster rows grow downwards here) covers the middle of
  // the row above the baseline and not the raster's top-left corner.
  CgAccumulationRaster r(64, 64);
  UiGlyphRasterSink sink(r, 1.0f, 0.0f, 64.0f);
  sink.move_to(0, 0);
  sink.quad_to(32, 64, 64, 0);
  sink.close();
  std::vector<uint8_t> cov = cg_raster_coverage(r);
  EXPECT_EQ(cov[63 * 64 + 32], 255);  // inside, just above the baseline
  EXPECT_EQ(cov[0], 0);
}

// Hostile coordinates finish at once and write nothing outside the raster.
TEST(CgRaster, HostileCoordinatesFinish) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 1e9f, -1e9f};
  for (float v : values)
    for (float u : values) {
      CgAccumulationRaster r(8, 8);
      cg_raster_draw_line(r, {v, -u}, {u, v});
      cg_raster_draw_line(r, {0, 0}, {v, 7.5f});
      cg_raster_draw_line(r, {v, 0.5f}, {u, 7.5f});
      EXPECT_EQ(r.cells.size(), 68u);  // the sanitizer build catches any write past them
      std::vector<uint8_t> cov = cg_raster_coverage(r, CgFillRule::EvenOdd);
      EXPECT_EQ(cov.size(), 64u);
      (void)cg_mask_of(8, 8, {{{v, u}, {-u, v}, {3, 3}}});
    }
  // A square far wider than the raster covers each of its rows fully.
  std::optional<CgCoverageMask> m = cg_mask_of(4, 4, {square(-1e9f, 1, 1e9f, 3)});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->coverage[0], 255);
  EXPECT_EQ(m->coverage[m->width * 1 + 3], 255);
}

TEST(CgRaster, ShadowExtentIsBounded) {
  EXPECT_EQ(cg_shadow_extent(0, 10, 10), 0u);
  EXPECT_EQ(cg_shadow_extent(1, 10, 10), 1u);
  EXPECT_EQ(cg_shadow_extent(1e9f, 10, 10), 128u);
  EXPECT_EQ(cg_shadow_extent(std::numeric_limits<float>::infinity(), 10, 10), 128u);
  EXPECT_EQ(cg_shadow_extent(std::nanf(""), 10, 10), 0u);
  EXPECT_EQ(cg_shadow_extent(1e9f, 4096, 4096), 128u);
  // A long thin mask: its padding would multiply its length.
  EXPECT_EQ(cg_shadow_extent(1e9f, 1u << 24, 1), 0u);
  uint32_t e = cg_shadow_extent(1e9f, 1u << 20, 16);
  EXPECT_LE(((1ull << 20) + 4 * e) * (16ull + 4 * e), 1ull << 25);
  EXPECT_GT(((1ull << 20) + 4 * (e + 1)) * (16ull + 4 * (e + 1)), 1ull << 25);
}

TEST_F(CgTest, HostileStrokesAndShadowsFinish) {
  GuestAddr ctx = context(16, 16, rgb_space(), 1);
  CgContextState& st = state(ctx);
  const float inf = std::numeric_limits<float>::infinity();
  for (float width : {1e9f, inf, std::nanf(""), 1e30f}) {
    st.gstate().line_width = width;
    call("_CGContextStrokeRect", {ctx, w(2), w(2), w(4), w(4)});
  }
  for (float blur : {1e9f, inf}) {
    st.gstate().shadow = CgShadow{1e30f, -inf, blur, {0, 0, 0, 1}};
    call("_CGContextFillRect", {ctx, w(-1e30f), w(2), w(inf), w(4)});
  }
  call("_CGContextClearRect", {ctx, w(-inf), w(-inf), w(inf), w(inf)});
}

}  // namespace
}  // namespace vh::test

namespace vh::test {
namespace {

TEST_F(CgTest, GradientStopsSortStablyInTheTotalOrder) {
  GuestAddr comps = floats({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1});
  GuestAddr locs = floats({0.5f, 0.0f, -0.0f, 0.5f});
  GuestAddr g = call("_CGGradientCreateWithColorComponents", {rgb_space(), comps, locs, 4});
  const CgGradientState* st = objc_host_object_get_cggradient(objc_runtime(*env), g);
  ASSERT_TRUE(st);
  ASSERT_EQ(st->stops.size(), 4u);
  EXPECT_TRUE(std::signbit(st->stops[0].location));  // -0 before +0
  EXPECT_EQ(st->stops[0].b, 1.0f);
  EXPECT_EQ(st->stops[1].g, 1.0f);
  EXPECT_EQ(st->stops[2].r, 1.0f);  // equal locations keep their order
  EXPECT_EQ(st->stops[3].g, 1.0f);
  // Below and at a hard edge: the earlier colour up to it, the later from the edge on.
  EXPECT_EQ(cg_gradient_color(st->stops, 0.25f), (CgColorValue{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(cg_gradient_color(st->stops, 0.5f), (CgColorValue{1, 0, 0, 1}));
  EXPECT_EQ(cg_gradient_color(st->stops, 2.0f), (CgColorValue{1, 1, 1, 1}));
  GuestAddr cmyk = cg_color_space_new(*env, 4);
  EXPECT_TRUE(has_text(panic_text([&] { call("_CGGradientCreateWithColorComponents", {cmyk, comps, 0, 1}); }),
                       "CGGradientCreateWithColorComponents with a 4-component color space is not implemented yet"));
  EXPECT_EQ(panic_text([&] { call("_CGGradientCreateWithColorComponents", {cmyk, comps, 0, 0}); }), "");
  // A stop count that passes guest memory is a memory fault, not a host buffer.
  EXPECT_NE(panic_text([&] { call("_CGGradientCreateWithColorComponents", {0, comps, 0, 0x40000000}); }), "");
}

}  // namespace
}  // namespace vh::test

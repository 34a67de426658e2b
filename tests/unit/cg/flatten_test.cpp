// Curve flattening point for point, the context path in device space and the glyph outline
// builder.
#include <cmath>
#include <limits>
#include <vector>

#include "cg/cg_env.h"
#include "cpu/panic_text.h"
#include "runtime/cg/cgpath.h"
#include "runtime/cg/path.h"

namespace vh::test {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares bit patterns, so 0 and -0 differ and a rounding difference in the last bit fails.
// Expected values must be worked out in the same order of float operations as the code under test.
bool same(CGPoint a, CGPoint b) { return w(a.x) == w(b.x) && w(a.y) == w(b.y); }

TEST(CgArc, SegmentCountsAndThePointFormula) {
  struct Case {
    const char* what;
    float start, end;
    bool clockwise;
    size_t points;
  };
  // A full turn has 48 segments, part segments round up, and there is one more point than
  // segments. The clockwise quarter sweeps 1.571 - 6.283 = -4.712, three quarters of a turn,
  // giving 36 segments and 37 points. The sweep of -5.566 needs 42.5 segments, so 43, and 44
  // points.
  const Case cases[] = {
      {"full turn", 0, kTwoPi, false, 49},
      {"zero sweep", 1, 1, false, 3},
      {"clockwise quarter sweeps three quarters", 0, 1.5707964f, true, 37},
      {"tiny sweep still two segments", 0, 0.01f, false, 3},
      {"more than a turn is clamped", 0, 20, false, 49},
      {"clockwise reduction keeps its exact result", 0, 7, true, 44},  // 7 - 2π - 2π = -5.566
      {"NaN sweep is a full turn", 0, NAN, true, 49},
      {"infinite clockwise sweep is a full turn", 0, kInf, true, 49},
      {"infinite counter-clockwise sweep is a full turn", 0, -kInf, false, 49},
      {"a sweep 2π no longer changes", 0, 1e9f, true, 49},
  };
  for (const Case& c : cases) {
    std::vector<CGPoint> pts = cg_arc_points(3, 4, 10, c.start, c.end, c.clockwise);
    EXPECT_EQ(pts.size(), c.points) << c.what;
  }
  // P(i) = centre + r·(cos θi, sin θi) with θi = (i × sweep) / n + start, in floats.
  std::vector<CGPoint> pts = cg_arc_points(3, 4, 10, 0, 1.5707964f, true);
  float sweep = 1.5707964f - kTwoPi;
  for (uint32_t i = 0; i < pts.size(); i++) {
    // The order matters: multiplying before dividing and adding the start last gives the exact
    // bits that same compares. The 36 is the segment count of this sweep.
    float theta = (float(i) * sweep) / 36.0f + 0.0f;
    EXPECT_TRUE(same(pts[i], {3 + 10 * std::cos(theta), 4 + 10 * std::sin(theta)})) << i;
  }
  std::vector<CGPoint> zero = cg_arc_points(3, 4, 10, 1, 1, false);
  // A zero sweep still yields its minimum of two segments, with all three points in one place.
  EXPECT_TRUE(same(zero[0], zero[1]) && same(zero[1], zero[2]));
  // The mended sweeps end where a clockwise full turn ends.
  EXPECT_TRUE(same(cg_arc_points(0, 0, 1, 0, kInf, true).back(), cg_arc_points(0, 0, 1, 0, NAN, true).back()));
}

TEST(CgArcTo, DegenerateCornersGiveTheCornerAlone) {
  const CGPoint corner{10, 0};
  struct Case {
    const char* what;
    CGPoint p0, p2;
    float radius;
  };
  // In each case no circle can touch both legs, or the radius asks for none, so the result is the
  // corner itself, not an empty list.
  const Case cases[] = {
      {"radius 0", {0, 0}, {10, 10}, 0},
      {"negative radius", {0, 0}, {10, 10}, -1},
      {"start on the corner", {10, 0}, {10, 10}, 5},
      {"end on the corner", {0, 0}, {10, 0}, 5},
      {"collinear, going on", {0, 0}, {20, 0}, 5},
      {"collinear, turning back", {0, 0}, {5, 0}, 5},
  };
  for (const Case& c : cases) {
    std::vector<CGPoint> pts = cg_arc_to_points(c.p0, corner, c.p2, c.radius);
    ASSERT_EQ(pts.size(), 1u) << c.what;
    EXPECT_TRUE(same(pts[0], corner)) << c.what;
  }
  EXPECT_EQ(cg_arc_to_points({0, 0}, corner, {10, 10}, NAN).size(), 13u);  // NaN is not ≤ 0
}

TEST(CgArcTo, ARightAngleCornerRunsBetweenItsTangentPoints) {
  // The two end points turn the corner opposite ways, so the arc centre has to change sides with
  // p2.
  for (CGPoint p2 : {CGPoint{10, 10}, CGPoint{10, -10}}) {
    std::vector<CGPoint> pts = cg_arc_to_points({0, 0}, {10, 0}, p2, 5);
    ASSERT_EQ(pts.size(), 13u);
    // At a right angle the tangent points lie one radius from the corner, so the arc runs from (5,
    // 0) to (10, ±5). A quarter turn is 48 / 4 = 12 segments, hence 13 points.
    EXPECT_TRUE(same(pts[0], {5, 0}));
    EXPECT_NEAR(pts[12].x, 10, 1e-5);
    EXPECT_NEAR(pts[12].y, p2.y / 2, 1e-5);
    // Every point lies on the circle around (5, ±5).
    for (const CGPoint& p : pts) EXPECT_NEAR(std::hypot(p.x - 5, p.y - p2.y / 2), 5, 1e-5);
  }
}

TEST(CgCurves, QuadraticAndCubicStepsEndOnTheEndPoint) {
  // The start point is not part of the result, so 16 points are 16 steps. With start and control
  // both at the origin, the first is 16 × (1/16)² = 0.0625.
  std::vector<CGPoint> q = cg_quad_points({0, 0}, {0, 0}, {16, 16});
  ASSERT_EQ(q.size(), 16u);
  EXPECT_TRUE(same(q[0], {0.0625f, 0.0625f}));  // t = 1/16 of a curve starting at its control point
  EXPECT_TRUE(same(q.back(), {16, 16}));
  std::vector<CGPoint> c = cg_cubic_points({0, 0}, {0, 10}, {10, 10}, {10, 0});
  ASSERT_EQ(c.size(), 20u);
  // Index 9 is step 10 of 20. At t = 1/2 the weights are 1/8, 3/8, 3/8 and 1/8, so x = 3.75 + 1.25
  // = 5 and y = 3.75 + 3.75 = 7.5.
  EXPECT_TRUE(same(c[9], {5, 7.5f}));  // t = 1/2
  EXPECT_TRUE(same(c.back(), {10, 0}));
}

TEST(CgEllipse, SixtyFivePointsFromMaxXMidY) {
  // Both rectangles cover the same area, the second with negative sizes, so the points must be the
  // same for either.
  for (CGRect r : {CGRect{{0, 0}, {20, 10}}, CGRect{{20, 10}, {-20, -10}}}) {
    std::vector<CGPoint> pts = cg_ellipse_points(r);
    ASSERT_EQ(pts.size(), 65u);
    EXPECT_TRUE(same(pts.front(), {20, 5}));
    EXPECT_TRUE(same(pts.back(), pts.front()));
    EXPECT_TRUE(same(pts[16], {10 + 10 * std::cos(16 * kTwoPi / 64), 5 + 5 * std::sin(16 * kTwoPi / 64)}));
    EXPECT_GT(pts[1].y, pts[0].y);  // increasing angle
  }
}

// Gives each test a fresh 10 × 10 context. The base SetUp has to run first because creating the
// context needs the environment. The accessors ask for the state on each call, so they show the
// path as the last command left it.
class CgContextPath : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ctx = context(10, 10, rgb_space(), 1);
  }
  const CgSubpaths& path() { return state(ctx).path; }
  CGPoint current() { return state(ctx).current_point; }
  GuestAddr ctx = 0;
};

TEST_F(CgContextPath, PointsAreStoredInDeviceSpaceWhileTheCurrentPointStaysInUserSpace) {
  call("_CGContextScaleCTM", {ctx, w(2), w(2)});
  call("_CGContextMoveToPoint", {ctx, w(1), w(1)});
  EXPECT_TRUE(same(path().at(0).at(0), {2, 2}));
  EXPECT_TRUE(same(current(), {1, 1}));
  // A later CTM change does not move stored points.
  call("_CGContextTranslateCTM", {ctx, w(5), w(0)});
  call("_CGContextAddLineToPoint", {ctx, w(1), w(2)});
  EXPECT_TRUE(same(path()[0][0], {2, 2}));
  // The translation applies before the earlier scale: (1 + 5) × 2 = 12 and 2 × 2 = 4.
  EXPECT_TRUE(same(path()[0][1], {12, 4}));
}

TEST_F(CgContextPath, LinesStartASubpathAndClosingMapsTheFirstPointBack) {
  // With no current point the line acts as a move, so the subpath holds this one point.
  call("_CGContextAddLineToPoint", {ctx, w(3), w(4)});
  ASSERT_EQ(path().size(), 1u);
  call("_CGContextClosePath", {ctx});
  EXPECT_EQ(path()[0].size(), 1u);  // one point: nothing appended
  call("_CGContextBeginPath", {ctx});
  EXPECT_TRUE(path().empty());
  EXPECT_FALSE(state(ctx).has_current_point);

  call("_CGContextRotateCTM", {ctx, w(0.5f)});
  call("_CGContextTranslateCTM", {ctx, w(3), w(-1)});
  call("_CGContextMoveToPoint", {ctx, w(1), w(2)});
  call("_CGContextAddLineToPoint", {ctx, w(5), w(2)});
  call("_CGContextClosePath", {ctx});
  ASSERT_EQ(path()[0].size(), 3u);
  // Closing copies the stored device point, so the bits match. The current point is mapped back
  // through the inverse CTM and is only near (1, 2).
  EXPECT_TRUE(same(path()[0][2], path()[0][0]));
  EXPECT_NEAR(current().x, 1, 1e-5);
  EXPECT_NEAR(current().y, 2, 1e-5);
  call("_CGContextAddLineToPoint", {ctx, w(0), w(0)});
  EXPECT_EQ(path().size(), 1u);  // a following line extends the closed subpath

  // Under a singular CTM the device point itself becomes the current point.
  call("_CGContextScaleCTM", {ctx, w(0), w(0)});
  call("_CGContextMoveToPoint", {ctx, w(7), w(7)});
  call("_CGContextClosePath", {ctx});
  CGPoint device = path().back()[0];
  EXPECT_TRUE(same(current(), device));
}

TEST_F(CgContextPath, RectsEllipsesArcsAndCorners) {
  // The negative width is normalised, so the outline starts at x = 10 - 10 = 0 and not at 10.
  call("_CGContextAddRect", {ctx, w(10), w(0), w(-10), w(5)});
  ASSERT_EQ(path().back().size(), 5u);
  EXPECT_TRUE(same(path().back()[0], {0, 0}));
  EXPECT_TRUE(same(path().back()[4], {0, 0}));
  EXPECT_TRUE(same(current(), {0, 0}));

  call("_CGContextAddEllipseInRect", {ctx, w(0), w(0), w(20), w(10)});
  EXPECT_EQ(path().back().size(), 65u);
  EXPECT_TRUE(same(current(), {20, 5}));

  // With a current point the arc's start joins the last subpath by a line.
  size_t before = path().back().size();
  call("_CGContextAddArc", {ctx, w(0), w(0), w(1), w(0), w(kTwoPi), 0});
  EXPECT_EQ(path().back().size(), before + 49);
  call("_CGContextBeginPath", {ctx});
  call("_CGContextAddArc", {ctx, w(0), w(0), w(1), w(0), w(1.5707964f), 1});
  ASSERT_EQ(path().size(), 1u);
  EXPECT_EQ(path()[0].size(), 37u);

  // Without a current point the corner starts from (x1, y1): a single line there.
  call("_CGContextBeginPath", {ctx});
  call("_CGContextAddArcToPoint", {ctx, w(4), w(4), w(8), w(0), w(2)});
  ASSERT_EQ(path().size(), 1u);
  EXPECT_EQ(path()[0].size(), 1u);
  // The current point is now (4, 4), which makes this a real right-angle corner: its 13 points
  // join the one already there.
  call("_CGContextAddArcToPoint", {ctx, w(8), w(4), w(8), w(8), w(2)});
  EXPECT_EQ(path()[0].size(), 14u);

  call("_CGContextBeginPath", {ctx});
  call("_CGContextAddQuadCurveToPoint", {ctx, w(1), w(1), w(2), w(0)});
  // The quadratic adds its 16 steps without a start point, and the cubic then adds 20 to the same
  // subpath, making 36.
  EXPECT_EQ(path()[0].size(), 16u);
  call("_CGContextAddCurveToPoint", {ctx, w(1), w(1), w(2), w(2), w(3), w(0)});
  EXPECT_EQ(path()[0].size(), 36u);
  EXPECT_TRUE(same(current(), {3, 0}));
}

TEST_F(CgContextPath, AddLinesChecksTheWholeArrayFirstAndAddPathMapsEachPoint) {
  GuestAddr pts = floats({1, 1, 2, 2, 3, 1});
  call("_CGContextAddLines", {ctx, pts, 0});
  EXPECT_TRUE(path().empty());
  call("_CGContextAddLines", {ctx, pts, 3});
  ASSERT_EQ(path().size(), 1u);
  EXPECT_EQ(path()[0].size(), 3u);
  // The array would take 2^28 × 8 = 2^31 bytes. That fits in 32 bits, so the fault must come from
  // checking the range, not from a wrapped size.
  EXPECT_NE(panic_text([&] { call("_CGContextAddLines", {ctx, 0x3FFFFFF0, 0x10000000}); }), "");
  EXPECT_EQ(path().size(), 1u);  // nothing added before the fault

  GuestAddr p = cg_path_new(*env);
  cg_path_move_to(*env, p, 1, 1);
  cg_path_line_to(cg_path_state(*env, p), 4, 5);
  cg_path_state(*env, p).subpaths.emplace_back();  // an empty subpath leaves the current point
  call("_CGContextBeginPath", {ctx});
  call("_CGContextScaleCTM", {ctx, w(2), w(2)});
  call("_CGContextAddPath", {ctx, p});
  ASSERT_EQ(path().size(), 2u);
  // The stored point (4, 5) is doubled by the CTM, while the current point checked below stays in
  // the path's own units.
  EXPECT_TRUE(same(path()[0][1], {8, 10}));
  EXPECT_TRUE(path()[1].empty());
  EXPECT_TRUE(same(current(), {4, 5}));
}

TEST(CgGlyphOutline, ContoursAreMappedClosedAndShortOnesDropped) {
  GlyphOutlineBuilder b(CGAffineTransform{2, 0, 0, 2, 1, 0});
  b.move_to(0, 0);
  b.line_to(1, 0);
  b.quad_to(1, 1, 0, 1);
  b.close();
  b.move_to(5, 5);
  b.cubic_to(0, 0, 0, 0, 0, 0);
  b.move_to(9, 9);  // a single point: dropped
  b.move_to(0, 0);
  b.line_to(1, 1);
  CgSubpaths contours = b.finish();
  ASSERT_EQ(contours.size(), 3u);
  // Two points come from the move and the line, 8 from the quadratic's steps and 1 from closing.
  // Glyph curves use fewer steps than context paths, where a quadratic has 16.
  ASSERT_EQ(contours[0].size(), 2u + 8u + 1u);
  EXPECT_TRUE(same(contours[0][1], {3, 0}));
  EXPECT_TRUE(same(contours[0][9], {1, 2}));  // the quadratic's end, mapped
  EXPECT_TRUE(same(contours[0][10], {1, 0}));  // closed by the first point
  // Neither this contour nor the next was closed by the caller, yet each ends with its first point
  // added: 1 + 12 + 1 here and 2 + 1 there.
  EXPECT_EQ(contours[1].size(), 1u + 12u + 1u);
  EXPECT_EQ(contours[2].size(), 3u);

  GlyphOutlineBuilder empty_start(CGAffineTransform{});
  empty_start.quad_to(2, 2, 4, 0);  // from the origin: the contour starts at the first step
  CgSubpaths c = empty_start.finish();
  ASSERT_EQ(c.size(), 1u);
  // The first of 8 steps is t = 1/8. The control point weighs 2 × 7/8 × 1/8 = 0.21875 and the end
  // 1/64, so x = 0.4375 + 0.0625 and y = 0.4375.
  EXPECT_TRUE(same(c[0][0], {0.5f, 0.4375f}));
}

TEST_F(CgTest, PathHostOperations) {
  GuestAddr p = cg_path_new(*env);
  cg_path_elements(*env, p, {});
  EXPECT_FALSE(cg_path_state(*env, p).has_current_point);
  cg_path_add_rect(*env, p, {{0, 0}, {10, 10}});
  call("_CGPathCloseSubpath", {p});
  EXPECT_EQ(cg_path_state(*env, p).subpaths.back().size(), 5u);  // already closed: nothing appended
  cg_path_add_arc(*env, p, 0, 0, 1, 0, 1, false);
  // One radian is 48 / 6.283 = 7.6 segments, rounded up to 8. The arc's start point and its 8
  // steps extend the closed rectangle's subpath.
  EXPECT_EQ(cg_path_state(*env, p).subpaths.back().size(), 5u + 1u + 8u);  // joined by a line
  // Source and destination are the same path, so the append must work from the subpaths present at
  // the start and not run on into those it adds. The count doubles to 4.
  cg_path_append_path(*env, p, p, CGAffineTransform{1, 0, 0, 1, 100, 0});
  ASSERT_EQ(cg_path_state(*env, p).subpaths.size(), 4u);
  EXPECT_TRUE(same(cg_path_state(*env, p).subpaths[3][0], {100, 0}));
  EXPECT_TRUE(cg_path_contains_point(*env, p, 105, 5, false));
  GuestAddr copy = cg_path_create_copy(*env, p);
  // Changing the original after the copy shows that the copy has subpaths of its own.
  cg_path_move_to(*env, p, 7, 7);
  EXPECT_EQ(cg_path_state(*env, copy).subpaths.size(), 4u);
  EXPECT_NE(panic_text([&] { cg_path_state(*env, 0x4000); }).find("CGPath function on invalid path 0x4000"),
            std::string::npos);
}

}  // namespace
}  // namespace vh::test

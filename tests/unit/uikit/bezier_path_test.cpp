#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uikit_fixture.h"
#include "runtime/cg/cgpath.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/quartz.h"
#include "runtime/uikit/bezier_path.h"

namespace vh::test {
namespace {

// The point lists UIBezierPath stores, read through its CGPath's state.
class BezierPathTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    env_write_start_block(*env);
  }
  static uint32_t f(float v) { return std::bit_cast<uint32_t>(v); }
  GuestAddr make(const char* sel, std::initializer_list<uint32_t> args = {}) {
    return objc_send_message(*env, objc_class_by_name(*env, "UIBezierPath"), objc_intern_selector(*env, sel), args)
        .first;
  }
  void send(GuestAddr obj, const char* sel, std::initializer_list<uint32_t> args = {}) {
    objc_send_message(*env, obj, objc_intern_selector(*env, sel), args);
  }
  const CgSubpaths& subpaths(GuestAddr path) {
    return cg_path_state(*env, objc_host_object_get_uibezierpath(objc_runtime(*env), path)->path).subpaths;
  }
  std::vector<size_t> counts(GuestAddr path) {
    std::vector<size_t> n;
    for (const CgSubpath& s : subpaths(path)) n.push_back(s.size());
    return n;
  }

};

TEST_F(BezierPathTest, FlatteningPointCounts) {
  struct Case {
    const char* what;
    GuestAddr path;
    std::vector<size_t> expected;
  };
  const float half_pi = 1.5707964f;
  std::vector<Case> cases = {
      {"rect", make("bezierPathWithRect:", {f(0), f(0), f(4), f(4)}), {5}},
      {"oval", make("bezierPathWithOvalInRect:", {f(0), f(0), f(100), f(50)}), {65}},
      {"quarter arc clockwise", make("bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:",
                                     {f(0), f(0), f(10), f(0), f(half_pi), 1}), {13}},
      {"quarter arc counter-clockwise", make("bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:",
                                             {f(0), f(0), f(10), f(0), f(half_pi), 0}), {37}},
      {"equal angles", make("bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:",
                            {f(0), f(0), f(10), f(1), f(1), 1}), {3}},
      // move, line, 13 arc points, three lines; the last point is the first: no closing point.
      {"one rounded corner", make("bezierPathWithRoundedRect:byRoundingCorners:cornerRadii:",
                                  {f(0), f(0), f(40), f(40), 2, f(5), f(9)}), {18}},
      // The move, then a line and a 13-point corner per side; the last corner ends on the first
      // point, so closing adds none.
      {"all corners", make("bezierPathWithRoundedRect:cornerRadius:", {f(0), f(0), f(40), f(40), f(5)}),
       {1 + 4 * (1 + 13)}},
      {"radius below zero", make("bezierPathWithRoundedRect:cornerRadius:", {f(0), f(0), f(4), f(4), f(-3)}), {5}},
  };
  GuestAddr quad = make("bezierPath");
  send(quad, "addQuadCurveToPoint:controlPoint:", {f(16), f(0), f(0), f(16)});
  cases.push_back({"quad curve on an empty path", quad, {16}});
  GuestAddr cubic = make("bezierPath");
  send(cubic, "moveToPoint:", {f(0), f(0)});
  send(cubic, "addCurveToPoint:controlPoint1:controlPoint2:", {f(20), f(0), f(0), f(20), f(20), f(20)});
  cases.push_back({"cubic curve after a move", cubic, {21}});
  for (const Case& c : cases) EXPECT_EQ(counts(c.path), c.expected) << c.what;

  // The first quad point is the curve at t = 1/16 from the control point; the last is the end.
  const CgSubpath& q = subpaths(quad)[0];
  EXPECT_EQ(q.front().x, 0.0625f);
  EXPECT_EQ(q.back().x, 16.0f);
  EXPECT_EQ(q.back().y, 0.0f);
}

TEST_F(BezierPathTest, ClosingAppendingAndInfiniteArcs) {
  GuestAddr p = make("bezierPathWithRect:", {f(0), f(0), f(2), f(2)});
  send(p, "closePath");  // already closed: no point added
  EXPECT_EQ(counts(p), (std::vector<size_t>{5}));
  send(p, "appendPath:", {p});
  EXPECT_EQ(counts(p), (std::vector<size_t>{5, 5}));
  send(p, "appendPath:", {0});
  EXPECT_EQ(counts(p).size(), 2u);

  // An infinite sweep, and one that a turn no longer changes, count as a full turn: 49 points.
  GuestAddr wild = make("bezierPath");
  send(wild, "addArcWithCenter:radius:startAngle:endAngle:clockwise:", {f(0), f(0), f(1), f(0), f(INFINITY), 0});
  send(wild, "addArcWithCenter:radius:startAngle:endAngle:clockwise:", {f(0), f(0), f(1), f(0), f(1e30f), 1});
  EXPECT_EQ(counts(wild), (std::vector<size_t>{49 + 49}));
}

}  // namespace
}  // namespace vh::test

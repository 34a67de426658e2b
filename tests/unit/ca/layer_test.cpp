#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uikit/uikit_fixture.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/cg/color.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/records.h"
#include "runtime/ca/layer.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/records/layer.h"
#include "runtime/uikit/view.h"

namespace vh::test {
namespace {

class LayerTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    env_write_start_block(*env);  // the main thread's stack, for sends with words on the stack
  }
  GuestAddr colour(float r, float g, float b, float a) {
    GuestAddr c = object("UIColor");
    objc_host_object_insert_uicolor(objc_runtime(*env), c, CgColorValue{r, g, b, a});
    return c;
  }
  GuestAddr number(double v) {
    GuestAddr n = object("NSNumber");
    objc_host_object_insert_nsnumber(objc_runtime(*env), n, NumberValue::of_double(v));
    return n;
  }
  GuestAddr array(std::vector<GuestAddr> ids) {
    return ns_array_new_with_objects(*env, objc_class_by_name(*env, "NSArray"), ids);
  }
  GuestWords send(GuestAddr obj, const char* sel, std::initializer_list<uint32_t> args = {}) {
    return objc_send_message(*env, obj, objc_intern_selector(*env, sel), args);
  }
  static uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

};

// A view-backed layer on top of a chain of standalone layers: a change at the bottom marks the
// view when it is 63 superlayer steps up, and not at 64.
TEST_F(LayerTest, MarkingWalksAtMostSixtyFourLayers) {
  Environment& e = *env;
  ObjcRuntime& rt = objc_runtime(e);
  const GuestAddr view = 0x100000, top = 0x100010;
  objc_host_object_insert_uiview(rt, view, UiViewState{});
  objc_host_object_insert_calayer(rt, top, CaLayerState{.owner_view = view});
  // layers[i] is i steps below the view's layer.
  std::vector<GuestAddr> layers = {top};
  for (GuestAddr i = 1; i <= 64; i++) {
    GuestAddr l = top + 16 * i;
    objc_host_object_insert_calayer(rt, l, CaLayerState{});
    ca_layer_properties(e, l).superlayer = layers.back();
    layers.push_back(l);
  }
  for (uint32_t steps : {0u, 1u, 63u, 64u}) {
    objc_host_object_get_uiview(rt, view)->needs_display = false;
    ca_layer_mark_needs_display(e, layers[steps]);
    EXPECT_EQ(objc_host_object_get_uiview(rt, view)->needs_display, steps < 64) << steps << " steps";
  }
  // A layer without any record marks nothing and makes no record.
  size_t before = objc_records_size(e);
  ca_layer_mark_needs_display(e, 0x200000);
  EXPECT_EQ(objc_records_size(e), before);
}

TEST_F(LayerTest, StopsSpreadColoursAndTakeLocationsInOrder) {
  Environment& e = *env;
  GuestAddr red = colour(1, 0, 0, 1), green = colour(0, 1, 0, 0.5f), blue = colour(0, 0, 1, 1);
  GuestAddr odd = object("NSObject");
  struct Case {
    std::vector<GuestAddr> colours;
    std::vector<GuestAddr> locations;  // empty: nil
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{red}, {}, {0}},
      {{red, green}, {}, {0, 1}},
      {{red, green, blue}, {}, {0, 0.5f, 1}},
      {{red, green, blue}, {number(0.2)}, {0.2f, 0.5f, 1}},
      // Locations past the colours are ignored; a non-number counts as 0.
      {{red, green}, {odd, number(0.7), number(0.9)}, {0, 0.7f, }},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    CaGradientState g{1, {0.5f, 0}, {0.5f, 1}, cases[i].colours.empty() ? 0 : array(cases[i].colours),
                      cases[i].locations.empty() ? 0 : array(cases[i].locations), 1};
    std::vector<CaGradientStop> stops = ca_gradient_stops(e, g);
    ASSERT_EQ(stops.size(), cases[i].expected.size()) << "case " << i;
    for (size_t k = 0; k < stops.size(); k++) EXPECT_EQ(stops[k].location, cases[i].expected[k]) << "case " << i;
  }
  // Colours come from the plain colour value; anything else is transparent black.
  CaGradientState g{1, {0.5f, 0}, {0.5f, 1}, array({green, odd}), 0, 1};
  std::vector<CaGradientStop> stops = ca_gradient_stops(e, g);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].green, 1.0f);
  EXPECT_EQ(stops[0].alpha, 0.5f);
  EXPECT_EQ(stops[1].red + stops[1].green + stops[1].blue + stops[1].alpha, 0.0f);
  // An object that is no array holds no colours.
  CaGradientState not_array{1, {0.5f, 0}, {0.5f, 1}, odd, 0, 1};
  EXPECT_TRUE(ca_gradient_stops(e, not_array).empty());
}

using Pixels = std::vector<uint8_t>;
CaGradientState points(float sx, float sy, float ex, float ey) { return CaGradientState{1, {sx, sy}, {ex, ey}, 0, 0, 1}; }
CaGradientStop stop(float at, float r, float g, float b, float a) { return {at, r, g, b, a}; }

TEST_F(LayerTest, RasteriseFollowsTheRuleByteForByte) {
  const CaGradientStop red = stop(0, 1, 0, 0, 1), blue = stop(1, 0, 0, 1, 1);
  // No stop: no picture.
  EXPECT_FALSE(ca_gradient_rasterise_stops({}, points(0.5f, 0, 0.5f, 1), 2, 2));
  // Vertical, 1 × 2: rows at y = 0.25 and 0.75 give t = 0.25 and 0.75.
  // Red byte 0.5 + 255·1·0.75 = 191.75 -> 191; blue 0.5 + 255·0.25 = 64.25 -> 64.
  EXPECT_EQ(*ca_gradient_rasterise_stops({red, blue}, points(0.5f, 0, 0.5f, 1), 1, 2),
            (Pixels{191, 0, 64, 255, 64, 0, 191, 255}));
  // Unsorted stops are sorted for drawing: the same picture.
  EXPECT_EQ(*ca_gradient_rasterise_stops({blue, red}, points(0.5f, 0, 0.5f, 1), 1, 2),
            (Pixels{191, 0, 64, 255, 64, 0, 191, 255}));
  // Start equal to end: every pixel has the colour at t = 0 (the first stop).
  EXPECT_EQ(*ca_gradient_rasterise_stops({red, blue}, points(0.3f, 0.3f, 0.3f, 0.3f), 2, 1),
            (Pixels{255, 0, 0, 255, 255, 0, 0, 255}));
  // One stop: a uniform picture, premultiplied: 0.5 + 255·0.5·1 = 128 for red, 128 for alpha.
  EXPECT_EQ(*ca_gradient_rasterise_stops({stop(0.4f, 1, 0, 0, 0.5f)}, points(0, 0, 1, 0), 2, 1),
            (Pixels{128, 0, 0, 128, 128, 0, 0, 128}));
  // Components out of range are clamped before premultiplying; a NaN component counts as 0.
  EXPECT_EQ(*ca_gradient_rasterise_stops({stop(0, 2, -1, NAN, 3)}, points(0, 0, 1, 0), 1, 1),
            (Pixels{255, 0, 0, 255}));
  // Horizontal with stops at 0.25 and 0.75, 4 × 1: x = 0.125 and 0.875 lie outside (end colours),
  // x = 0.375 gives f = 0.25, x = 0.625 gives f = 0.75.
  EXPECT_EQ(*ca_gradient_rasterise_stops({stop(0.25f, 1, 0, 0, 1), stop(0.75f, 0, 0, 1, 1)}, points(0, 0, 1, 0), 4, 1),
            (Pixels{255, 0, 0, 255, 191, 0, 64, 255, 64, 0, 191, 255, 0, 0, 255, 255}));
  // A positive NaN location sorts after every number: red (0), blue (1), green (NaN). t >= NaN
  // never holds, so t = 0.25 and 0.75 interpolate in the first pair that holds them, red-blue.
  const CaGradientStop green_nan = stop(NAN, 0, 1, 0, 1);
  EXPECT_EQ(*ca_gradient_rasterise_stops({green_nan, red, blue}, points(0, 0, 1, 0), 2, 1),
            (Pixels{191, 0, 64, 255, 64, 0, 191, 255}));
  // A negative NaN sorts first: t <= NaN fails for the first stop, and the pair green-red holds
  // no t, so both pixels interpolate in red-blue again.
  const CaGradientStop green_neg_nan = stop(std::copysign(NAN, -1.0f), 0, 1, 0, 1);
  EXPECT_EQ(*ca_gradient_rasterise_stops({red, blue, green_neg_nan}, points(0, 0, 1, 0), 2, 1),
            (Pixels{191, 0, 64, 255, 64, 0, 191, 255}));
  // Non-finite end points make t NaN: the first stop's colour.
  EXPECT_EQ(*ca_gradient_rasterise_stops({red, blue}, points(0, 0, INFINITY, 0), 1, 1), (Pixels{255, 0, 0, 255}));
}

TEST_F(LayerTest, GradientVersionCountsEveryChange) {
  Environment& e = *env;
  auto version = [&](GuestAddr l) { return objc_record_peek<CaLayerProperties>(e, l)->gradient.version; };
  GuestAddr made = object("CAGradientLayer");
  send(made, "init");
  EXPECT_EQ(version(made), 1u);
  send(made, "setStartPoint:", {bits(0), bits(0)});
  EXPECT_EQ(version(made), 2u);
  send(made, "setBounds:", {bits(0), bits(0), bits(10), bits(10)});
  send(made, "setFrame:", {bits(0), bits(0), bits(20), bits(10)});
  EXPECT_EQ(version(made), 4u);
  send(made, "setPosition:", {bits(5), bits(5)});
  EXPECT_EQ(version(made), 4u);  // position alone does not redraw the gradient

  // Never sent init (as a view's backing layer): the first setter makes it at version 2, with
  // the other values at their defaults.
  GuestAddr lazy = object("CAGradientLayer");
  send(lazy, "setColors:", {array({colour(1, 0, 0, 1)})});
  const CaGradientState& g = objc_record_peek<CaLayerProperties>(e, lazy)->gradient;
  EXPECT_EQ(g.version, 2u);
  EXPECT_EQ(g.end_point.y, 1.0f);
  EXPECT_EQ(g.locations, 0u);
  // Getters make the gradient without counting a change.
  GuestAddr read = object("CAGradientLayer");
  send(read, "colors");
  EXPECT_EQ(version(read), 1u);
}

// A freed layer leaves no record in either store, and its sublayers outlive it as free layers.
TEST_F(LayerTest, FreedLayerLeavesNoRecords) {
  Environment& e = *env;
  ObjcRuntime& rt = objc_runtime(e);
  GuestAddr parent = send(object("CAGradientLayer"), "init").first;
  GuestAddr child = send(object("CALayer"), "init").first;
  GuestAddr c = colour(1, 1, 1, 1);
  send(parent, "addSublayer:", {child});
  send(parent, "setBorderColor:", {c});
  GuestAddr colours = array({c});
  send(parent, "setColors:", {colours});
  objc_release(e, colours);  // the layer's copy holds the only reference now
  uint32_t child_count = objc_retain_count(e, child), colour_count = objc_retain_count(e, c);
  objc_release(e, parent);
  EXPECT_EQ(objc_host_object_get_calayer(rt, parent), nullptr);
  EXPECT_EQ(objc_record_peek<CaLayerProperties>(e, parent), nullptr);
  EXPECT_EQ(objc_retain_count(e, child), child_count - 1);
  EXPECT_EQ(objc_retain_count(e, c), colour_count - 2);  // the border colour and the freed array's element
  EXPECT_EQ(objc_record_peek<CaLayerProperties>(e, child)->superlayer, 0u);
  objc_release(e, child);
  EXPECT_EQ(objc_host_object_get_calayer(rt, child), nullptr);
  EXPECT_EQ(objc_record_peek<CaLayerProperties>(e, child), nullptr);
}

// subview_slot remembers how many of the parent view's subviews lay below the layer.
TEST_F(LayerTest, SubviewSlotOfStandaloneSublayers) {
  Environment& e = *env;
  GuestAddr view = send(object("UIView"), "initWithFrame:", {0, 0, 0, 0}).first;
  for (int i = 0; i < 3; i++) send(view, "addSubview:", {send(object("UIView"), "initWithFrame:", {0, 0, 0, 0}).first});
  GuestAddr layer = objc_host_object_get_uiview(objc_runtime(e), view)->layer;
  GuestAddr a = send(object("CALayer"), "init").first, b = send(object("CALayer"), "init").first;
  send(layer, "insertSublayer:atIndex:", {a, 0});
  send(layer, "addSublayer:", {b});
  const std::vector<CaSublayerEntry>& list = objc_record_peek<CaLayerProperties>(e, layer)->sublayers;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].layer, a);
  EXPECT_EQ(list[0].subview_slot, 0u);
  EXPECT_EQ(list[1].subview_slot, 3u);
}

}  // namespace
}  // namespace vh::test

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uikit/uikit_fixture.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/records.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/ca/records/layer.h"

namespace vh::test {
namespace {

// A linear animation from 0 to 100 of one second beginning at 10.
CaAnimationEntry ramp() {
  CaAnimationEntry e;
  e.values = {std::vector<float>{0}, std::vector<float>{100}};
  e.key_times = {0, 1};
  e.duration = 1;
  e.begin = 10;
  e.key_path = CaKeyPath::Opacity;
  return e;
}
// The value shown at `now`, or -1 when the entry is not shown (the model is -7).
float shown(const CaAnimationEntry& e, double now) {
  std::optional<float> t = ca_animation_fraction(e, now);
  if (!t) return -1;
  return ca_animation_interpolate(e, {-7}, *t)[0];
}

TEST(AnimationTiming, FractionsOverTimeSpeedOffsetRepeatsAndFills) {
  struct Case {
    const char* what;
    CaAnimationEntry entry;
    double now;
    float expected;
  };
  auto with = [](auto change) {
    CaAnimationEntry e = ramp();
    change(e);
    return e;
  };
  const std::vector<Case> cases = {
      {"a quarter in", ramp(), 10.25, 25},
      {"before the start", ramp(), 9.9, -1},
      {"before the start, filling backwards", with([](auto& e) { e.fill_backwards = true; }), 9.9, 0},
      {"speed 2", with([](auto& e) { e.speed = 2; }), 10.125, 25},
      {"time offset 0.5", with([](auto& e) { e.time_offset = 0.5; }), 10, 50},
      {"finished, not filling", ramp(), 11.5, -1},
      {"repeat 2.5 holds 50", with([](auto& e) { e.repeat_count = 2.5, e.fill_forwards = true; }), 13, 50},
      {"repeat 2 holds 100", with([](auto& e) { e.repeat_count = 2, e.fill_forwards = true; }), 13, 100},
      {"repeat duration 2.5 as repeat count", with([](auto& e) { e.repeat_duration = 2.5, e.fill_forwards = true; }),
       13, 50},
      {"autoreverse at the turn", with([](auto& e) { e.autoreverses = true; }), 11, 100},
      {"autoreverse on the way back", with([](auto& e) { e.autoreverses = true; }), 11.5, 50},
      {"autoreverse ended at its start",
       with([](auto& e) { e.autoreverses = true, e.fill_forwards = true; }), 12.5, 0},
      {"autoreverse with 1.5 repeats ends at the far value",
       with([](auto& e) { e.autoreverses = true, e.repeat_count = 1.5, e.fill_forwards = true; }), 14, 100},
      {"infinite repeats never finish", with([](auto& e) { e.repeat_count = INFINITY; }), 1e6 + 10.5, 50},
      {"negative speed shows only by filling backwards",
       with([](auto& e) { e.speed = -1, e.fill_backwards = true; }), 10.5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.entry, c.now), c.expected) << c.what;
}

TEST(AnimationTiming, KeyframesModesAndTimingFunctions) {
  CaAnimationEntry k = ramp();
  k.values = {std::vector<float>{0}, std::vector<float>{90}, std::vector<float>{100}};
  k.key_times = {0, 0.9f, 1};
  EXPECT_FLOAT_EQ(ca_animation_interpolate(k, {0}, 0.5f)[0], 50);
  EXPECT_FLOAT_EQ(ca_animation_interpolate(k, {0}, 0.95f)[0], 95);

  CaAnimationEntry d = ramp();
  d.calculation_mode = CaCalculationMode::Discrete;
  d.values = {std::vector<float>{1}, std::vector<float>{2}, std::vector<float>{3}};
  d.key_times = {0, 0.5f, 1};
  for (auto [t, v] : std::vector<std::pair<float, float>>{{0.4f, 1}, {0.5f, 1}, {0.6f, 2}, {0.99f, 2}, {1, 3}})
    EXPECT_EQ(ca_animation_interpolate(d, {0}, t)[0], v) << "discrete at " << t;

  CaAnimationEntry c = ramp();
  c.calculation_mode = CaCalculationMode::Cubic;
  EXPECT_EQ(ca_animation_interpolate(c, {0}, 0.5f)[0], 50);
  EXPECT_LT(ca_animation_interpolate(c, {0}, 0.25f)[0], 25);
  EXPECT_GT(ca_animation_interpolate(c, {0}, 0.75f)[0], 75);

  const CaTimingPoints ease{0.42f, 0, 0.58f, 1};
  EXPECT_FLOAT_EQ(ca_bezier_ease(ease, 0.5f), 0.5f);
  EXPECT_LT(ca_bezier_ease(ease, 0.25f), 0.25f);
  CaAnimationEntry eased = ramp();
  eased.timing_function = ease;
  EXPECT_LT(ca_animation_interpolate(eased, {0}, 0.25f)[0], 25);
  EXPECT_EQ(ca_animation_interpolate(eased, {0}, 1.5f)[0], 100);  // clamped before easing

  // An absent value stands for the model.
  CaAnimationEntry to_model = ramp();
  to_model.values[1].reset();
  EXPECT_EQ(ca_animation_interpolate(to_model, {40}, 0.5f)[0], 20);
}

TEST(AnimationTiming, PacedKeyTimes) {
  EXPECT_EQ(ca_paced_key_times({{0, 0}, {3, 4}, {3, 10}}), (std::vector<float>{0, 5.0f / 11.0f, 1}));
  EXPECT_EQ(ca_paced_key_times({{1, 1}, {1, 1}}), (std::vector<float>{0, 1}));  // no distance: generated
  EXPECT_EQ(ca_paced_key_times({{2}}), (std::vector<float>{0}));
  EXPECT_TRUE(ca_paced_key_times({}).empty());
}

class AnimationEnvTest : public UiKitFixture {
 protected:
  GuestAddr layer() { return objc_alloc_instance(*env, objc_class_by_name(*env, "CALayer")); }
};

TEST_F(AnimationEnvTest, PresentationValuesKeepTheModelsScaleAndAdd) {
  Environment& e = *env;
  GuestAddr l = layer();
  ca_layer_properties(e, l).transform = {2, 0, 0, 2, 0, 0};
  ca_layer_properties(e, l).opacity = 0.5f;
  CaAnimationEntry rot = ramp();
  rot.key_path = CaKeyPath::TransformRotation;
  rot.values = {std::vector<float>{0}, std::vector<float>{1.5707964f}};
  rot.begin = -100;
  rot.fill_forwards = true;
  CaAnimationEntry fade = ramp();
  fade.values = {std::vector<float>{0.2f}};
  fade.additive = true;
  fade.begin = -100;
  fade.fill_forwards = true;
  ca_layer_animations(e, l).entries = {rot, fade};
  CaLayerProperties p = ca_layer_properties(e, l);
  ca_animation_values(e, l, p);
  EXPECT_NEAR(p.transform.a, 0, 1e-6);
  EXPECT_FLOAT_EQ(p.transform.b, 2);
  EXPECT_FLOAT_EQ(p.transform.c, -2);
  EXPECT_FLOAT_EQ(std::hypot(p.transform.c, p.transform.d), 2);  // the scale is kept
  EXPECT_FLOAT_EQ(p.opacity, 0.7f);
  EXPECT_EQ(ca_layer_properties(e, l).opacity, 0.5f);  // the model stays

  // Additive rotation adds to the model's own angle.
  ca_layer_properties(e, l).transform = {std::cos(0.3f), std::sin(0.3f), -std::sin(0.3f), std::cos(0.3f), 0, 0};
  ca_layer_animations(e, l).entries[0].additive = true;
  p = ca_layer_properties(e, l);
  ca_animation_values(e, l, p);
  EXPECT_NEAR(std::atan2(p.transform.b, p.transform.a), 1.5707964f + 0.3f, 1e-5);
}

TEST_F(AnimationEnvTest, TransitionProgress) {
  Environment& e = *env;
  GuestAddr l = layer();
  EXPECT_FALSE(ca_transition_progress(e, l));
  CaTransitionEntry t;
  t.duration = 1000;
  t.begin = ca_media_time(e) - 250;
  t.kind = CaTransitionKind::Push;
  env_state<CaAnimationEngineState>(e).transitions[l] = t;
  std::optional<CaTransitionProgress> p = ca_transition_progress(e, l);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->progress, 0.25f, 1e-3);
  EXPECT_EQ(p->kind, CaTransitionKind::Push);
  env_state<CaAnimationEngineState>(e).transitions[l].begin = -5000;
  EXPECT_EQ(ca_transition_progress(e, l)->progress, 1.0f);
}

// The tick: a finished entry goes (and with it the layer's record and listing), one kept by
// removedOnCompletion NO stays, one that has not begun waits.
TEST_F(AnimationEnvTest, TickFinishesKeepsAndWaits) {
  Environment& e = *env;
  GuestAddr done = layer(), kept = layer(), future = layer();
  CaAnimationEntry a = ramp();
  for (GuestAddr l : {done, kept, future}) {
    CaAnimationEntry x = a;
    if (l == kept) x.removed_on_completion = false;
    if (l == future) x.begin = 50;
    ca_layer_animations(e, l).entries.push_back(x);
    env_state<CaAnimationEngineState>(e).animated_layers.push_back(l);
  }
  ca_animations_tick_at(e, 20);
  EXPECT_EQ(objc_record_peek<CaLayerAnimations>(e, done), nullptr);
  ASSERT_NE(objc_record_peek<CaLayerAnimations>(e, kept), nullptr);
  EXPECT_TRUE(objc_record_peek<CaLayerAnimations>(e, kept)->entries[0].started);
  EXPECT_FALSE(objc_record_peek<CaLayerAnimations>(e, future)->entries[0].started);
  EXPECT_EQ(env_state<CaAnimationEngineState>(e).animated_layers, (std::vector<GuestAddr>{kept, future}));
}

}  // namespace
}  // namespace vh::test

namespace vh::test {
namespace {

// An animation added inside a transaction moves the frame's end to when it ends: 1 s, repeated
// twice, autoreversing, at speed 2 ends 2 s after its begin; infinite repeats never end.
TEST_F(AnimationEnvTest, TransactionFrameLearnsTheEnd) {
  Environment& e = *env;
  std::vector<CaTransactionFrame>& stack = env_state<CaAnimationEngineState>(e).transaction_stack;
  CaAnimationEntry a = ramp();
  a.repeat_count = 2, a.autoreverses = true, a.speed = 2;
  ca_transaction_note_animation(e, a);  // no frame open: nothing recorded
  stack.emplace_back();
  ca_transaction_note_animation(e, a);
  EXPECT_EQ(stack.back().end_time, 12.0);
  CaAnimationEntry shorter = ramp();
  ca_transaction_note_animation(e, shorter);
  EXPECT_EQ(stack.back().end_time, 12.0);  // the latest end stays
  EXPECT_FALSE(stack.back().never_ends);
  a.repeat_count = INFINITY;
  ca_transaction_note_animation(e, a);
  EXPECT_TRUE(stack.back().never_ends);
}

}  // namespace
}  // namespace vh::test

#include <bit>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "uikit_fixture.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/foundation/string.h"
#include "runtime/ca/compositor.h"
#include "runtime/ca/layer_state.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/view_controller_state.h"
#include "runtime/uikit/window.h"

namespace vh::test {
namespace {

class ViewCoreTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
  }
  void send(GuestAddr obj, const char* sel, std::initializer_list<uint32_t> args = {}) {
    objc_send_message(*env, obj, objc_intern_selector(*env, sel), args);
  }
};

TEST(ViewAnimationTiming, StopDelayFromDurationRepeatsAutoreverseAndDelay) {
  struct Case {
    double duration, delay;
    float repeat;
    bool autoreverses;
    double total;
  } cases[] = {
      {0.5, 1, 3, true, 4},      // 1 + 2 × (0.5 × 3)
      {0.5, 0, 0.5f, false, 0.5},  // a repeat count below 1 leaves the duration
      {0.5, 0, 1, true, 1},
      {0.2, 0.3, 2, false, 0.7},
  };
  for (const Case& c : cases) {
    UiViewAnimationBlock b;
    b.duration = c.duration;
    b.delay = c.delay;
    b.repeat_count = c.repeat;
    b.autoreverses = c.autoreverses;
    EXPECT_DOUBLE_EQ(ui_view_animation_total_seconds(b), c.total) << c.duration << " " << c.repeat;
  }
}

TEST_F(ViewCoreTest, SettersRecordBeforeStoringOnlyInsideATimedBlock) {
  Environment& e = *env;
  const auto& running = ui_view_animation_state(e).running;
  GuestAddr v = view("UIView", {{0, 0}, {10, 10}});
  ui_view_set_frame(e, v, {{0, 0}, {20, 20}});
  EXPECT_TRUE(running.empty());  // no block open
  uikit_state(e).animation_blocks.push_back({});
  uikit_state(e).animation_blocks.back().duration = 0;
  ui_view_set_frame(e, v, {{0, 0}, {30, 30}});
  EXPECT_TRUE(running.empty());  // a block of duration 0 animates nothing

  uikit_state(e).animation_blocks.push_back({});  // 0.2 s
  ui_view_set_frame(e, v, {{100, 100}, {40, 20}});
  ASSERT_EQ(running.size(), 2u);
  auto first = running.begin(), second = std::next(first);
  EXPECT_EQ(first->second.to.kind, 0u);  // center first, from the old center still stored
  EXPECT_EQ(first->second.to.value[0], 120.0f);
  EXPECT_EQ(first->second.from.value[0], 15.0f);
  EXPECT_EQ(second->second.to.kind, 1u);  // then the bounds size
  EXPECT_EQ(second->second.to.value[1], 20.0f);
  EXPECT_EQ(second->second.from.value[1], 30.0f);
  send(v, "setAlpha:", {std::bit_cast<uint32_t>(0.25f)});
  ASSERT_EQ(running.size(), 3u);
  EXPECT_EQ(running.rbegin()->second.to.kind, 2u);
  EXPECT_EQ(running.rbegin()->second.to.value[0], 0.25f);
  // ui_view_set_geometry never records, and asks for layout even when the size stays.
  ui_view_state(e, v).needs_layout = false;
  ui_view_set_geometry(e, v, {{0, 0}, {40, 20}}, {0, 0}, {1, 0, 0, 1, 0, 0});
  EXPECT_EQ(running.size(), 3u);
  EXPECT_TRUE(ui_view_state(e, v).needs_layout);
}

TEST_F(ViewCoreTest, DisplayRequestsMarkTheViewOrQueueAStandaloneLayer) {
  Environment& e = *env;
  std::set<GuestAddr>& redraw = compositor_state(e).redraw_layers;
  redraw.clear();
  GuestAddr v = view("UIView", {});
  GuestAddr backing = ui_view_state(e, v).layer;
  ui_view_state(e, v).needs_display = false;
  send(backing, "setNeedsDisplay");
  EXPECT_TRUE(ui_view_state(e, v).needs_display);
  EXPECT_TRUE(redraw.empty());
  ui_view_state(e, v).needs_display = false;
  send(v, "setNeedsDisplay");
  EXPECT_TRUE(ui_view_state(e, v).needs_display);
  GuestAddr alone = object("CALayer");
  send(alone, "setNeedsDisplay");  // a layer without a record gets one first
  EXPECT_EQ(redraw, std::set<GuestAddr>{alone});
  ASSERT_NE(objc_host_object_get_calayer(objc_runtime(e), alone), nullptr);
  send(object("UIView"), "setNeedsDisplay");  // no view record: nothing, and no stop
}

TEST_F(ViewCoreTest, ControllerViewLinkKeepsCountsAndLinksConsistent) {
  Environment& e = *env;
  GuestAddr controller = object("NSObject");
  GuestAddr a = view("UIView", {}), b = view("UIView", {});
  ui_view_controller_set_view(e, controller, a);
  uint32_t count = objc_retain_count(e, a);
  ui_view_controller_set_view(e, controller, a);  // the same view again changes nothing
  EXPECT_EQ(objc_retain_count(e, a), count);
  EXPECT_EQ(ui_view_state(e, a).view_controller, controller);
  ui_view_controller_set_view(e, controller, b);
  EXPECT_EQ(objc_retain_count(e, a), count - 1);
  EXPECT_EQ(ui_view_state(e, a).view_controller, 0u);
  EXPECT_EQ(ui_view_state(e, b).view_controller, controller);
  EXPECT_EQ(objc_host_object_get_uiviewcontroller(objc_runtime(e), controller)->view, b);
}

TEST_F(ViewCoreTest, ReplacingTheRootControllerTakesTheOldViewOutAndReleasesIt) {
  Environment& e = *env;
  GuestAddr window = view("UIWindow", {{0, 0}, {320, 480}});
  GuestAddr old_root = object("NSObject"), new_root = object("NSObject");
  GuestAddr old_view = view("UIView", {});
  ui_view_controller_set_view(e, old_root, old_view);
  send(window, "setRootViewController:", {old_root});
  EXPECT_EQ(objc_retain_count(e, old_root), 2u);
  ui_view_add_subview(e, window, old_view);  // as installing the root view would
  send(window, "setRootViewController:", {new_root});
  EXPECT_EQ(ui_window_root_controller(e, window), new_root);
  EXPECT_EQ(ui_view_state(e, old_view).superview, 0u);
  EXPECT_TRUE(ui_view_state(e, window).subviews.empty());
  EXPECT_EQ(objc_retain_count(e, old_root), 1u);
  EXPECT_EQ(objc_retain_count(e, new_root), 2u);
}

TEST_F(ViewCoreTest, TeardownUnlinksSubviewsAndReleasesWhatTheViewHeld) {
  Environment& e = *env;
  GuestAddr parent = view("UIView", {});
  GuestAddr child = view("UIView", {});
  GuestAddr color = object("NSObject");
  send(parent, "setBackgroundColor:", {color});
  ui_view_add_subview(e, parent, child);
  GuestAddr layer = ui_view_state(e, parent).layer;
  objc_retain(e, layer);
  EXPECT_EQ(objc_retain_count(e, child), 2u);
  EXPECT_EQ(objc_retain_count(e, color), 2u);
  objc_release(e, parent);
  EXPECT_EQ(ui_view_state(e, child).superview, 0u);
  EXPECT_EQ(objc_retain_count(e, child), 1u);
  EXPECT_EQ(objc_retain_count(e, color), 1u);
  EXPECT_EQ(objc_retain_count(e, layer), 1u);
  EXPECT_EQ(objc_host_object_get_calayer(objc_runtime(e), layer)->owner_view, 0u);  // the kept layer forgets the view
}

// A setter given the value it already holds marks nothing for display or layout and counts no
// change of the screen; a new value is stored and marks as before.
TEST_F(ViewCoreTest, ASetterGivenTheStoredValueMarksNothing) {
  Environment& e = *env;
  e.cpu->set_sp(0x3FF80000);  // structure arguments go on the stack
  auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  auto make = [&](const char* cls) {
    GuestAddr obj = objc_send_class_message(e, cls, "alloc", {}).first;
    return objc_send_message(e, obj, objc_intern_selector(e, "initWithFrame:"), {0, 0, f(100), f(40)}).first;
  };
  GuestAddr red = objc_send_class_message(e, "UIColor", "redColor", {}).first;
  GuestAddr blue = objc_send_class_message(e, "UIColor", "blueColor", {}).first;
  GuestAddr text = objc_retain(e, ns_string_from_utf8(e, "Off"));
  GuestAddr same_text = objc_retain(e, ns_string_from_utf8(e, "Off"));
  GuestAddr other_text = objc_retain(e, ns_string_from_utf8(e, "On"));
  const uint32_t size[1] = {f(12)};
  GuestAddr font = objc_send_class_message(e, "UIFont", "systemFontOfSize:", size).first;
  struct Row {
    const char* cls;
    const char* setter;
    std::vector<uint32_t> value, same, changed;
    bool marks_display, marks_layout;
  } rows[] = {
      {"UIView", "setAlpha:", {f(0.5f)}, {f(0.5f)}, {f(0.25f)}, false, false},
      {"UIView", "setHidden:", {1}, {1}, {0}, false, false},
      {"UIView", "setTag:", {7}, {7}, {8}, false, false},
      {"UIView", "setCenter:", {f(5), f(5)}, {f(5), f(5)}, {f(6), f(5)}, false, false},
      {"UIView", "setFrame:", {0, 0, f(100), f(40)}, {0, 0, f(100), f(40)}, {0, 0, f(100), f(41)}, false, true},
      {"UIView", "setBounds:", {0, 0, f(100), f(40)}, {0, 0, f(100), f(40)}, {0, 0, f(90), f(40)}, false, true},
      {"UIView", "setTransform:", {f(1), 0, 0, f(1), 0, 0}, {f(1), 0, 0, f(1), 0, 0}, {f(2), 0, 0, f(1), 0, 0},
       false, false},
      {"UIView", "setBackgroundColor:", {red}, {red}, {blue}, false, false},
      {"UILabel", "setTextAlignment:", {1}, {1}, {2}, true, false},
      {"UILabel", "setNumberOfLines:", {2}, {2}, {0}, true, false},
      {"UILabel", "setHighlighted:", {1}, {1}, {0}, true, false},
      {"UILabel", "setText:", {text}, {same_text}, {other_text}, true, false},
      {"UILabel", "setTextColor:", {red}, {red}, {blue}, true, false},
      {"UILabel", "setFont:", {font}, {font}, {0}, true, false},
      {"UIControl", "setEnabled:", {0}, {0}, {1}, true, false},
      {"UIControl", "setSelected:", {1}, {1}, {0}, true, false},
      {"UISwitch", "setOn:", {1}, {1}, {0}, true, false},
      {"UISlider", "setValue:", {f(0.5f)}, {f(0.5f)}, {f(0.25f)}, true, false},
      {"UIProgressView", "setProgress:", {f(0.5f)}, {f(0.5f)}, {f(0.75f)}, true, false},
      {"UIActivityIndicatorView", "setActivityIndicatorViewStyle:", {1}, {1}, {2}, true, false},
      {"UINavigationBar", "setBarStyle:", {1}, {1}, {0}, true, false},
      {"UITextField", "setTextAlignment:", {1}, {1}, {2}, true, false},
  };
  for (const Row& r : rows) {
    GuestAddr obj = make(r.cls);
    GuestAddr sel = objc_intern_selector(e, r.setter);
    objc_send_message(e, obj, sel, r.value);
    UiViewState* s = ui_view_state_quiet(e, obj);
    ASSERT_TRUE(s) << r.cls;
    s->needs_display = s->needs_layout = false;
    uint64_t version = ui_screen_version(e);
    objc_send_message(e, obj, sel, r.same);
    s = ui_view_state_quiet(e, obj);
    EXPECT_EQ(ui_screen_version(e), version) << r.cls << " " << r.setter << " of the stored value";
    EXPECT_FALSE(s->needs_display) << r.cls << " " << r.setter;
    EXPECT_FALSE(s->needs_layout) << r.cls << " " << r.setter;
    objc_send_message(e, obj, sel, r.changed);
    s = ui_view_state_quiet(e, obj);
    EXPECT_GT(ui_screen_version(e), version) << r.cls << " " << r.setter << " of a new value";
    EXPECT_EQ(s->needs_display, r.marks_display) << r.cls << " " << r.setter;
    EXPECT_EQ(s->needs_layout, r.marks_layout) << r.cls << " " << r.setter;
  }
  for (GuestAddr t : {text, same_text, other_text}) objc_release(e, t);
}

}  // namespace
}  // namespace vh::test

// The application's pure pieces: the launch orientation from Info.plist and the saved file, the
// scripted taps' timing and scaling, and the frame tick's delayed stop messages.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bundle.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/frame_tick.h"
#include "runtime/uikit/state.h"
#include "uikit_fixture.h"

namespace vh {
namespace {

PlistValue strings(std::vector<std::string> items) {
  PlistArray a;
  for (std::string& s : items) a.push_back(PlistValue(std::move(s)));
  return PlistValue(std::move(a));
}

TEST(UiLaunchOrientation, InfoPlistTable) {
  const std::string P = "UIInterfaceOrientationPortrait", U = "UIInterfaceOrientationPortraitUpsideDown",
                    R = "UIInterfaceOrientationLandscapeRight", L = "UIInterfaceOrientationLandscapeLeft";
  struct Case {
    std::vector<std::pair<std::string, PlistValue>> info;
    uint32_t want;
  };
  const std::vector<Case> cases = {
      {{}, 1},
      {{{"UIInterfaceOrientation", R}}, 3},
      {{{"UIInterfaceOrientation", U}}, 2},
      {{{"UIInterfaceOrientation", "sideways"}}, 1},
      // The single key wins over the list; a key of the wrong kind falls through to it.
      {{{"UIInterfaceOrientation", L}, {"UISupportedInterfaceOrientations", strings({R})}}, 4},
      {{{"UIInterfaceOrientation", PlistValue::integer(3)}, {"UISupportedInterfaceOrientations", strings({R})}}, 3},
      {{{"UISupportedInterfaceOrientations", strings({L, R})}}, 4},
      {{{"UISupportedInterfaceOrientations", strings({L, R, P})}}, 1},
      {{{"UISupportedInterfaceOrientations", strings({})}}, 1},
      // "~iphone" wins when present, even when it is no list.
      {{{"UISupportedInterfaceOrientations~iphone", strings({R})}, {"UISupportedInterfaceOrientations", strings({L})}}, 3},
      {{{"UISupportedInterfaceOrientations~iphone", L}, {"UISupportedInterfaceOrientations", strings({L})}}, 1},
      // Elements that are no text are skipped.
      {{{"UISupportedInterfaceOrientations", [] {
          PlistArray a;
          a.push_back(PlistValue::integer(1));
          a.push_back(PlistValue(std::string("UIInterfaceOrientationLandscapeLeft")));
          return PlistValue(std::move(a));
        }()}},
       4},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    PlistDict d;
    for (auto& [k, v] : cases[i].info) d.set(k, v);
    AppBundle b;
    b.info_plist = PlistValue(std::move(d));
    EXPECT_EQ(ui_launch_orientation(b), cases[i].want) << "case " << i;
  }
}

TEST(UiLaunchOrientation, SavedFileText) {
  const std::vector<std::pair<std::string, std::optional<uint32_t>>> cases = {
      {"4\n", 4},   {"+2", 2},      {"  3 \t", 3}, {"1", 1},   {"0", {}},    {"5", {}},         {"-1", {}},
      {"x", {}},    {"", {}},       {"2x", {}},    {"++2", {}}, {"+-2", {}}, {"4294967297", {}}, {"0004", 4},
      {"\n", {}},   {"3 4", {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ui_parse_saved_orientation(text), want) << "'" << text << "'";
}

TEST(UiTaps, BeginAtTheDueTickAndEndATenthAfterIt) {
  UiKitState s;
  s.pending_taps = {{160, 240, 2.0f}, {0, 0, 5.0f}};
  EXPECT_TRUE(ui_take_due_taps(s, 1.99, 320, 480).empty());
  std::vector<UiTapTouch> began = ui_take_due_taps(s, 2.05, 320, 480);
  EXPECT_EQ(began, (std::vector<UiTapTouch>{{0, 0.5f, 0.5f}}));
  EXPECT_TRUE(ui_take_due_taps(s, 2.1499, 320, 480).empty());  // released 0.1 s after the tick, not the tap
  EXPECT_EQ(ui_take_due_taps(s, 2.15, 320, 480), (std::vector<UiTapTouch>{{2, 0.5f, 0.5f}}));
  // In landscape the point is divided by the landscape size; a press and an older release due in
  // one tick (a stalled frame) come the release first, so the earlier touch ends before the next
  // begins.
  s.pending_taps.push_back({240, 160, 3.0f});
  s.pending_releases = {{120, 80, 3.0f}};
  EXPECT_EQ(ui_take_due_taps(s, 3.0, 480, 320),
            (std::vector<UiTapTouch>{{2, 0.25f, 0.25f}, {0, 0.5f, 0.5f}}));
  EXPECT_EQ(s.pending_taps.size(), 1u);  // the tap at 5 s waits
}

TEST(UiRotation, FourStepsComeBack) {
  uint32_t o = 1;
  std::vector<uint32_t> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(o = ui_next_orientation(o));
  EXPECT_EQ(seen, (std::vector<uint32_t>{4, 2, 3, 1}));
}

class UiStopSends : public test::UiKitFixture {
 protected:
  GuestAddr send(GuestAddr receiver, std::string_view sel) {
    return objc_send_message(*env, receiver, objc_intern_selector(*env, sel), {}).first;
  }
};

TEST_F(UiStopSends, DueOnesGoInQueueOrderWithTheirArgumentsAndReleaseTheReceiver) {
  Environment& e = *env;
  GuestAddr list = send(send(objc_class_by_name(e, "NSMutableArray"), "alloc"), "init");
  GuestAddr a = ns_string_intern(e, "a"), b = ns_string_intern(e, "b"), c = ns_string_intern(e, "c");
  GuestAddr add = objc_intern_selector(e, "addObject:"), insert = objc_intern_selector(e, "insertObject:atIndex:");
  ui_view_animation_schedule_stop(e, list, add, a, 0xBAD, 0xBAD, -1);
  ui_view_animation_schedule_stop(e, list, add, c, 0, 0, 1000);
  ui_view_animation_schedule_stop(e, list, insert, b, 0, 0xBAD, -0.5);  // two words: b at index 0
  ui_view_animation_schedule_stop(e, 0, add, a, 0, 0, -1);               // nil receiver: nothing sent
  EXPECT_EQ(objc_retain_count(e, list), 4u);
  ui_frame_tick(e);
  EXPECT_EQ(ns_array_to_vec(e, list), (std::vector<GuestAddr>{b, a}));
  EXPECT_EQ(objc_retain_count(e, list), 2u);  // the later one still holds its reference
  EXPECT_EQ(uikit_state(e).stop_sends.size(), 1u);
  ui_frame_tick(e);
  EXPECT_EQ(ns_array_to_vec(e, list).size(), 2u);
}

}  // namespace
}  // namespace vh

/*
 * Pins down the text of the view tree dump, from the formatting of one number, through one view's
 * line, to a whole tree captured from standard error. The tests build guest objects, set fields in
 * their host-side records directly, and compare exact strings, so a change in spacing, field order
 * or rounding shows up here.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "uikit_fixture.h"
#include "common/text.h"
#include "runtime/cg/color.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/window.h"

namespace vh::test {
namespace {

using ViewDumpTest = UiKitFixture;

TEST_F(ViewDumpTest, NumbersAreTheShortestFixedText) {
  // The inputs are floats: 1e20f is really 100000002004087734272 and prints in full, while 0.1f
  // stays 0.1.
  const std::pair<float, const char*> cases[] = {
      {160.0f, "160"}, {12.5f, "12.5"}, {0.1f, "0.1"}, {-3.0f, "-3"}, {1e-7f, "0.0000001"}, {1e20f, "100000002004087734272"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(ui_dump_number(v), text) << v;
}

TEST_F(ViewDumpTest, WindowWithAHiddenHalfTransparentSubview) {
  Environment& e = *env;
  GuestAddr window = view("UIWindow", {{0, 0}, {320, 480}});
  GuestAddr sub = view("UIView", {{10, 20}, {100, 50}});
  ui_view_add_subview(e, window, sub);
  ui_view_state(e, sub).hidden = true;
  ui_view_state(e, sub).alpha = 0.5f;
  GuestAddr bare = objc_alloc_instance(e, objc_class_by_name(e, "UIView"));  // no record: no line, nothing below
  ui_view_state(e, sub).subviews.push_back(bare);
  uikit_state(e).windows.push_back(window);

  testing::internal::CaptureStderr();
  ui_dump_view_tree(e);
  std::string out = testing::internal::GetCapturedStderr();
  // The centre is the origin plus half the size: 10 + 100/2 = 60 and 20 + 50/2 = 45. The opaque,
  // visible window prints neither hidden nor alpha.
  EXPECT_EQ(out, "[views] UIWindow " + hex_text(window) + " center=(160,240) size=(320x480)\n" +
                     "[views]   UIView " + hex_text(sub) + " center=(60,45) size=(100x50) hidden alpha=0.50\n");
}

TEST_F(ViewDumpTest, BackgroundColourWithTwoDecimals) {
  Environment& e = *env;
  GuestAddr v = view("UIView", {{0, 0}, {1.5f, 2}});
  GuestAddr color = objc_alloc_instance(e, objc_class_by_name(e, "UIColor"));
  objc_host_object_insert_uicolor(objc_runtime(e), color, CgColorValue{1, 0.5f, 0.3f, 0.996f});
  ui_view_state(e, v).background_color = color;
  // Depth 2 adds four spaces, and 0.996 rounds up to 1.00.
  EXPECT_EQ(ui_view_dump_line(e, v, 2).value(),
            "[views]     UIView " + hex_text(v) + " center=(0.75,1) size=(1.5x2) bg=(1.00,0.50,0.30,1.00)\n");
  // A colour object without a plain colour record prints no colour.
  ui_view_state(e, v).background_color = objc_alloc_instance(e, objc_class_by_name(e, "NSObject"));
  EXPECT_EQ(ui_view_dump_line(e, v, 0).value(), "[views] UIView " + hex_text(v) + " center=(0.75,1) size=(1.5x2)\n");
  // An address without a view record gives no line at all.
  EXPECT_FALSE(ui_view_dump_line(e, 0x12340, 0));
}

}  // namespace
}  // namespace vh::test

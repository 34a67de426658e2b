#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "uikit_fixture.h"
#include "cpu/panic_text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/application.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/media/records/movie_player.h"
#include "runtime/offline/records/addressbook.h"
#include "runtime/offline/records/gamekit.h"
#include "runtime/offline/records/iad.h"
#include "runtime/offline/records/location.h"
#include "runtime/offline/records/messageui.h"
#include "runtime/offline/records/storekit.h"
#include "runtime/uikit/records/gesture.h"
#include "runtime/gles/records/glkit.h"
#include "runtime/uikit/records/image.h"
#include "runtime/ca/records/layer.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/storyboard.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/records/view.h"
#include "runtime/uikit/records/view_controller.h"

namespace vh {

// Two test record types sharing one slot, as a corrupted store would look to the typed code.
struct ShadowA {
  int a = 1;
};
struct ShadowB {
  std::string b = "b";
};
template <>
struct ObjcRecordTraits<ShadowA> {
  static constexpr const char* kName = "ShadowA";
  static uint32_t slot() { return 60; }
};
template <>
struct ObjcRecordTraits<ShadowB> {
  static constexpr const char* kName = "ShadowB";
  static uint32_t slot() { return 60; }
};

namespace test {
namespace {

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

using UiExtStoreTest = UiKitFixture;

TEST_F(UiExtStoreTest, GetMakesDefaultsPeekMakesNothing) {
  Environment& e = *env;
  EXPECT_EQ(objc_record_peek<UiSliderState>(e, 0x5000), nullptr);  // the empty store
  UiSliderState& s = ui_ext_slider(e, 0x5000);
  EXPECT_EQ(objc_records_size(e), 1u);
  EXPECT_EQ(s.maximum_value, 1.0f);
  EXPECT_TRUE(s.continuous);
  s.value = 0.5f;
  EXPECT_EQ(&ui_ext_slider(e, 0x5000), &s);  // the same record, not a new one
  EXPECT_EQ(objc_record_peek<UiSliderState>(e, 0x5000), &s);
  EXPECT_EQ(objc_record_peek<UiSliderState>(e, 0x5010), nullptr);
  EXPECT_EQ(objc_record_peek<UiSwitchState>(e, 0x5000), nullptr);
  EXPECT_EQ(objc_records_size(e), 1u);
  // Object 0 is an address like any other.
  ui_ext_slider(e, 0).value = 2.0f;
  EXPECT_EQ(objc_record_peek<UiSliderState>(e, 0x5000)->value, 0.5f);
  EXPECT_EQ(objc_records_size(e), 2u);
}

TEST_F(UiExtStoreTest, RecordsStayPutWhileTheStoreGrows) {
  Environment& e = *env;
  UiTextInputState& first = ui_ext_text_input(e, 0x7000);
  first.text = "kept";
  for (GuestAddr o = 0x8000; o < 0x8000 + 4 * 5000; o += 4) ui_ext_text_input(e, o);
  EXPECT_EQ(&ui_ext_text_input(e, 0x7000), &first);
  EXPECT_EQ(first.text, "kept");
}

TEST_F(UiExtStoreTest, TakeRemovesOneRecordOnly) {
  Environment& e = *env;
  ui_ext_scroll_view(e, 0x6000).zoom_scale = 3.0f;
  ui_ext_table_view(e, 0x6000).row_height = 10.0f;
  std::optional<UiScrollViewState> taken = ui_ext_take_scroll_view(e, 0x6000);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->zoom_scale, 3.0f);
  EXPECT_FALSE(ui_ext_take_scroll_view(e, 0x6000));  // a second take
  EXPECT_FALSE(ui_ext_take_slider(e, 0x6000));       // never made
  ASSERT_NE(objc_record_peek<UiTableViewState>(e, 0x6000), nullptr);
  EXPECT_EQ(objc_record_peek<UiTableViewState>(e, 0x6000)->row_height, 10.0f);
  EXPECT_EQ(objc_records_size(e), 1u);
  // A record taken and made again starts from its defaults.
  EXPECT_EQ(ui_ext_scroll_view(e, 0x6000).zoom_scale, 1.0f);
}

TEST_F(UiExtStoreTest, RemoveObjectSweepsEveryRecordOfThatObjectOnly) {
  Environment& e = *env;
  ui_ext_view_accessibility(e, 0x6000);
  ui_ext_view_misc(e, 0x6000);
  ui_ext_button(e, 0x6000).title_shadow_colors.push_back({1, 0x9000});
  ui_ext_view_misc(e, 0x6010).exclusive_touch = true;
  objc_records_remove_object(e, 0x6000);
  EXPECT_EQ(objc_records_size(e), 1u);
  EXPECT_EQ(objc_record_peek<UiViewExtrasState>(e, 0x6000), nullptr);
  EXPECT_EQ(objc_record_peek<UiButtonExtrasState>(e, 0x6000), nullptr);
  EXPECT_TRUE(objc_record_peek<UiViewExtrasState>(e, 0x6010)->exclusive_touch);
  objc_records_remove_object(e, 0x6000);  // nothing left: nothing happens
  ui_ext_take_view_misc(e, 0x6010);
  objc_records_remove_object(e, 0x6010);  // its index entry went with its last take
  EXPECT_EQ(objc_records_size(e), 0u);
}

TEST_F(UiExtStoreTest, MismatchedTypeIsFatalForGetAndAbsentForPeekAndTake) {
  Environment& e = *env;
  objc_record<ShadowA>(e, 0x6000);
  EXPECT_TRUE(has(panic_text([&] { objc_record<ShadowB>(e, 0x6000); }), "ext type"));
  EXPECT_EQ(objc_record_peek<ShadowB>(e, 0x6000), nullptr);
  EXPECT_NE(objc_record_peek<ShadowA>(e, 0x6000), nullptr);
  EXPECT_FALSE(objc_record_take<ShadowB>(e, 0x6000));  // removes the entry of the other type
  EXPECT_EQ(objc_records_size(e), 0u);
}

// Every record type can live beside every other on one object: no two share a slot.
TEST_F(UiExtStoreTest, AllRecordTypesCoexistOnOneObject) {
  Environment& e = *env;
  const GuestAddr o = 0x6000;
  ui_ext_image_scale_orientation(e, o), ui_ext_image_caps(e, o), ui_ext_application_shake_to_edit(e, o);
  ui_ext_status_bar_style(e, o), ui_ext_application_registration(e, o), ui_ext_view_accessibility(e, o);
  ui_ext_view_misc(e, o), ui_ext_view_gesture_recognizers(e, o), ui_ext_window_level(e, o);
  ui_ext_view_controller(e, o), ui_ext_view_controller_storyboard(e, o), ui_ext_storyboard_scene(e, o);
  ui_ext_view_controller_popover_toolbar(e, o), ui_ext_view_controller_transitioning(e, o), ca_layer_properties(e, o);
  ca_layer_animations(e, o), ca_shape_layer_properties(e, o), glk_view_controller_record(e, o), glk_view_record(e, o);
  mp_movie_player_view_controller_record(e, o), ab_people_picker_record(e, o), gk_view_controller_record(e, o);
  ad_banner_view_record(e, o), ad_interstitial_record(e, o), cl_location_manager_record(e, o);
  sk_store_product_view_controller_record(e, o), mf_compose_view_controller_record(e, o), ui_ext_scroll_view(e, o);
  ui_ext_scroll_indicator_insets(e, o), ui_ext_table_view(e, o), ui_ext_table_view_editing(e, o);
  ui_ext_indexed_collation(e, o), ui_ext_table_view_cell(e, o), ui_ext_cell_accessory_action(e, o);
  ui_ext_table_view_controller(e, o), ui_ext_picker_view(e, o), ui_ext_image_picker(e, o);
  ui_ext_action_sheet(e, o), ui_ext_search_bar(e, o), ui_ext_text_input(e, o), ui_ext_web_view(e, o);
  ui_ext_label_baseline_adjustment(e, o), ui_ext_line_break_mode(e, o), ui_ext_button(e, o);
  ui_ext_button_adjusts_image(e, o), ui_ext_slider(e, o), ui_ext_switch(e, o), ui_ext_progress_view(e, o);
  ui_ext_segmented_control(e, o), ui_ext_page_control(e, o), ui_ext_bar(e, o), ui_ext_navigation_controller(e, o);
  ui_ext_tab_bar_controller(e, o), ui_ext_bar_item(e, o), ui_ext_navigation_item(e, o);
  EXPECT_EQ(objc_records_size(e), 55u);
  objc_records_remove_object(e, o);
  EXPECT_EQ(objc_records_size(e), 0u);
}

TEST_F(UiExtStoreTest, FreedObjectLeavesNoRecordForTheNextObjectAtItsAddress) {
  Environment& e = *env;
  GuestAddr cls = objc_class_by_name(e, "NSObject");
  GuestAddr manager = objc_alloc_instance(e, cls);
  GuestAddr other = objc_alloc_instance(e, cls);
  cl_location_manager_record(e, manager).activity_type = 3;
  cl_location_manager_record(e, other).activity_type = 2;
  objc_free_object(e, manager);
  EXPECT_EQ(objc_record_peek<ClLocationManagerExtrasState>(e, manager), nullptr);
  EXPECT_EQ(objc_record_peek<ClLocationManagerExtrasState>(e, other)->activity_type, 2);
  GuestAddr reused = objc_alloc_instance(e, cls);
  ASSERT_EQ(reused, manager) << "the heap hands the freed block out again";
  EXPECT_EQ(cl_location_manager_record(e, reused).activity_type, 0);
}

}  // namespace
}  // namespace test
}  // namespace vh

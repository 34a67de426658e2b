/*
 * Checks how version, display name and orientation file are derived from app settings, and the
 * screen sizes for each device mode, without a window. The property-list tests build an AppBundle
 * in memory that holds just the keys a case names; the others pass plain values. The tests share
 * no state.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bundle.h"
#include "runtime/uikit/screen.h"

namespace vh {
namespace {

AppBundle bundle_with(std::vector<std::pair<std::string, PlistValue>> entries) {
  PlistDict d;
  for (auto& [k, v] : entries) d.set(k, std::move(v));
  AppBundle b;
  b.info_plist = PlistValue(std::move(d));
  return b;
}

TEST(UiInfoPlist, SdkVersion) {
  struct Case {
    std::optional<PlistValue> sdk_name, minimum;
    uint32_t major, minor;
  };
  // The major reported when neither key gives a version. The text 4294967295.7 parses to this same
  // number, yet its minor 7 is kept.
  const uint32_t none = 4294967295u;
  const std::vector<Case> cases = {
      {"iphoneos4.3", std::nullopt, 4, 3},
      {"iphoneos", "3.1", 3, 1},             // letters only fall through
      {"(SDK_NAME)", "5.0", 5, 0},           // other characters fail the name
      {"iphoneos5.1.1", std::nullopt, 5, 1},
      {"iphoneos4.x", std::nullopt, 4, 0},
      {std::nullopt, "+4", 4, 0},
      {std::nullopt, "-4", none, 0},
      {std::nullopt, "4294967296", none, 0},  // past 32 bits
      {std::nullopt, "4294967295.7", none, 7},
      {std::nullopt, "+", none, 0},
      {std::nullopt, ".3", none, 0},
      {PlistValue::integer(4), "6.1", 6, 1},  // a name that is no text is skipped
      {std::nullopt, std::nullopt, none, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, PlistValue>> e;
    // An absent value adds no key, so the reader meets a missing key and not an empty one.
    if (c.sdk_name) e.emplace_back("DTSDKName", *c.sdk_name);
    if (c.minimum) e.emplace_back("MinimumOSVersion", *c.minimum);
    UiSdkVersion v = ui_info_plist_sdk_version(bundle_with(e));
    // A minimum in the table must be text, as it is dereferenced here; a name may have another
    // type.
    std::string what = (c.sdk_name && c.sdk_name->as_string() ? *c.sdk_name->as_string() : "-") + " / " +
                       (c.minimum ? *c.minimum->as_string() : "-");
    EXPECT_EQ(v.major, c.major) << what;
    EXPECT_EQ(v.minor, c.minor) << what;
  }
}

TEST(UiInfoPlist, VersionTextBelow32) {
  // A component that is not wholly a number does not count by its leading digits: 4a.0 is below
  // 3.2.
  for (const char* below : {"3.1.3", "3", "2.2", "beta", "", "3.", "3.x", "4a.0", "+3.+1", "3.2beta"})
    EXPECT_TRUE(ui_version_text_below(below, 3, 2)) << below;
  // Components compare as numbers: 10 is more than 2, so 3.10 is not below 3.2.
  for (const char* not_below : {"3.2", "3.2.1", "3.10", "4.0", "5", "+3.+2"})
    EXPECT_FALSE(ui_version_text_below(not_below, 3, 2)) << not_below;
}

TEST(UiInfoPlist, DisplayNameFallsBackInOrder) {
  EXPECT_EQ(ui_app_display_name(bundle_with({{"CFBundleDisplayName", "Shown"}, {"CFBundleName", "Name"}})), "Shown");
  // An empty string is an answer and ends the search; a missing or non-text value moves on to the
  // next key.
  EXPECT_EQ(ui_app_display_name(bundle_with({{"CFBundleDisplayName", ""}, {"CFBundleName", "Name"}})), "");
  EXPECT_EQ(ui_app_display_name(bundle_with({{"CFBundleDisplayName", true}, {"CFBundleName", "Name"}})), "Name");
  EXPECT_EQ(ui_app_display_name(bundle_with({{"CFBundleName", ""}})), "");
  EXPECT_EQ(ui_app_display_name(bundle_with({})), "Vornhaven");
}

TEST(UiInfoPlist, OrientationFileLiesBesideTheSandboxFolder) {
  EXPECT_EQ(ui_orientation_file_path("/work/sandbox/com.example.game"), "/work/sandbox/com.example.game.orientation");
  // The trailing slash has to go before the suffix is added, or the file would land inside the
  // folder.
  EXPECT_EQ(ui_orientation_file_path("/work/sandbox/com.example.game/"), "/work/sandbox/com.example.game.orientation");
}

TEST(UiScreen, GeometryByModeAndOrientation) {
  struct Case {
    bool ipad;
    uint32_t orientation;
    float w, h, scale;
    uint32_t px_w, px_h;
  };
  // Orientation 0 counts as portrait. Window pixels are points times scale: 480 × 2 = 960.
  for (const Case& c : std::vector<Case>{{false, 1, 320, 480, 2, 640, 960},
                                         {false, 3, 480, 320, 2, 960, 640},
                                         {false, 0, 320, 480, 2, 640, 960},
                                         {true, 2, 768, 1024, 1, 768, 1024},
                                         {true, 4, 1024, 768, 1, 1024, 768}}) {
    UiScreenGeometry g = ui_screen_geometry(c.ipad, c.orientation);
    EXPECT_EQ(g.width, c.w) << c.ipad << c.orientation;
    EXPECT_EQ(g.height, c.h);
    EXPECT_EQ(g.scale, c.scale);
    EXPECT_EQ(g.window_width, c.px_w);
    EXPECT_EQ(g.window_height, c.px_h);
  }
}

}  // namespace
}  // namespace vh

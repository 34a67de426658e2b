// Stretch resampling of UIImages with caps (the compositor's ui_image_rgba_pixels).
#include <gtest/gtest.h>

#include "cg/cg_env.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/records/image.h"

namespace vh::test {
namespace {

class StretchTest : public CgTest {
 protected:
  // A UIImage over a w × h image whose pixel i has red byte i.
  GuestAddr image(uint32_t w, uint32_t h, float scale) {
    CgImageState st{std::vector<uint8_t>(size_t(w) * h * 4, 255), w, h, true, false, {}};
    for (uint32_t i = 0; i < w * h; i++) st.pixels[4 * i] = uint8_t(i);
    GuestAddr cg = cg_image_new(*env, std::move(st));
    GuestAddr ui = objc_alloc_instance(*env, objc_class_by_name(*env, "UIImage"));
    objc_host_object_insert_uiimage(objc_runtime(*env), ui, UiImageState{cg, scale});
    return ui;
  }
  // The red bytes of the result, row by row.
  std::vector<int> reds(const CgImageState& img) {
    std::vector<int> out;
    for (size_t i = 0; i < img.pixels.size(); i += 4) out.push_back(img.pixels[i]);
    return out;
  }
};

TEST_F(StretchTest, CapsKeepCornersAndEdgesAndRepeatTheCapRowAndColumn) {
  GuestAddr img = image(3, 3, 1.0f);
  ui_ext_image_caps(*env, img) = {1, 1};
  std::optional<CgImageState> out = ui_image_rgba_pixels(*env, img, 5, 5);
  ASSERT_TRUE(out);
  EXPECT_EQ(reds(*out), (std::vector<int>{0, 1, 1, 1, 2,  //
                                          3, 4, 4, 4, 5,  //
                                          3, 4, 4, 4, 5,  //
                                          3, 4, 4, 4, 5,  //
                                          6, 7, 7, 7, 8}));
  EXPECT_TRUE(out->has_alpha);
}

TEST_F(StretchTest, OneCapScalesTheOtherDirectionByNearestAndNoCapsGiveNone) {
  // A left cap of 1 point at scale 2 is 2 pixels; with no top cap rows scale as (h × y) / H.
  GuestAddr img = image(4, 2, 2.0f);
  ui_ext_image_caps(*env, img) = {1, 0};
  std::optional<CgImageState> out = ui_image_rgba_pixels(*env, img, 6, 4);
  ASSERT_TRUE(out);
  EXPECT_EQ(reds(*out), (std::vector<int>{0, 1, 2, 2, 2, 3,  //
                                          0, 1, 2, 2, 2, 3,  //
                                          4, 5, 6, 6, 6, 7,  //
                                          4, 5, 6, 6, 6, 7}));
  EXPECT_FALSE(ui_image_rgba_pixels(*env, img, 0, 4));
  EXPECT_FALSE(ui_image_rgba_pixels(*env, img, 5000, 5000));  // past the pixel limit
  GuestAddr plain = image(2, 2, 1.0f);
  EXPECT_FALSE(ui_image_rgba_pixels(*env, plain, 4, 4));
  ui_ext_image_caps(*env, plain) = {0, 0};
  EXPECT_FALSE(ui_image_rgba_pixels(*env, plain, 4, 4));
  EXPECT_FALSE(ui_image_caps(*env, plain));
}

}  // namespace
}  // namespace vh::test

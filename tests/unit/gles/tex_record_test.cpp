/*
 * Checks what the runtime remembers about guest textures: which levels were given to the name
 * bound on the active unit, and whether a unit's texture is complete. The tests set the GL state
 * directly instead of calling guest entry points, then read the records back. The active unit and
 * its binding must be set before a level is recorded, since they choose the record.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/core_env.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/gles/state.h"
#include "runtime/gles/tex.h"

namespace vh::test {
namespace {

constexpr uint32_t kTexture2d = 0x0DE1, kCubeMap = 0x8513, kRgba = 0x1908, kRgb = 0x1907;

class TexRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageSpec spec;
    // One ARM instruction, bx lr, is enough code to build an image.
    spec.code = {0xE12FFF1E};
    auto r = make_env(build_image(spec), app);
    ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
    env = std::move(std::get<0>(r));
  }
  GlState& gl() { return gl_state(*env); }
  // Binds `name` on `unit` as glBindTexture would, without the host.
  void bind(uint32_t unit, uint32_t name) {
    gl().active_texture_unit = unit;
    gl().texture_2d_bindings[unit] = name;
  }
  // Declared before env, so it is destroyed after the environment made from it.
  TempApp app;
  std::unique_ptr<Environment> env;
};

TEST_F(TexRecordTest, LevelsAreNotedOnTheBoundNameAndALevelZeroResizeForgetsTheOthers) {
  bind(0, 0);  // name 0 keeps a record like any other
  gl_texture_record_level(*env, kTexture2d, 0, kRgba, 64, 32);
  gl_texture_record_level(*env, kTexture2d, 1, kRgba, 32, 16);
  ASSERT_TRUE(gl().texture_records.count(0));
  EXPECT_EQ(gl().texture_records[0].level_mask, 0x3u);
  gl_texture_record_level(*env, kTexture2d, 0, kRgb, 64, 32);  // same size keeps level 1
  EXPECT_EQ(gl().texture_records[0].level_mask, 0x3u);
  EXPECT_EQ(gl().texture_records[0].format, kRgb);
  // 32 x 32 differs from the recorded 64 x 32, so the bit of level 1 goes and only level 0 is
  // left.
  gl_texture_record_level(*env, kTexture2d, 0, kRgba, 32, 32);
  EXPECT_EQ(gl().texture_records[0].level_mask, 0x1u);

  bind(3, 7);
  gl_texture_record_level(*env, kTexture2d, 3, kRgba, 8, 8);  // a level alone, no level-0 size
  EXPECT_EQ(gl().texture_records[7].level_mask, 0x8u);
  EXPECT_EQ(gl().texture_records[7].width, 0);
  // The mask has bits for levels 0 to 31 only; other levels must leave it alone.
  for (int32_t level : {32, -1, INT32_MIN}) gl_texture_record_level(*env, kTexture2d, level, kRgba, 8, 8);
  EXPECT_EQ(gl().texture_records[7].level_mask, 0x8u);

  bind(4, 9);
  // A cube map upload makes no record for the 2D name on the unit.
  gl_texture_record_level(*env, kCubeMap, 0, kRgba, 8, 8);
  EXPECT_FALSE(gl().texture_records.count(9));
}

TEST_F(TexRecordTest, UnitCompletenessLooksUpWithoutMakingRecords) {
  bind(0, 5);
  EXPECT_FALSE(gl_texture_unit_complete(*env, 0).complete);
  EXPECT_FALSE(gl().texture_records.count(5));
  gl_texture_record_level(*env, kTexture2d, 0, kRgba, 64, 32);
  EXPECT_FALSE(gl_texture_unit_complete(*env, 0).complete);  // mipmap filter, one level
  gl().texture_records[5].min_filter = 0x2601;                // GL_LINEAR
  GlTextureCompleteness c = gl_texture_unit_complete(*env, 0);
  EXPECT_TRUE(c.complete);
  EXPECT_EQ(c.format, kRgba);
  EXPECT_FALSE(gl_texture_unit_complete(*env, 1).complete);  // unit 1: name 0, no record
  EXPECT_FALSE(gl_texture_unit_complete(*env, 9).complete);
  // Only name 5 has a record: asking about units 1 and 9 inserted nothing.
  EXPECT_EQ(gl().texture_records.size(), 1u);
}

TEST_F(TexRecordTest, AutoMipmapNeedsAnEs1ContextAndTheFlag) {
  bind(0, 2);
  gl_texture_record_level(*env, kTexture2d, 0, kRgba, 16, 16);
  gl().texture_records[2].generate_mipmap = false;
  gl().current_api = 1;
  gl_texture_auto_mipmap(*env, kTexture2d, 0);  // flag clear: no host call, nothing changes
  EXPECT_EQ(gl().texture_records[2].level_mask, 0x1u);
  gl().texture_records[2].generate_mipmap = true;
  // From here one condition fails at a time: first the context is not ES 1, then the level is not
  // 0. The mask must still show level 0 alone.
  gl().current_api = 2;
  gl_texture_auto_mipmap(*env, kTexture2d, 0);
  gl().current_api = 1;
  gl_texture_auto_mipmap(*env, kTexture2d, 1);
  EXPECT_EQ(gl().texture_records[2].level_mask, 0x1u);
}

}  // namespace
}  // namespace vh::test

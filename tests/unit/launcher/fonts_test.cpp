// The launcher's embedded faces: each key holds the face chosen for it, and every family's chain
// of fonts has a glyph for Latin, Cyrillic, Greek, Chinese and Japanese app names (the CJK
// fallback has no Hangul).
#include "launcher/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>

namespace vh {
namespace {

class LauncherFonts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
  void TearDown() override { FT_Done_FreeType(library_); }
  FT_Face open(LauncherFontKey key) {
    std::span<const uint8_t> data = launcher_font(key);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Memory_Face(library_, data.data(), FT_Long(data.size()), 0, &face), 0);
    return face;
  }
  FT_Library library_ = nullptr;
};

TEST_F(LauncherFonts, EachKeyHoldsItsFace) {
  struct Case {
    LauncherFontKey key;
    const char* family;
    const char* style;
  } cases[] = {
      {LauncherFontKey::Inter, "Inter", "Regular"},
      {LauncherFontKey::Orbitron, "Jura", "Regular"},
      {LauncherFontKey::SpaceMono, "JetBrains Mono", "Regular"},
      {LauncherFontKey::SpaceMonoBold, "JetBrains Mono", "Bold"},
      {LauncherFontKey::Fallback, "DejaVu Sans", "Book"},
      {LauncherFontKey::CjkFallback, "Droid Sans Fallback", "Regular"},
  };
  for (const Case& c : cases) {
    FT_Face face = open(c.key);
    ASSERT_NE(face, nullptr) << c.family;
    EXPECT_EQ(std::string(face->family_name), c.family);
    EXPECT_EQ(std::string(face->style_name), c.style) << c.family;
    FT_Done_Face(face);
  }
}

TEST_F(LauncherFonts, EveryFamilyEndsWithFallbacksThatCoverCjkNames) {
  // The fallbacks alone cover what the faces in front of them lack; the look's own faces have
  // no CJK glyph, so without the last fallback those names would show the missing-glyph box.
  const char32_t chars[] = {U'A', U'\u00e9', U'\u0416', U'\u03a9', U'\u4e2d', U'\u3042', U'\u30a2'};
  FT_Face inter = open(LauncherFontKey::Inter);
  ASSERT_NE(inter, nullptr);
  EXPECT_EQ(FT_Get_Char_Index(inter, 0x4e2d), 0u);
  FT_Done_Face(inter);
  for (char32_t c : chars) {
    bool found = false;
    for (LauncherFontKey key : kLauncherFallbackFonts) {
      FT_Face face = open(key);
      ASSERT_NE(face, nullptr);
      found = found || FT_Get_Char_Index(face, FT_ULong(c)) != 0;
      FT_Done_Face(face);
    }
    EXPECT_TRUE(found) << "U+" << std::hex << uint32_t(c);
  }
}

}  // namespace
}  // namespace vh

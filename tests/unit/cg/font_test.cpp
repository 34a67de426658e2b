// The face layer over a tiny TrueType font, the host font search, and the text primitives'
// font sizes and size limits with the machine's host faces.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "cg/cg_env.h"
#include "common/host_file.h"
#include "runtime/cg/font.h"
#include "runtime/cg/font_face.h"
#include "runtime/uikit/text.h"

namespace vh::test {
namespace {

CgFontBytes tiny_font() {
  auto bytes = host_read_own_file(std::filesystem::path(VH_SOURCE_DIR) / "tests/fuzz/cg/seeds/font_face/tiny.ttf");
  EXPECT_TRUE(bytes);
  return std::make_shared<const std::vector<uint8_t>>(bytes ? *bytes : std::vector<uint8_t>{});
}

// The outline as text: M, L, Q, C(ubic) with their end points, and Z for close.
struct StepLog {
  std::string text;
  void step(char kind, float x, float y) { text += kind + std::to_string(int(x)) + "," + std::to_string(int(y)) + " "; }
  void move_to(float x, float y) { step('M', x, y); }
  void line_to(float x, float y) { step('L', x, y); }
  void quad_to(float, float, float x, float y) { step('Q', x, y); }
  void cubic_to(float, float, float, float, float x, float y) { step('C', x, y); }
  void close() { text += "Z "; }
};

std::string outline_of(const CgFontFace& face, uint32_t glyph, bool* found = nullptr) {
  StepLog log;
  CgOutlineSinkFor<StepLog> sink(log);
  bool ok = face.outline(glyph, sink);
  if (found) *found = ok;
  return log.text;
}

TEST(CgFontFace, MetricsAdvancesOutlinesAndTables) {
  std::unique_ptr<CgFontFace> face = CgFontFace::parse(tiny_font());
  ASSERT_TRUE(face);
  EXPECT_EQ(face->units_per_em(), 1000);
  EXPECT_EQ(face->ascender(), 800);
  EXPECT_EQ(face->descender(), -200);
  EXPECT_EQ(face->line_gap(), 100);
  EXPECT_EQ(face->glyph_count(), 3);
  EXPECT_EQ(face->glyph_index('A'), 1u);
  EXPECT_EQ(face->glyph_index('Z'), 0u);
  EXPECT_EQ(face->advance(0), 500);
  EXPECT_EQ(face->advance(2), 1000);
  EXPECT_EQ(face->advance(3), 0);  // past the last glyph
  // Every contour is closed before the next move and after the last.
  EXPECT_EQ(outline_of(*face, 1), "M100,0 L900,0 L900,800 L100,800 L100,0 Z ");
  EXPECT_EQ(outline_of(*face, 2), "M100,0 Q900,0 L100,0 Z M300,100 Q600,200 Q300,100 Z ");
  bool found = false;
  EXPECT_EQ(outline_of(*face, 0, &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(outline_of(*face, 7, &found), "");
  EXPECT_FALSE(found);
  std::optional<std::vector<uint8_t>> head = face->table(0x68656164);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->size(), 54u);
  EXPECT_FALSE(face->table(0x7A7A7A7A));
  EXPECT_FALSE(face->table(0));  // not the whole file
}

TEST(CgFontFace, RefusesWhatIsNotAFont) {
  CgFontBytes tiny = tiny_font();
  std::vector<CgFontBytes> inputs = {
      nullptr,
      std::make_shared<const std::vector<uint8_t>>(),
      std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(100, 0xAB)),
      std::make_shared<const std::vector<uint8_t>>(tiny->begin(), tiny->begin() + 40),
  };
  for (const CgFontBytes& b : inputs) EXPECT_FALSE(CgFontFace::parse(b));
}

TEST(CgHostFonts, NamesBeforeFoldersAndFirstReadableFile) {
  std::vector<std::filesystem::path> folders = cg_host_font_folders("C:\\Windows");
  ASSERT_EQ(folders.size(), 6u);
  EXPECT_EQ(folders[0], "C:\\Windows\\Fonts");
  EXPECT_EQ(folders[3], "/usr/share/fonts/truetype/dejavu");
  EXPECT_EQ(folders[5], "/usr/share/fonts/truetype/liberation2");
  EXPECT_EQ(cg_host_font_folders(nullptr).front(), "/System/Library/Fonts/Supplemental");

  std::filesystem::path root = std::filesystem::temp_directory_path() / ("vh_fonts_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  auto write = [&](const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  auto text = [](const std::optional<std::vector<uint8_t>>& b) { return b ? std::string(b->begin(), b->end()) : "-"; };
  // Each name is looked for in every folder before the next name: a later folder's Arial wins
  // over an earlier folder's DejaVu Sans and Liberation Sans; a folder is not a readable file.
  write("a/DejaVuSans.ttf", "a-dejavu");
  write("a/LiberationSans-Regular.ttf", "a-liberation");
  std::filesystem::create_directories(root / "a/arial.ttf");
  write("b/Arial.ttf", "b-arial");
  write("a/DejaVuSans-Bold.ttf", "a-dejavu-bold");
  write("b/LiberationSans-Bold.ttf", "b-liberation-bold");
  std::vector<std::filesystem::path> dirs = {root / "missing", root / "a", root / "b"};
  EXPECT_EQ(text(cg_host_font_search(dirs, false)), "b-arial");
  EXPECT_EQ(text(cg_host_font_search(dirs, true)), "b-liberation-bold");
  // The symbol face is only ever the wide-coverage one.
  EXPECT_EQ(text(cg_host_font_search(dirs, false, true)), "a-dejavu");
  EXPECT_EQ(text(cg_host_font_search(dirs, true, true)), "a-dejavu-bold");
  std::vector<std::filesystem::path> only_a = {root / "a"};
  EXPECT_EQ(text(cg_host_font_search(only_a, false)), "a-liberation");
  std::filesystem::remove(root / "a/LiberationSans-Regular.ttf");
  EXPECT_EQ(text(cg_host_font_search(only_a, false)), "a-dejavu");
  std::vector<std::filesystem::path> none = {root / "missing"};
  EXPECT_EQ(text(cg_host_font_search(none, false)), "-");
  std::filesystem::remove_all(root);
}

using CgText = CgTest;

TEST_F(CgText, NilFontSizesAndFallbacks) {
  // The host face's line height (ascent less descent) is 2288 / 2048 of the size.
  UiTextExtent label = ui_text_measure(*env, "Ag", 0);
  EXPECT_FLOAT_EQ(label.line_height, 17 * 2288 / 2048.0f);
  CGSize sized = ui_text_size_constrained(*env, "Ag", 0, kUiTextNoLimit, kUiTextNoLimit);
  EXPECT_EQ(sized.height, std::ceil(12 * 2288 / 2048.0f));
  // An object that is not a UIFont is 12 points too.
  EXPECT_FLOAT_EQ(ui_text_measure(*env, "Ag", rgb_space()).line_height, 12 * 2288 / 2048.0f);
  std::optional<UiTextExtent> w = ui_text_width(*env, "A", 2048, false);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 1366.0f);
  w = ui_text_width(*env, "A", 2048, true);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 1479.0f);
}

TEST_F(CgText, CharactersTheTextFaceLacksComeFromTheSymbolFace) {
  std::shared_ptr<const CgFontFace> face = cg_host_face(*env, false), symbols = cg_host_symbol_face(*env, false);
  ASSERT_TRUE(face && symbols);
  const uint32_t check = 0x2713;
  ASSERT_EQ(face->glyph_index(check), 0u);
  ASSERT_NE(symbols->glyph_index(check), 0u);
  const float own = float(symbols->advance(symbols->glyph_index(check))) * face->units_per_em() / symbols->units_per_em();
  std::optional<UiTextExtent> w = ui_text_width(*env, "A\u2713", 2048, false);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, float(face->advance(face->glyph_index('A'))) + std::round(own));
  // Drawn from the symbol face, the mark is not the text face's missing-glyph box.
  std::optional<UiTextImage> mark = ui_text_rasterise(*env, "\u2713", 40, false);
  std::optional<UiTextImage> box = ui_text_rasterise_face(*face, "\u2713", 40);
  ASSERT_TRUE(mark && box);
  EXPECT_NE(mark->coverage, box->coverage);
}

TEST_F(CgText, RasterSizeLimits) {
  std::optional<UiTextImage> img = ui_text_rasterise(*env, "Ag", 12, false);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, uint32_t(std::ceil(2505 * 12 / 2048.0f)) + 2);
  EXPECT_EQ(img->height, uint32_t(std::ceil(12 * 2288 / 2048.0f)) + 2);
  EXPECT_EQ(img->coverage.size(), size_t(img->width) * img->height);
  // Beyond the bitmap pixel limit nothing is rasterised, and a huge CTM scale draws nothing.
  EXPECT_FALSE(ui_text_rasterise(*env, "Ag", 1e9f, false));
  EXPECT_FALSE(ui_text_rasterise(*env, std::string(100000, 'W'), 200, false));
  GuestAddr ctx = context(8, 8, rgb_space(), 1);
  call("_CGContextScaleCTM", {ctx, w(1e6f), w(1e6f)});
  ui_draw_text_line(*env, ctx, "Ag", 12, false, 0, 0);
  const uint8_t* px = env->cpu->memory().check(call("_CGBitmapContextGetData", {ctx}), 8 * 8 * 4);
  for (int i = 0; i < 8 * 8 * 4; i++) ASSERT_EQ(px[i], 0);
  // An id that is not a context is ignored.
  ui_draw_text_line(*env, rgb_space(), "Ag", 12, false, 0, 0);
}

}  // namespace
}  // namespace vh::test

// The app icon: which file of the app folder is chosen, how it is shrunk, where the copy goes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/app_icon.h"
#include "app/bundle.h"
#include "common/png.h"
#include "runtime/uikit/icon.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

// An app folder in a fresh temporary folder; PNG files of a given size whose every pixel says
// its width, so the test can tell which file was chosen.
struct IconFolder {
  fs::path root, app;
  IconFolder() {
    char templ[] = "/tmp/vh_icon_XXXXXX";
    root = mkdtemp(templ);
    app = root / "T.app";
    fs::create_directories(app);
  }
  ~IconFolder() { fs::remove_all(root); }
  void write(const fs::path& path, const std::vector<uint8_t>& bytes) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void png(const std::string& name, uint32_t w, uint32_t h) const {
    std::vector<uint8_t> px(size_t(w) * h * 4, uint8_t(w));
    write(app / name, png_encode(w, h, px));
  }
  AppBundle bundle(std::vector<std::pair<std::string, PlistValue>> info = {}) const {
    PlistDict d;
    for (auto& [k, v] : info) d.set(k, std::move(v));
    AppBundle b;
    b.folder = app;
    b.info_plist = PlistValue(std::move(d));
    b.sandbox = root / "sandbox" / "id";
    return b;
  }
};

PlistValue strings(std::vector<std::string> items) {
  PlistArray a;
  for (std::string& s : items) a.push_back(PlistValue(std::move(s)));
  return PlistValue(std::move(a));
}

uint32_t found_width(const AppBundle& b) {
  std::optional<CgImageState> icon = app_icon_find(b);
  return icon ? icon->width : 0;
}

TEST(UiAppIcon, CandidateNamesInOrder) {
  IconFolder f;
  PlistDict primary;
  primary.set("CFBundleIconFiles", strings({"A", "B"}));
  PlistDict icons;
  icons.set("CFBundlePrimaryIcon", PlistValue(std::move(primary)));
  std::vector<std::string> names =
      app_icon_candidates(f.bundle({{"CFBundleIconFile", "E"},
                                    {"CFBundleIconFiles", strings({"D"})},
                                    {"CFBundleIcons~ipad", "not a dictionary"},
                                    {"CFBundleIcons", PlistValue(std::move(icons))}}));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "D", "E", "Icon.png", "Icon@2x.png", "Icon-72.png",
                                             "iTunesArtwork"}));
}

TEST(UiAppIcon, LargestSquarePngWins) {
  {
    IconFolder f;  // a name without extension, shipped as .png and @2x.png
    f.png("Small.png", 29, 29);
    f.png("Small@2x.png", 58, 58);
    EXPECT_EQ(found_width(f.bundle({{"CFBundleIconFiles", strings({"Small"})}})), 58u);
  }
  {
    IconFolder f;  // the fallback names alone
    f.png("Icon.png", 57, 57);
    f.png("Icon@2x.png", 114, 114);
    EXPECT_EQ(found_width(f.bundle()), 114u);
  }
  {
    IconFolder f;  // not square, not PNG: never chosen
    f.png("Icon.png", 57, 60);
    f.write(f.app / "iTunesArtwork", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'});
    EXPECT_EQ(found_width(f.bundle()), 0u);
    f.png("Icon-72.png", 72, 72);
    EXPECT_EQ(found_width(f.bundle()), 72u);
  }
  {
    IconFolder f;  // equal sizes: the first found stays
    std::vector<uint8_t> px(16 * 16 * 4, 7);
    f.write(f.app / "First.png", png_encode(16, 16, px));
    f.png("Icon.png", 16, 16);
    std::optional<CgImageState> icon = app_icon_find(f.bundle({{"CFBundleIconFile", "First.png"}}));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixels[0], 7);
  }
}

TEST(UiAppIcon, NamesLeadingOutOfTheAppFolderAreSkipped) {
  IconFolder f;
  f.png("../Outside.png", 64, 64);
  f.png("../linked/Far.png", 80, 80);
  fs::create_directory_symlink(f.root / "linked", f.app / "Linked");
  std::string absolute = (f.root / "Outside.png").string();
  f.png("Icon.png", 20, 20);
  EXPECT_EQ(found_width(f.bundle({{"CFBundleIconFiles", strings({"../Outside.png", absolute, "Linked/Far.png"})}})),
            20u);
}

TEST(UiAppIcon, ShrinkAveragesBoxes) {
  // 512 to 256: every output pixel the truncated mean of a 2 × 2 block.
  CgImageState big;
  big.width = big.height = 512;
  big.pixels.resize(512 * 512 * 4);
  for (uint32_t y = 0; y < 512; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      for (int k = 0; k < 4; ++k) big.pixels[(y * 512 + x) * 4 + k] = uint8_t((x + y) % 2 ? 101 : k * 10);
  CgImageState s = app_icon_shrink(big, 256);
  ASSERT_EQ(s.width, 256u);
  ASSERT_EQ(s.pixels.size(), 256u * 256 * 4);
  EXPECT_EQ(s.pixels[0], 50);  // (0 + 101 + 101 + 0) / 4, truncated
  EXPECT_EQ(s.pixels[3], 65);  // (30 + 101 + 101 + 30) / 4 = 65.5
  // 300 to 256: boxes of one or two source columns; a two-pixel box averages, a one-pixel box copies.
  CgImageState odd;
  odd.width = odd.height = 300;
  odd.pixels.resize(300 * 300 * 4);
  for (uint32_t y = 0; y < 300; ++y)
    for (uint32_t x = 0; x < 300; ++x) odd.pixels[(y * 300 + x) * 4] = uint8_t(x);
  CgImageState t = app_icon_shrink(odd, 256);
  ASSERT_EQ(t.width, 256u);
  // d = 300 / 256 = 1.171875: column 0 covers [0, 1), column 5 covers [5, 7), the last [298, 300).
  EXPECT_EQ(t.pixels[0], 0);
  EXPECT_EQ(t.pixels[5 * 4], 5);  // (5 + 6) / 2, truncated
  EXPECT_EQ(t.pixels[255 * 4], 42);  // (298 + 299) / 2 in bytes: (42 + 43) / 2
  // Not below the width: the icon itself.
  EXPECT_EQ(app_icon_shrink(odd, 300).pixels, odd.pixels);
  EXPECT_EQ(app_icon_shrink(odd, 400).width, 300u);
}

TEST(UiAppIcon, FileBesideTheSandboxFolder) {
  IconFolder f;
  EXPECT_EQ(ui_app_icon_file_path(f.bundle({{"CFBundleIdentifier", "com.x.game"}})),
            f.root / "sandbox" / "com.x.game.icon.png");
  EXPECT_EQ(ui_app_icon_file_path(f.bundle()), f.root / "sandbox" / ".icon.png");
  AppBundle plain = f.bundle();
  plain.sandbox = "id";
  EXPECT_EQ(ui_app_icon_file_path(plain), fs::path(".icon.png"));
}

}  // namespace
}  // namespace vh

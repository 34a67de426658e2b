// `check` over real executables made by the platform's tools (skipped when they are absent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli/emulator.h"
#include "app/app.h"
#include "core_env.h"

namespace vh {
namespace {

std::filesystem::path fixtures() {
  if (const char* env = std::getenv("VH_FIXTURES")) return std::filesystem::path(env) / "macho";
  return std::filesystem::path(VH_FIXTURES_DIR) / "macho";
}

TEST(CheckFixtures, ListsTheUnimplementedImportsSortedOnce) {
  for (const char* name : {"test-arm32", "fat-armv7-arm64"}) {
    auto file = fixtures() / name;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no fixtures at " << fixtures();
    test::TempApp app;
    std::filesystem::copy_file(file, app.root / "Test.app" / "Test", std::filesystem::copy_options::overwrite_existing);
    auto image = macho_parse(app.root / "Test.app" / "Test");
    ASSERT_TRUE(image) << name;
    std::set<std::string> imports;
    for (const MachOSymbol& s : image->symbols)
      if (s.is_import()) imports.insert(s.name);
    std::ostringstream out;
    auto failure = cli_check_app(LoadedApp{app.bundle(), std::move(*image)}, out);
    ASSERT_FALSE(failure) << name << ": " << *failure;
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ok: the app loads");
    lines.pop_back();
    // The missing imports first, then the selectors no class answers: each list sorted, each name once.
    auto selectors = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("not implemented: ", 0) != 0; });
    for (auto [from, to] : {std::pair{lines.begin(), selectors}, std::pair{selectors, lines.end()}}) {
      EXPECT_TRUE(std::is_sorted(from, to));
      EXPECT_EQ(std::adjacent_find(from, to), to);
    }
    for (auto l = lines.begin(); l != selectors; ++l) EXPECT_TRUE(imports.count(l->substr(17))) << name << ": " << *l;
    for (auto l = selectors; l != lines.end(); ++l) EXPECT_EQ(l->rfind("no method answers: ", 0), 0u) << *l;
    // Both call printf through a lazy pointer, which no host function answers yet or does.
    EXPECT_GE(imports.count("_printf"), 1u);
  }
}

}  // namespace
}  // namespace vh

// `check` over the guest toolchain's own executables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli/emulator.h"
#include "app/app.h"
#include "core_env.h"
#include "macho/objdump_view.h"

namespace vh {
namespace {

TEST(CheckFixtures, ListsTheUnimplementedImportsSortedOnce) {
  for (const char* name : {"ToolC", "ToolFat"}) {
    if (std::string why = test::toolchain_fixture_missing(name); !why.empty()) GTEST_SKIP() << why;
    auto file = test::toolchain_executable(name);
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
    // Both call printf through a lazy pointer.
    EXPECT_GE(imports.count("_printf"), 1u);
  }
}

}  // namespace
}  // namespace vh

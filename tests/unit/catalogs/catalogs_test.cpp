// Every guest name in a library's catalog (its modules' functions and data symbols) is offered by
// an export list of the guest SDK, the lists the guest linker resolves imports against; one test
// per library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "runtime/process/catalog.h"

namespace vh {
namespace {

// Each exported symbol with the list that names it.
const std::map<std::string, std::string>& exported() {
  static const std::map<std::string, std::string> names = [] {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(VH_SOURCE_DIR "/tests/sdk/exports")) {
      if (entry.path().extension() != ".txt") continue;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        out.emplace(line, entry.path().filename().string());
      }
    }
    return out;
  }();
  return names;
}

struct Library {
  const char* name;
  LibraryCatalog (*catalog)();
};

constexpr Library kLibraries[] = {
    {"objc", objc_catalog},   {"libc", libc_catalog},   {"cxx", cxx_catalog},         {"foundation", foundation_catalog},
    {"cf", cf_catalog},       {"cg", cg_catalog},       {"audio", audio_catalog},     {"uikit", uikit_catalog},
    {"gles", gles_catalog},   {"xml", xml_catalog},     {"data", data_catalog},       {"media", media_catalog},
    {"offline", offline_catalog},
};

class CatalogTest : public testing::TestWithParam<Library> {};

TEST_P(CatalogTest, EveryNameIsExported) {
  const LibraryCatalog catalog = GetParam().catalog();
  ASSERT_FALSE(exported().empty());
  std::set<std::string> seen;
  size_t names = 0;
  for (const ModuleTables& m : catalog.modules) {
    auto check = [&](std::string_view name) {
      ++names;
      EXPECT_TRUE(seen.insert(std::string(name)).second) << name << " is in the catalog twice";
      EXPECT_TRUE(exported().contains(std::string(name)))
          << name << " (module " << m.module << ") is in no export list";
    };
    if (m.functions)
      for (const HostFunctionEntry& e : m.functions()) check(e.name);
    if (m.data_symbols)
      for (const DataSymbolEntry& e : m.data_symbols()) check(e.name);
  }
  EXPECT_GT(names + catalog.classes.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CatalogTest, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<Library>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh

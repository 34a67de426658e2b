// Each library's catalog against its own parts of the guest export lists (the files of its folder's
// exports/, the lists the guest linker resolves imports against), both ways: every function and
// data symbol the catalog answers is listed by the library's parts, and every name its parts list
// is answered by the catalog, a function, a data symbol or one of its classes (the class, its
// metaclass or its exception type). A name listed so that apps link but answered by no library is
// marked `# unanswered`, and no catalog may answer it. A module is named after the guest library
// whose names it answers (its install name, the part's file name): every name of a module is
// listed in the part of that name. One test per library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "runtime/guestcode/guest_code.h"
#include "runtime/process/catalog.h"

namespace vh {
namespace {

const std::filesystem::path kRuntime = VH_SOURCE_DIR "/src/runtime";

struct Listed {
  std::string part;  // the part's file, <install name>.txt
  bool unanswered = false;
};

// The names a library's parts list.
std::map<std::string, Listed> listed_by(std::string_view library) {
  std::map<std::string, Listed> out;
  const std::filesystem::path folder = kRuntime / library / "exports";
  if (!std::filesystem::is_directory(folder)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const size_t hash = line.find('#');
      std::string name = line.substr(0, hash);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty() || name[0] == '@') continue;
      const bool unanswered = hash != std::string::npos && line.find("unanswered", hash) != std::string::npos;
      out.emplace(name, Listed{entry.path().filename().string(), unanswered});
    }
  }
  return out;
}

// Every name a catalog answers: its functions and data symbols, and its classes' three symbols.
std::set<std::string> answered_by(const LibraryCatalog& catalog) {
  std::set<std::string> out;
  for (const ModuleTables& m : catalog.modules) {
    if (m.functions)
      for (const HostFunctionEntry& e : m.functions()) out.emplace(e.name);
    if (m.data_symbols)
      for (const DataSymbolEntry& e : m.data_symbols()) out.emplace(e.name);
  }
  for (HostClassTable table : catalog.classes)
    for (const HostClassDescriptor& c : table)
      for (const char* prefix : {"_OBJC_CLASS_$_", "_OBJC_METACLASS_$_", "_OBJC_EHTYPE_$_"})
        out.insert(prefix + std::string(c.name));
  return out;
}

// The names every library answers. The linker also answers the names of its placed ARM routines
// (the division helpers have no host function), which the checks below count as answered.
const std::set<std::string>& answered_by_any() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    for (const LibraryCatalog& catalog : process_catalogs()) out.merge(answered_by(catalog));
    return out;
  }();
  return names;
}

// Every library with export lists is one the process joins: a library no catalog names would
// escape the checks below, and its names would link and then stop at run time as unimplemented.
TEST(Catalogs, EveryLibraryWithExportListsIsJoined) {
  std::set<std::string> joined;
  for (const ProcessLibrary& library : process_libraries()) joined.insert(library.folder);
  size_t folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kRuntime)) {
    if (!std::filesystem::is_directory(entry.path() / "exports")) continue;
    ++folders;
    EXPECT_TRUE(joined.contains(entry.path().filename().string()))
        << "src/runtime/" << entry.path().filename().string() << " has export lists but no catalog of the process names it";
  }
  EXPECT_EQ(folders, joined.size()) << "a library the process joins has no export lists";
}

class CatalogTest : public testing::TestWithParam<ProcessLibrary> {};

TEST_P(CatalogTest, EveryNameIsInTheLibrarysParts) {
  const LibraryCatalog catalog = GetParam().catalog();
  const std::map<std::string, Listed> listed = listed_by(GetParam().folder);
  ASSERT_FALSE(listed.empty());
  std::set<std::string> seen;
  size_t names = 0;
  for (const ModuleTables& m : catalog.modules) {
    auto check = [&](std::string_view name) {
      ++names;
      EXPECT_TRUE(seen.insert(std::string(name)).second) << name << " is in the catalog twice";
      auto it = listed.find(std::string(name));
      EXPECT_TRUE(it != listed.end()) << name << " (module " << m.module << ") is in none of the library's parts";
      if (it != listed.end()) {
        EXPECT_FALSE(it->second.unanswered) << name << " is answered, not unanswered";
        EXPECT_EQ(it->second.part, std::string(m.module) + ".txt")
            << name << " of module " << m.module << " is listed for another guest library";
      }
    };
    if (m.functions)
      for (const HostFunctionEntry& e : m.functions()) check(e.name);
    if (m.data_symbols)
      for (const DataSymbolEntry& e : m.data_symbols()) check(e.name);
  }
  EXPECT_GT(names + catalog.classes.size(), 0u);
}

TEST_P(CatalogTest, EveryNameOfTheLibrarysPartsIsAnswered) {
  const std::set<std::string> answered = answered_by(GetParam().catalog());
  for (const auto& [name, listed] : listed_by(GetParam().folder)) {
    if (listed.unanswered)
      EXPECT_FALSE(answered_by_any().contains(name) || guestcode_fast_path(name)) << name << " (" << listed.part << ") is marked unanswered";
    else
      EXPECT_TRUE(answered.contains(name) || guestcode_fast_path(name))
          << name << " (" << listed.part << ") is answered by another library or none";
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CatalogTest, testing::ValuesIn(process_libraries()),
                         [](const testing::TestParamInfo<ProcessLibrary>& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace vh

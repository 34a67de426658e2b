// Host-side checks of the LLVM library's tables and short-string capacities.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "runtime/cxx/demangle.h"
#include "runtime/cxx/libcxx.h"
#include "runtime/cxx/libcxx_io.h"

namespace vh {
namespace {

// Every table name demangles, is defined once and stands in the library's own export list.
TEST(LibcxxNames, EveryTableNameDemanglesIsUniqueAndIsExported) {
  std::ifstream list(VH_SOURCE_DIR "/src/runtime/cxx/exports/libcxx.txt");
  std::set<std::string> exported;
  for (std::string line; std::getline(list, line);) exported.insert(line);
  std::vector<std::string> names;
  for (const HostFunctionEntry& e : cxx_libcxx_functions()) names.emplace_back(e.name);
  for (const DataSymbolEntry& e : cxx_libcxx_data_symbols()) names.emplace_back(e.name);
  for (const HostFunctionEntry& e : cxx_libcxx_io_functions()) names.emplace_back(e.name);
  for (const DataSymbolEntry& e : cxx_libcxx_io_data_symbols()) names.emplace_back(e.name);
  std::set<std::string> seen;
  for (const std::string& name : names) {
    EXPECT_TRUE(seen.insert(name).second) << "defined twice: " << name;
    EXPECT_TRUE(exported.count(name)) << "not in the export list: " << name;
    EXPECT_TRUE(cxx_demangle(name.substr(1))) << "rejected: " << name;
  }
}

TEST(LibcxxStrings, RecommendedCapacities) {
  struct Case {
    uint64_t n;
    uint32_t char_size;
    uint64_t capacity;
  } cases[] = {{0, 1, 10}, {10, 1, 10}, {11, 1, 15}, {15, 1, 15}, {16, 1, 31}, {31, 1, 31}, {32, 1, 47},
               {0, 4, 1},  {1, 4, 1},   {2, 4, 3},   {3, 4, 3},   {4, 4, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(sso_recommended_capacity(c.n, c.char_size), c.capacity) << c.n << " of size " << c.char_size;
  // The capacity word of a buffer is the buffer's character count with bit 0 set.
  EXPECT_EQ((sso_recommended_capacity(11, 1) + 1) | 1, 17u);
  EXPECT_EQ((sso_recommended_capacity(20, 1) + 1) | 1, 33u);
  EXPECT_EQ((sso_recommended_capacity(2, 4) + 1) | 1, 5u);
  EXPECT_EQ(sso_max_size(1), 0x7FFFFFEFu);
  EXPECT_EQ(sso_max_size(4), 0x1FFFFFFBu);
}

}  // namespace
}  // namespace vh

// Host-side checks of the C++ runtime: every guest name of its tables demangles and is defined
// once, the string capacity rules, and the guest layouts the app's own code relies on.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "runtime/cxx/demangle.h"
#include "runtime/cxx/exception.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/cxx/stream.h"
#include "runtime/cxx/string.h"
#include "runtime/cxx/support.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/objc/unwind.h"

namespace vh {
namespace {

std::vector<std::string> table_names() {
  std::vector<std::string> names;
  for (auto functions : {cxx_exception_functions(), cxx_typeinfo_functions(), cxx_support_functions(),
                         cxx_stdexcept_functions(), cxx_string_functions(), cxx_stream_functions(),
                         cxx_stream_io_functions(), cxx_stream_file_functions(), cxx_locale_functions()})
    for (const HostFunctionEntry& e : functions) names.emplace_back(e.name);
  for (auto data : {cxx_typeinfo_data_symbols(), cxx_support_data_symbols(), cxx_stdexcept_data_symbols(),
                    cxx_string_data_symbols(), cxx_stream_data_symbols(), cxx_locale_data_symbols()})
    for (const DataSymbolEntry& e : data) names.emplace_back(e.name);
  return names;
}

// A misspelt name would bind the app's import to the unimplemented stub instead.
TEST(CxxNames, EveryTableNameDemanglesIsUniqueAndIsExported) {
  std::ifstream list(VH_SOURCE_DIR "/src/runtime/cxx/exports/libstdcxx.txt");
  std::set<std::string> exported;
  for (std::string line; std::getline(list, line);) exported.insert(line);
  std::set<std::string> seen;
  for (const std::string& name : table_names()) {
    EXPECT_TRUE(seen.insert(name).second) << "defined twice: " << name;
    EXPECT_TRUE(exported.count(name)) << "not in the export list: " << name;
    ASSERT_EQ(name[0], '_') << name;
    std::string symbol = name.substr(1);  // the Mach-O underscore
    if (symbol.rfind("_Z", 0) == 0) {
      EXPECT_TRUE(cxx_demangle(symbol)) << "rejected: " << name;
    }
  }
  EXPECT_GT(seen.size(), 200u);
}

TEST(CxxNames, TheDemanglerShowsTypesAndRefusesWhatItCannotParse) {
  EXPECT_EQ(cxx_demangle_type_name("St12out_of_range"), "std::out_of_range");
  EXPECT_EQ(cxx_demangle_type_name("4Boom"), "Boom");
  EXPECT_EQ(cxx_demangle_type_name("\xff not a name"), "\xff not a name");
  EXPECT_FALSE(cxx_demangle(""));
  EXPECT_FALSE(cxx_demangle(std::string("_Z1fv\0x", 7)));
  EXPECT_FALSE(cxx_demangle("_Z" + std::string(kCxxDemangleMaxLength, 'v')));
}

TEST(CxxStrings, CapacityRules) {
  struct Case {
    uint64_t request, old, narrow, wide;
  } cases[] = {
      {5000, 0, 8163, 5000},    // a new rep from 5000 bytes: page rounding
      {11, 10, 20, 20},         // one more than the capacity: doubling
      {25, 10, 25, 25},         // more than double: the request
      {3, 100, 3, 3},           // shrinking: the request
      {4067, 0, 4067, 4067},    // block and overhead exactly one page
      {4068, 0, 8163, 4068},    // one byte more: a whole page more
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cxx_string_capacity_rule(c.request, c.old), c.narrow) << c.request << " over " << c.old;
    EXPECT_EQ(cxx_wstring_capacity_rule(c.request, c.old), c.wide) << c.request << " over " << c.old;
  }
  // Sizes computed in 64 bits stay above the maximum instead of wrapping.
  EXPECT_GT(cxx_string_capacity_rule(0x100000005ull, 8), kStringMaxCapacity);
}

TEST(CxxLayouts, OffsetsOfTheGuestStructures) {
  // CowStringRep: length, capacity, count, then the characters.
  EXPECT_EQ(kRepLength, 0u);
  EXPECT_EQ(kRepCapacity, 4u);
  EXPECT_EQ(kRepCount, 8u);
  EXPECT_EQ(kRepChars, 12u);
  // ExceptionHeader words of a C++ throw.
  EXPECT_EQ(kExcObject, 32u);
  EXPECT_EQ(kExcTypeInfo, 36u);
  EXPECT_EQ(kExcDestructor, 40u);
  EXPECT_EQ(kExcCatchPointer, 44u);
  EXPECT_EQ(kExceptionHeaderSize, 48u);
  EXPECT_EQ(kCxxExceptionClass, 0x474E5543432B2B00ull);
  // type_info kinds.
  EXPECT_EQ(kTiName, 4u);
  EXPECT_EQ(kTiSiBase, 8u);
  EXPECT_EQ(kTiVmiCount, 12u);
  EXPECT_EQ(kTiVmiBases, 16u);
  EXPECT_EQ(kTiPointerFlags, 8u);
  EXPECT_EQ(kTiPointee, 12u);
  // List and tree nodes.
  EXPECT_EQ(kListPrev, 4u);
  EXPECT_EQ(kRbParent, 4u);
  EXPECT_EQ(kRbLeft, 8u);
  EXPECT_EQ(kRbRight, 12u);
  EXPECT_EQ(kCxxNodeStepLimit, 67108864u);
}

}  // namespace
}  // namespace vh

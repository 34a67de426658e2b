// The OpenGL ES 1.1 symbol table and the query entry points: 95 names of their own, none defined twice
// across the OpenGL ES modules, each offered by the SDK's export list.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "runtime/gles/es1.h"
#include "runtime/gles/tex.h"
#include "runtime/gles/gl_entry.h"

namespace vh {
namespace {

TEST(Es1Table, NinetyFiveNamesDefinedOnceAndExported) {
  std::ifstream in(VH_SOURCE_DIR "/src/runtime/gles/exports/OpenGLES.txt");
  ASSERT_TRUE(in);
  std::set<std::string> exported;
  for (std::string line; std::getline(in, line);)
    exported.insert(line);
  EXPECT_EQ(gles_es1_functions().size(), 95u);
  EXPECT_EQ(gles_query_functions().size(), 7u);
  std::set<std::string> seen;
  for (auto table : {gles_functions(), gles_es1_functions(), gles_query_functions(), gles_texture_functions(),
                     gles_compressed_texture_functions()})
    for (const HostFunctionEntry& e : table) {
      std::string name(e.name);
      EXPECT_TRUE(seen.insert(name).second) << name << " is registered twice";
      EXPECT_TRUE(exported.contains(name)) << name << " is missing from the export list";
    }
}

}  // namespace
}  // namespace vh

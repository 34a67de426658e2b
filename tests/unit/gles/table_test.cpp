// The OpenGL ES symbol table: every guest name registered once, each one offered to the guest
// linker by the SDK's export list, and the identity strings the device reports.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "runtime/gles/gl_entry.h"
#include "runtime/gles/gl_entry_internal.h"

namespace vh {
namespace {

TEST(GlesTable, NamesAreUniqueAndExported) {
  std::ifstream in(VH_SOURCE_DIR "/src/runtime/gles/exports/OpenGLES.txt");
  ASSERT_TRUE(in);
  std::set<std::string> exported;
  for (std::string line; std::getline(in, line);) exported.insert(line);
  std::set<std::string> seen;
  for (const HostFunctionEntry& e : gles_functions()) {
    std::string name(e.name);
    EXPECT_TRUE(seen.insert(name).second) << name << " is registered twice";
    EXPECT_TRUE(name.starts_with("_gl")) << name;
    EXPECT_TRUE(exported.contains(name)) << name << " is missing from the export list";
    EXPECT_NE(e.function, nullptr) << name;
  }
  // Aliases share one host function with their plain name.
  auto find = [&](std::string_view n) {
    for (const HostFunctionEntry& e : gles_functions())
      if (e.name == n) return e.function;
    return HostFn{};
  };
  EXPECT_EQ(find("_glBindFramebufferOES"), find("_glBindFramebuffer"));
  EXPECT_EQ(find("_glBlendEquationSeparateOES"), find("_glBlendEquationSeparate"));
  EXPECT_EQ(find("_glRenderbufferStorageOES"), find("_glRenderbufferStorage"));
}

TEST(GlesTable, ExtensionListsHaveTheDevicesLengths) {
  EXPECT_EQ(kGlExtensionsEs1.size(), 636u);
  EXPECT_EQ(kGlExtensionsEs2.size(), 510u);
  EXPECT_FALSE(kGlExtensionsEs1.ends_with(" "));
  EXPECT_EQ(kGlExtensionsEs1.find("  "), std::string_view::npos);
  EXPECT_EQ(kGlExtensionsEs2.find("  "), std::string_view::npos);
}

}  // namespace
}  // namespace vh

#include "common/zip.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipSafeName, RefusesNamesThatLeaveTheDestination) {
  struct Case {
    const char* name;
    const char* safe;  // nullptr: refused
  } cases[] = {
      {"Payload/Game.app/Info.plist", "Payload/Game.app/Info.plist"},
      {"Payload/Game.app/", "Payload/Game.app"},
      {"a/./b//c", "a/b/c"},
      {"a/../b", "b"},
      {"a\\b", "a/b"},
      {"../evil", nullptr},
      {"a/../../evil", nullptr},
      {"a\\..\\..\\evil", nullptr},
      {"/etc/x", nullptr},
      {"\\x", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"C:\\x", nullptr},
      {"c:x", nullptr},
      {"a/C:/x", nullptr},
  };
  for (const auto& c : cases) {
    auto safe = vh::zip_safe_name(c.name);
    if (c.safe) {
      ASSERT_TRUE(safe.has_value()) << c.name;
      EXPECT_EQ(*safe, c.safe) << c.name;
    } else {
      EXPECT_FALSE(safe.has_value()) << c.name;
    }
  }
  EXPECT_FALSE(vh::zip_safe_name(std::string_view("a\0b", 3)).has_value());
}

}  // namespace

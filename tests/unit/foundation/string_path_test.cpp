#include "runtime/foundation/string_path.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using PathOp = std::string (*)(std::string_view);

TEST(StringPath, OperationTables) {
  struct Case {
    PathOp op;
    const char* name;
    const char* in;
    const char* want;
  } cases[] = {
      {ns_path_last_component, "last", "/a/b/", "b"},
      {ns_path_last_component, "last", "/", "/"},
      {ns_path_last_component, "last", "///", "/"},
      {ns_path_last_component, "last", "", ""},
      {ns_path_last_component, "last", "x/\xC3\xA9//", "\xC3\xA9"},
      {ns_path_extension, "ext", "/x/archive.tar.gz", "gz"},
      {ns_path_extension, "ext", ".profile", ""},
      {ns_path_extension, "ext", "name.", ""},
      {ns_path_extension, "ext", "a.b/c", ""},
      {ns_path_extension, "ext", "a/b.txt//", "txt"},
      {ns_path_delete_extension, "delext", "/a/b.txt/", "/a/b"},
      {ns_path_delete_extension, "delext", "a/.hidden", "a/.hidden"},
      {ns_path_delete_extension, "delext", "/", "/"},
      {ns_path_delete_extension, "delext", "//", "/"},
      {ns_path_delete_extension, "delext", "a.b/c", "a.b/c"},
      {ns_path_delete_last_component, "dellast", "/a/b/", "/a"},
      {ns_path_delete_last_component, "dellast", "/a", "/"},
      {ns_path_delete_last_component, "dellast", "a", ""},
      {ns_path_delete_last_component, "dellast", "a//b", "a/"},
      {ns_path_delete_last_component, "dellast", "/", "/"},
      {ns_path_delete_last_component, "dellast", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(c.in), c.want) << c.name << "(" << c.in << ")";
}

TEST(StringPath, Join) {
  const char* cases[][3] = {{"/a/", "/b", "/a/b"}, {"/", "b", "/b"}, {"a", "", "a"},
                            {"", "/b", "/b"},      {"a/", "", "a/"}, {"///", "//c", "/c"}, {"", "d/", "d/"}};
  for (auto& c : cases) EXPECT_EQ(ns_path_join(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
  // stringByAppendingPathComponent: drops the component's trailing slashes.
  const char* appended[][3] = {{"usr", "bin/", "usr/bin"}, {"", "bin//", "bin"}, {"usr", "/", "usr"},
                               {"/", "/", "/"},           {"", "//", "/"},      {"a/", "", "a/"}};
  for (auto& c : appended) EXPECT_EQ(ns_path_append_component(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}

TEST(StringPath, PercentEscapes) {
  EXPECT_EQ(ns_percent_encode("a b%\xC3\xA9"), "a%20b%25%C3%A9");
  EXPECT_EQ(ns_percent_encode("~#/?!$&'()*+,-.:;=@_"), "~#/?!$&'()*+,-.:;=@_");
  EXPECT_EQ(ns_percent_decode("a%20b"), "a b");
  EXPECT_EQ(ns_percent_decode("%41%42%c3%a9"), "AB\xC3\xA9");
  for (const char* bad : {"100%", "%zz", "%+5", "%C3", "%4", "a%"})
    EXPECT_EQ(ns_percent_decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vh

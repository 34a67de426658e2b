// The host side of the file manager's listings and walks, on a real sandbox folder: host names
// that are not UTF-8, the merge of table links into listings, byte order, and walks through links
// that lead back up; and the unique-string layout of the process information.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../objc/objc_test_env.h"
#include "runtime/foundation/fileman.h"
#include "runtime/foundation/process_info.h"

namespace vh {
namespace {

namespace fsys = std::filesystem;

class FilemanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vh-fileman-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    work = tmpl;
    fsys::create_directories(work / "Game.app");
    env.fs = fs_new(work / "Game.app", work / "box", "Game.app", "Game");
    docs = env.fs.home_path + "/Documents";
  }
  void TearDown() override { fsys::remove_all(work); }
  void touch(const std::string& rel) { std::ofstream(work / "box" / "Documents" / rel) << "x"; }
  std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
  }

  ObjcTestEnv env;
  fsys::path work;
  std::string docs;
};

TEST_F(FilemanTest, ListingSortsByBytesMergesLinksAndReplacesBadNames) {
  touch("b");
  touch("a");
  touch("ab");
  touch("\xC3\xA9");
  touch("n\xFF");
  ASSERT_TRUE(fs_create_symlink(env.fs, docs + "/link", "a"));
  ASSERT_TRUE(fs_create_symlink(env.fs, docs + "/B", "b"));
  auto names = ns_directory_listing(env, docs);
  ASSERT_TRUE(names);
  EXPECT_EQ(joined(*names), "B,a,ab,b,link,n\xEF\xBF\xBD,\xC3\xA9");
  EXPECT_FALSE(ns_directory_listing(env, docs + "/a"));      // a file
  EXPECT_FALSE(ns_directory_listing(env, docs + "/none"));   // missing
  EXPECT_FALSE(ns_directory_listing(env, "/"));              // virtual
}

TEST_F(FilemanTest, WalkIsPreOrderAndEndsAtLinksBackUp) {
  fsys::create_directories(work / "box" / "Documents" / "w" / "a" / "deep");
  touch("w/b");
  touch("w/a/x");
  ASSERT_TRUE(fs_create_symlink(env.fs, docs + "/w/a/up", ".."));
  ASSERT_TRUE(fs_create_symlink(env.fs, docs + "/w/a/deep/top", docs + "/w"));
  ASSERT_TRUE(fs_create_symlink(env.fs, docs + "/w/side", "a/deep"));  // not an ancestor: entered
  std::vector<std::string> out;
  ns_collect_subpaths(env, docs + "/w", "", out);
  EXPECT_EQ(joined(out), "a,a/deep,a/deep/top,a/up,a/x,b,side,side/top");
}

TEST(UniqueString, GroupsAndTheClockBefore1970) {
  uint64_t t = 0x0123456789ABCDEFull;
  EXPECT_EQ(ns_unique_string_text(t, false, 0x12345),
            "01234567-89AB-CDEF-2345-B403B45119DD-4242-0123456789AAEEAA");
  EXPECT_EQ(ns_unique_string_text(t, true, 7), "00000000-0000-0000-0007-00045384540F-4242-0000000000000007");
  EXPECT_EQ(ns_unique_string_text(~0ull, false, ~0ull).size(), 58u);
}

}  // namespace
}  // namespace vh

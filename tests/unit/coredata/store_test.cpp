// The store file's host half: the shapes a store file can take, and the writer that replaces the
// file only once the new bytes are all written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/plist.h"
#include "runtime/coredata/coredata.h"

namespace vh {
namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> binary(const PlistValue& v) { return plist_write_binary(v).bytes; }

TEST(CoreDataStoreRead, ShapesOfTheRoot) {
  PlistDict obj;
  obj.set("title", PlistValue("a"));
  PlistDict root;
  root.set("Item", PlistValue(PlistArray{PlistValue(obj), PlistValue("not a dictionary"), PlistValue(obj)}));
  root.set("Scalar", PlistValue("not an array"));
  root.set("Empty", PlistValue(PlistArray{}));
  std::vector<CoreDataStoreEntity> got = coredata_store_read(binary(PlistValue(root))).value();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].entity, "Item");
  EXPECT_EQ(got[0].objects.size(), 2u);
  EXPECT_EQ(*got[0].objects[1].find("title")->as_string(), "a");
  EXPECT_EQ(got[1].entity, "Scalar");
  EXPECT_TRUE(got[1].objects.empty());
  EXPECT_EQ(got[2].entity, "Empty");

  // The XML form reads the same; every unreadable shape is no store, and an empty root one.
  std::vector<uint8_t> xml = plist_write_xml(PlistValue(root)).bytes;
  EXPECT_EQ(coredata_store_read(xml).value().size(), 3u);
  EXPECT_TRUE(coredata_store_read(binary(PlistValue(PlistDict{}))).value().empty());
  for (const std::vector<uint8_t>& bad : {bytes_of(""), bytes_of("garbage"), bytes_of("bplist00\xff\xff"),
                                          binary(PlistValue(PlistArray{PlistValue(root)})), binary(PlistValue("s"))})
    EXPECT_FALSE(coredata_store_read(bad));
}

TEST(CoreDataStoreRead, CutOffFileIsNoStore) {
  PlistDict root;
  root.set("Item", PlistValue(PlistArray{PlistValue(PlistDict{})}));
  std::vector<uint8_t> whole = binary(PlistValue(root));
  for (size_t n = 0; n < whole.size(); n++)
    EXPECT_FALSE(coredata_store_read(std::span(whole).first(n))) << n;
}

class CoreDataWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vh-coredata-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    target_ = dir_ / "store.sqlite";
    std::ofstream(target_, std::ios::binary) << "old";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string content() {
    std::ifstream in(target_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path dir_, target_;
};

TEST_F(CoreDataWriter, ReplacesTheFileAsAWhole) {
  std::vector<uint8_t> data = bytes_of("new bytes");
  EXPECT_EQ(coredata_write_file_atomically(target_, data), "");
  EXPECT_EQ(content(), "new bytes");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "store.sqlite.vh-tmp"));
}

TEST_F(CoreDataWriter, FailedWriteKeepsTheOldFile) {
  std::vector<uint8_t> data = bytes_of("new bytes");
  // Half the bytes reach the disk, then the write fails (a full disk).
  auto cut_off = [](std::FILE* f, std::span<const uint8_t> b) {
    std::fwrite(b.data(), 1, b.size() / 2, f);
    return false;
  };
  EXPECT_NE(coredata_write_file_atomically(target_, data, cut_off), "");
  EXPECT_EQ(content(), "old");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "store.sqlite.vh-tmp"));
  // A folder that cannot take the temporary file fails the same way.
  EXPECT_NE(coredata_write_file_atomically(dir_ / "missing" / "store.sqlite", data), "");
}

}  // namespace
}  // namespace vh

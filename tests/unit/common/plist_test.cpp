#include "common/plist.h"

#include <gtest/gtest.h>

namespace {

using vh::PlistValue;

TEST(Plist, XmlDictionaryKeepsFileOrder) {
  auto r = vh::plist_parse(std::string_view(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>z</key><string>1</string>"
      "<key>a</key><integer>-5</integer></dict></plist>"));
  ASSERT_TRUE(r) << r.error;
  const auto* d = r.value.as_dict();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->size(), 2u);
  EXPECT_EQ(d->entries()[0].first, "z");
  EXPECT_EQ(d->find("a")->as_integer()->as_signed(), -5);
}

}  // namespace

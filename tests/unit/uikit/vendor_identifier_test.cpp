#include <gtest/gtest.h>

#include "runtime/uikit/device.h"

namespace vh {
namespace {

TEST(VendorIdentifier, SharedByTheIdentifiersOfOneVendor) {
  // An empty key leaves both hashes at their offsets.
  EXPECT_EQ(ui_vendor_identifier_text(""), "CBF2DD94-F44E-4C4B-8BF2-EA81EA464C57");
  EXPECT_EQ(ui_vendor_identifier_text("nodots"), ui_vendor_identifier_text("nodots.app"));
  EXPECT_EQ(ui_vendor_identifier_text("com.example.one"), ui_vendor_identifier_text("com.example.two"));
  EXPECT_NE(ui_vendor_identifier_text("com.example.one"), ui_vendor_identifier_text("com.other.one"));
  for (const char* id : {"com.example.one", "a", "org.x.y.z"}) {
    const std::string t = ui_vendor_identifier_text(id);
    ASSERT_EQ(t.size(), 36u) << t;
    EXPECT_EQ(t[14], '4') << t;
    EXPECT_NE(std::string("89AB").find(t[19]), std::string::npos) << t;
  }
}

}  // namespace
}  // namespace vh

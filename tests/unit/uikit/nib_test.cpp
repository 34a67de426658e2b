// Nib instantiation over NIB archives built here: the UIFont and UIColor keys with their defaults,
// and archives (fonts and colours; a button with per-state content and a spinner) cut short or
// with bytes changed, which give objects or a clean fatal stop, never a
// host crash.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "common/panic.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/color.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/nib.h"
#include "uikit_fixture.h"

namespace vh::test {
namespace {

// A NIB archive writer: objects of one class each, values typed as the reader takes them.
struct NibWriter {
  struct Value {
    uint32_t key;
    std::vector<uint8_t> bytes;  // type byte and payload
  };
  std::vector<std::string> keys, classes;
  std::vector<Value> values;
  struct Object {
    uint32_t cls, first, count;
  };
  std::vector<Object> objects;

  static void varint(std::vector<uint8_t>& out, uint64_t n) {
    while (n >= 0x80) {
      out.push_back(uint8_t(n & 0x7F));
      n >>= 7;
    }
    out.push_back(uint8_t(n | 0x80));
  }
  uint32_t key(const std::string& k) {
    for (uint32_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) return i;
    keys.push_back(k);
    return uint32_t(keys.size() - 1);
  }
  uint32_t cls(const std::string& c) {
    for (uint32_t i = 0; i < classes.size(); ++i)
      if (classes[i] == c) return i;
    classes.push_back(c);
    return uint32_t(classes.size() - 1);
  }
  // Starts an object; the values added until the next object are its own.
  uint32_t object(const std::string& c) {
    objects.push_back({cls(c), uint32_t(values.size()), 0});
    return uint32_t(objects.size() - 1);
  }
  void add(const std::string& k, std::vector<uint8_t> bytes) {
    values.push_back({key(k), std::move(bytes)});
    objects.back().count++;
  }
  void ref(const std::string& k, uint32_t object) {
    std::vector<uint8_t> b{10, 0, 0, 0, 0};
    std::memcpy(&b[1], &object, 4);
    add(k, b);
  }
  void real(const std::string& k, double v) {
    std::vector<uint8_t> b(9, 7);
    std::memcpy(&b[1], &v, 8);
    add(k, b);
  }
  void integer(const std::string& k, int8_t v) { add(k, {0, uint8_t(v)}); }
  void data(const std::string& k, const std::string& text) {
    std::vector<uint8_t> b{8};
    varint(b, text.size());
    b.insert(b.end(), text.begin(), text.end());
    add(k, b);
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> table, key_table, value_table, class_table;
    for (const Object& o : objects) {
      varint(table, o.cls);
      varint(table, o.first);
      varint(table, o.count);
    }
    for (const std::string& k : keys) {
      varint(key_table, k.size());
      key_table.insert(key_table.end(), k.begin(), k.end());
    }
    for (const Value& v : values) {
      varint(value_table, v.key);
      value_table.insert(value_table.end(), v.bytes.begin(), v.bytes.end());
    }
    for (const std::string& c : classes) {
      varint(class_table, c.size() + 1);
      varint(class_table, 0);
      class_table.insert(class_table.end(), c.begin(), c.end());
      class_table.push_back(0);
    }
    std::vector<uint8_t> out = {'N', 'I', 'B', 'A', 'r', 'c', 'h', 'i', 'v', 'e'};
    auto word = [&](uint32_t w) {
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    };
    uint32_t offset = 50;
    word(1);
    word(9);
    word(uint32_t(objects.size()));
    word(offset);
    offset += uint32_t(table.size());
    word(uint32_t(keys.size()));
    word(offset);
    offset += uint32_t(key_table.size());
    word(uint32_t(values.size()));
    word(offset);
    offset += uint32_t(value_table.size());
    word(uint32_t(classes.size()));
    word(offset);
    for (const auto* t : {&table, &key_table, &value_table, &class_table}) out.insert(out.end(), t->begin(), t->end());
    return out;
  }
};

// Two fonts and two colours as the top-level objects: the object numbers are fixed by the order.
std::vector<uint8_t> fonts_and_colours() {
  NibWriter w;
  w.object("NSObject");  // 0: the root
  w.ref("UINibTopLevelObjectsKey", 1);
  w.object("NSArray");  // 1
  for (uint32_t i = 2; i <= 5; ++i) w.ref("UINibEncoderEmptyKey", i);
  w.object("UIFont");  // 2: the name says Bold, the size is 0
  w.ref("UIFontName", 6);
  w.real("UIFontPointSize", 0);
  w.object("UIFont");  // 3: no name; the traits say bold
  w.integer("UIFontTraits", 2);
  w.real("UIFontPointSize", 17);
  w.object("UIColor");  // 4: white 0.5, no alpha
  w.real("UIWhite", 0.5);
  w.object("UIColor");  // 5: red with alpha 0.25
  w.real("UIRed", 1);
  w.real("UIAlpha", 0.25);
  w.object("NSString");  // 6
  w.data("NS.bytes", "Helvetica-Bold");
  return w.bytes();
}

// A button with one state's content (through a dictionary keyed by NSNumbers) and a spinner
// archived animating.
std::vector<uint8_t> button_and_spinner() {
  NibWriter w;
  w.object("NSObject");  // 0: the root
  w.ref("UINibTopLevelObjectsKey", 1);
  w.object("NSArray");  // 1
  w.ref("UINibEncoderEmptyKey", 2);
  w.ref("UINibEncoderEmptyKey", 3);
  w.object("UIButton");  // 2
  w.ref("UIButtonStatefulContent", 4);
  w.integer("UIButtonType", 1);
  w.object("UIActivityIndicatorView");  // 3
  w.integer("UIAnimating", 1);
  w.integer("UIActivityIndicatorViewStyle", 2);
  w.object("NSDictionary");  // 4: state 1 -> content 6
  w.ref("UINibEncoderEmptyKey", 5);
  w.ref("UINibEncoderEmptyKey", 6);
  w.object("NSNumber");  // 5
  w.integer("NS.intval", 1);
  w.object("UIButtonContent");  // 6
  w.ref("UITitle", 7);
  w.object("NSString");  // 7
  w.data("NS.bytes", "Go");
  return w.bytes();
}

class NibTest : public UiKitFixture {};

TEST_F(NibTest, FontAndColourKeysTakeTheirDefaults) {
  Environment& e = *env;
  std::vector<GuestAddr> top = ui_nib_instantiate(e, fonts_and_colours(), 0, {}, "test");
  ASSERT_EQ(top.size(), 4u);
  ObjcRuntime& rt = objc_runtime(e);
  const UiFontState* bold_by_name = objc_host_object_get_uifont(rt, top[0]);
  const UiFontState* bold_by_traits = objc_host_object_get_uifont(rt, top[1]);
  ASSERT_TRUE(bold_by_name && bold_by_traits);
  EXPECT_EQ(bold_by_name->name, "Helvetica-Bold");
  EXPECT_EQ(bold_by_name->point_size, 12.0f);
  EXPECT_TRUE(bold_by_name->bold);
  EXPECT_EQ(bold_by_traits->name, "Helvetica");
  EXPECT_EQ(bold_by_traits->point_size, 17.0f);
  EXPECT_TRUE(bold_by_traits->bold);
  const CgColorValue* white = objc_host_object_get_uicolor(rt, top[2]);
  const CgColorValue* red = objc_host_object_get_uicolor(rt, top[3]);
  ASSERT_TRUE(white && red);
  EXPECT_EQ(*white, (CgColorValue{0.5f, 0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(*red, (CgColorValue{1.0f, 0.0f, 0.0f, 0.25f}));

  // A colour with another alpha keeps the components and clamps the alpha; a colour without
  // plain components gives black.
  auto with_alpha = [&](GuestAddr color, float alpha) {
    GuestAddr c = objc_send_message(e, color, objc_intern_selector(e, "colorWithAlphaComponent:"),
                                    {std::bit_cast<uint32_t>(alpha)}).first;
    const CgColorValue* v = objc_host_object_get_uicolor(rt, c);
    return v ? *v : CgColorValue{-1, -1, -1, -1};
  };
  EXPECT_EQ(with_alpha(top[3], 1.5f), (CgColorValue{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(with_alpha(object("UIColor"), 0.5f), (CgColorValue{0.0f, 0.0f, 0.0f, 0.5f}));
}

// Every shortening and a few thousand changed bytes: each instantiation ends with objects or a
// Panic (the fatal guest errors), nothing else.
TEST_F(NibTest, DamagedArchivesEndCleanly) {
  Environment& e = *env;
  auto attempt = [&](const std::vector<uint8_t>& bytes) {
    try {
      ui_nib_instantiate(e, bytes, 0, {}, "damaged");
    } catch (const Panic&) {
    }
  };
  // The undamaged button archive decodes: the damage below starts from a working archive.
  std::vector<GuestAddr> top = ui_nib_instantiate(e, button_and_spinner(), 0, {}, "controls");
  ASSERT_EQ(top.size(), 2u);
  GuestAddr title = objc_send_message(e, top[0], objc_intern_selector(e, "titleForState:"), {1}).first;
  EXPECT_EQ(title ? ns_string_to_utf8(e, title) : "nil", "Go");
  EXPECT_EQ(objc_send_message(e, top[1], objc_intern_selector(e, "isAnimating")).first & 0xff, 1u);

  for (const std::vector<uint8_t>& good : {fonts_and_colours(), button_and_spinner()}) {
    for (size_t n = 0; n < good.size(); ++n) attempt(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
      std::vector<uint8_t> bytes = good;
      seed = seed * 1103515245u + 12345u;
      const size_t at = 10 + (seed >> 8) % (bytes.size() - 10);
      seed = seed * 1103515245u + 12345u;
      bytes[at] = uint8_t(seed >> 16);
      attempt(bytes);
    }
  }
  SUCCEED();
}

}  // namespace
}  // namespace vh::test

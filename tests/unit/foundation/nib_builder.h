// Binary NIB archives built byte by byte for the tests: keys, class names (with fallback
// indices), values and objects, with header counts that may differ from the tables.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vh::test {

using Bytes = std::vector<uint8_t>;

inline void put_u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}
// A varint whose last byte carries the high bit.
inline void put_varint(Bytes& b, uint64_t v) {
  while (v >= 0x80) {
    b.push_back(uint8_t(v & 0x7F));
    v >>= 7;
  }
  b.push_back(uint8_t(v | 0x80));
}

struct NibClass {
  std::string name;  // stored with one NUL
  std::vector<uint32_t> extras;
};
struct NibObject {
  uint64_t cls, first, count;
};

// A NIB archive: the header, then the tables. `values` holds
// each value's bytes after its key index, which `value_keys` gives.
struct NibSpec {
  std::vector<std::string> keys;
  std::vector<NibClass> classes;
  std::vector<std::pair<uint64_t, Bytes>> values;  // (key index, type byte and payload)
  std::vector<NibObject> objects;
  // Header counts that differ from the tables' sizes.
  std::optional<uint32_t> object_count = std::nullopt, value_count = std::nullopt, key_count = std::nullopt,
                          class_count = std::nullopt;

  Bytes build() const {
    Bytes keyt, classt, valuet, objt;
    for (const std::string& k : keys) {
      put_varint(keyt, k.size());
      keyt.insert(keyt.end(), k.begin(), k.end());
    }
    for (const NibClass& c : classes) {
      put_varint(classt, c.name.size() + 1);
      put_varint(classt, c.extras.size());
      for (uint32_t w : c.extras) put_u32(classt, w);
      classt.insert(classt.end(), c.name.begin(), c.name.end());
      classt.push_back(0);
    }
    for (const auto& [k, v] : values) {
      put_varint(valuet, k);
      valuet.insert(valuet.end(), v.begin(), v.end());
    }
    for (const NibObject& o : objects) {
      put_varint(objt, o.cls);
      put_varint(objt, o.first);
      put_varint(objt, o.count);
    }
    Bytes b = {'N', 'I', 'B', 'A', 'r', 'c', 'h', 'i', 'v', 'e'};
    put_u32(b, 1);
    put_u32(b, 9);
    const uint32_t at = 50;
    // The tables lie in the order keys, class names, values, objects.
    uint32_t key_at = at, class_at = key_at + uint32_t(keyt.size()), value_at = class_at + uint32_t(classt.size()),
             object_at = value_at + uint32_t(valuet.size());
    auto table = [&](std::optional<uint32_t> count, size_t n, uint32_t offset) {
      put_u32(b, count.value_or(uint32_t(n)));
      put_u32(b, offset);
    };
    table(object_count, objects.size(), object_at);
    table(key_count, keys.size(), key_at);
    table(value_count, values.size(), value_at);
    table(class_count, classes.size(), class_at);
    for (const Bytes* t : {&keyt, &classt, &valuet, &objt}) b.insert(b.end(), t->begin(), t->end());
    return b;
  }
};

inline Bytes typed(uint8_t type, Bytes payload = {}) {
  payload.insert(payload.begin(), type);
  return payload;
}

}  // namespace vh::test

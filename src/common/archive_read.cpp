#include "common/archive_read.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "common/plist.h"
#include "common/text.h"

namespace vh {

namespace {

constexpr std::string_view kTruncated = "truncated NIB archive";

// A failure text, or nothing; read steps return it up.
using Failure = std::optional<std::string>;

template <class T>
T little_endian(std::span<const uint8_t> b) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); i++) v |= uint64_t(b[i]) << (8 * i);
  if constexpr (std::is_floating_point_v<T>) {
    if constexpr (sizeof(T) == 4) return std::bit_cast<float>(uint32_t(v));
    else return std::bit_cast<double>(v);
  } else {
    return static_cast<T>(v);
  }
}

// Reads tables of one NIB archive, each from its own cursor.
class NibReader {
 public:
  explicit NibReader(std::span<const uint8_t> bytes) : b_(bytes) {}

  Failure varint(uint64_t& cursor, uint64_t& out) {
    auto r = nib_read_varint(b_, cursor);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    out = std::get<uint64_t>(r);
    return std::nullopt;
  }
  Failure bytes(uint64_t& cursor, uint64_t n, std::span<const uint8_t>& out) {
    auto r = nib_read_bytes(b_, cursor, n);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    out = std::get<std::span<const uint8_t>>(r);
    return std::nullopt;
  }
  template <class T>
  Failure fixed(uint64_t& cursor, T& out) {
    std::span<const uint8_t> s;
    if (Failure f = bytes(cursor, sizeof(T), s)) return f;
    out = little_endian<T>(s);
    return std::nullopt;
  }
  static std::string text(std::span<const uint8_t> s) {
    return utf8_lossy(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
  }

  Failure read_value(uint64_t& cursor, uint64_t key_count, ArchiveEntry& out) {
    uint64_t key = 0;
    if (Failure f = varint(cursor, key)) return f;
    if (key >= key_count) return std::string("bad key index in NIB archive");
    out.key = uint32_t(key);
    uint8_t type = 0;
    if (Failure f = fixed(cursor, type)) return f;
    ArchiveValue& v = out.value;
    switch (type) {
      case 0: { int8_t x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_integer(x); break; }
      case 1: { int16_t x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_integer(x); break; }
      case 2: { int32_t x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_integer(x); break; }
      case 3: { int64_t x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_integer(x); break; }
      case 4: v = ArchiveValue::of_bool(false); break;
      case 5: v = ArchiveValue::of_bool(true); break;
      case 6: { float x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_real(x); break; }
      case 7: { double x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_real(x); break; }
      case 8: {
        uint64_t n = 0;
        if (Failure f = varint(cursor, n)) return f;
        std::span<const uint8_t> s;
        if (Failure f = bytes(cursor, n, s)) return f;
        v = ArchiveValue::of_data(std::vector<uint8_t>(s.begin(), s.end()));
        break;
      }
      case 9: v = ArchiveValue::nil(); break;
      case 10: { uint32_t x = 0; if (Failure f = fixed(cursor, x)) return f; v = ArchiveValue::of_ref(x); break; }
      default: return "unknown NIB value type " + std::to_string(type);
    }
    return std::nullopt;
  }

 private:
  std::span<const uint8_t> b_;
};

Failure read_nib(std::span<const uint8_t> bytes, DecodedArchive& a) {
  if (bytes.size() < 50) return std::string("not a NIBArchive");
  const std::vector<uint32_t> h = nib_read_header_words(bytes);
  const uint64_t object_count = h[2], key_count = h[4], value_count = h[6], class_count = h[8];
  NibReader r(bytes);
  // Keys. A huge count ends at the archive's end.
  uint64_t cur = h[5];
  for (uint64_t i = 0; i < key_count; i++) {
    uint64_t n = 0;
    if (Failure f = r.varint(cur, n)) return f;
    std::span<const uint8_t> s;
    if (Failure f = r.bytes(cur, n, s)) return f;
    a.keys.push_back(NibReader::text(s));
  }

  // Class names, each with the indices of its fallback entries.
  std::vector<std::vector<uint32_t>> extras;
  cur = h[9];
  for (uint64_t i = 0; i < class_count; i++) {
    uint64_t len = 0, n_extra = 0;
    if (Failure f = r.varint(cur, len)) return f;
    if (Failure f = r.varint(cur, n_extra)) return f;
    std::vector<uint32_t> words;
    for (uint64_t k = 0; k < n_extra; k++) {
      uint32_t w = 0;
      if (Failure f = r.fixed(cur, w)) return f;
      words.push_back(w);
    }
    std::span<const uint8_t> s;
    if (Failure f = r.bytes(cur, len, s)) return f;
    std::string name = NibReader::text(s);
    while (!name.empty() && name.back() == '\0') name.pop_back();
    a.class_names.push_back(std::move(name));
    extras.push_back(std::move(words));
  }
  for (uint64_t i = 0; i < class_count; i++) {
    std::vector<uint32_t> list{uint32_t(i)};
    for (uint32_t w : extras[i])
      if (w < class_count) list.push_back(w);
    a.class_lists.push_back(std::move(list));
  }

  // Values, before objects: a bad key index wins over an empty archive. The two large tables are
  // read twice: once to check every entry, then into storage reserved for the count just proven
  // to be in the bytes (a header's count alone may claim 2^32 entries).
  for (bool store : {false, true}) {
    if (store) a.values.reserve(value_count);
    cur = h[7];
    for (uint64_t i = 0; i < value_count; i++) {
      ArchiveEntry e;
      if (Failure f = r.read_value(cur, key_count, e)) return f;
      if (store) a.values.push_back(std::move(e));
    }
  }

  for (bool store : {false, true}) {
    if (store) a.objects.reserve(object_count);
    cur = h[3];
    for (uint64_t i = 0; i < object_count; i++) {
      uint64_t cls = 0, first = 0, count = 0;
      if (Failure f = r.varint(cur, cls)) return f;
      if (Failure f = r.varint(cur, first)) return f;
      if (Failure f = r.varint(cur, count)) return f;
      if (cls >= class_count) return std::string("bad class index in NIB archive");
      if (first + count < first || first + count > value_count)
        return std::string("bad value range in NIB archive");
      if (!store) continue;
      ArchiveObject& o = a.objects.emplace_back();
      o.class_list = uint32_t(cls);
      o.first_value = first;
      o.value_count = count;
    }
  }
  if (object_count == 0) return std::string("empty NIB archive");
  a.top = 0;
  a.from_nib = true;
  return std::nullopt;
}

ArchiveValue plist_integer_value(const PlistInteger& i) { return ArchiveValue::of_integer(i.as_signed()); }

Failure read_keyed(std::span<const uint8_t> bytes, DecodedArchive& a) {
  PlistResult read = plist_parse(bytes);
  if (!read) return "keyed archive: " + read.error;
  const PlistDict* root = read.value.as_dict();
  if (!root) return std::string("keyed archive is not a dictionary");
  const PlistValue* archiver = root->find("$archiver");
  if (!archiver || !archiver->as_string() || *archiver->as_string() != "NSKeyedArchiver")
    return std::string("not an NSKeyedArchiver archive");
  const PlistValue* objects_value = root->find("$objects");
  const PlistArray* objects = objects_value ? objects_value->as_array() : nullptr;
  if (!objects) return std::string("keyed archive without $objects");

  // Keys are pooled by text; class-name lists once per description entry.
  std::unordered_map<std::string, uint32_t> key_ids;
  auto key_id = [&](const std::string& k) {
    auto [it, fresh] = key_ids.try_emplace(k, uint32_t(a.keys.size()));
    if (fresh) a.keys.push_back(k);
    return it->second;
  };
  std::unordered_map<uint64_t, uint32_t> lists_by_entry;
  std::unordered_map<std::string, uint32_t> name_ids;
  auto class_list_of = [&](uint64_t entry) -> uint32_t {
    if (auto it = lists_by_entry.find(entry); it != lists_by_entry.end()) return it->second;
    std::vector<uint32_t> list;
    if (entry < objects->size())
      if (const PlistDict* d = (*objects)[entry].as_dict())
        for (std::string& n : keyed_archive_class_names(*d)) {
          auto [it, fresh] = name_ids.try_emplace(n, uint32_t(a.class_names.size()));
          if (fresh) a.class_names.push_back(std::move(n));
          list.push_back(it->second);
        }
    uint32_t id = uint32_t(a.class_lists.size());
    a.class_lists.push_back(std::move(list));
    lists_by_entry.emplace(entry, id);
    return id;
  };
  auto add_values = [&](ArchiveObject& o, const PlistDict& d, bool skip_class) {
    o.first_value = a.values.size();
    for (const auto& [k, v] : d) {
      if (skip_class && k == "$class") continue;
      a.values.push_back(ArchiveEntry{key_id(k), archive_value_from_plist(v)});
    }
    o.value_count = a.values.size() - o.first_value;
  };

  for (const PlistValue& entry : *objects) {
    ArchiveObject o;
    if (const PlistDict* d = entry.as_dict()) {
      const PlistValue* cls = d->find("$class");
      if (cls && cls->as_uid()) {
        o.class_list = class_list_of(cls->as_uid()->value);
        add_values(o, *d, true);
      } else {
        o.plain = ArchiveValue::nil();
      }
    } else if (entry.as_string() && *entry.as_string() == "$null") {
      o.plain = ArchiveValue::nil();
    } else {
      o.plain = archive_value_from_plist(entry);
    }
    a.objects.push_back(std::move(o));
  }

  const PlistValue* top_value = root->find("$top");
  const PlistDict* top = top_value ? top_value->as_dict() : nullptr;
  if (!top) return std::string("keyed archive without $top");
  ArchiveObject t;
  add_values(t, *top, false);
  a.top = a.objects.size();
  a.objects.push_back(std::move(t));
  a.from_nib = false;
  return std::nullopt;
}

ArchiveReadResult finish(Failure f, DecodedArchive&& a) {
  if (f) return std::move(*f);
  return std::move(a);
}

}  // namespace

std::span<const uint32_t> DecodedArchive::object_class_ids(uint64_t object) const {
  if (object >= objects.size() || objects[object].class_list >= class_lists.size()) return {};
  return class_lists[objects[object].class_list];
}

std::vector<std::string> DecodedArchive::object_class_names(uint64_t object) const {
  std::vector<std::string> out;
  for (uint32_t id : object_class_ids(object)) out.push_back(class_names[id]);
  return out;
}

std::span<const ArchiveEntry> DecodedArchive::object_values(uint64_t object) const {
  if (object >= objects.size()) return {};
  const ArchiveObject& o = objects[object];
  return std::span<const ArchiveEntry>(values).subspan(o.first_value, o.value_count);
}

std::optional<ArchiveValue> DecodedArchive::lookup(uint64_t object, std::string_view key) const {
  for (const ArchiveEntry& e : object_values(object))
    if (keys[e.key] == key) return e.value;
  return std::nullopt;
}

std::variant<uint64_t, std::string> nib_read_varint(std::span<const uint8_t> bytes, uint64_t& cursor) {
  uint64_t value = 0;
  for (int k = 0; k < 10; k++) {
    if (cursor >= bytes.size()) return std::string(kTruncated);
    uint8_t b = bytes[cursor++];
    if (k == 9) {
      if (!(b & 0x80)) return std::string("bad varint in NIB archive");
      return value | (uint64_t(b & 1) << 63);
    }
    value |= uint64_t(b & 0x7F) << (7 * k);
    if (b & 0x80) return value;
  }
  return std::string("bad varint in NIB archive");  // not reached: the tenth byte decides
}

std::variant<std::span<const uint8_t>, std::string> nib_read_bytes(std::span<const uint8_t> bytes, uint64_t& cursor,
                                                                   uint64_t n) {
  if (cursor + n < cursor || cursor + n > bytes.size()) return std::string(kTruncated);
  std::span<const uint8_t> out = bytes.subspan(cursor, n);
  cursor += n;
  return out;
}

std::vector<uint32_t> nib_read_header_words(std::span<const uint8_t> bytes) {
  std::vector<uint32_t> words;
  for (size_t i = 0; i < 10; i++) words.push_back(little_endian<uint32_t>(bytes.subspan(10 + 4 * i, 4)));
  return words;
}

ArchiveReadResult nib_archive_read(std::span<const uint8_t> bytes) {
  DecodedArchive a;
  Failure f = read_nib(bytes, a);
  return finish(std::move(f), std::move(a));
}

ArchiveReadResult keyed_archive_parse(std::span<const uint8_t> bytes) {
  DecodedArchive a;
  Failure f = read_keyed(bytes, a);
  return finish(std::move(f), std::move(a));
}

ArchiveReadResult nib_parse(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 10 && std::memcmp(bytes.data(), "NIBArchive", 10) == 0) return nib_archive_read(bytes);
  return keyed_archive_parse(bytes);
}

ArchiveValue archive_value_from_plist(const PlistValue& value) {
  switch (value.kind()) {
    case PlistKind::Array: {
      ArchiveValue a;
      a.kind = ArchiveValue::Kind::Array;
      for (const PlistValue& e : *value.as_array()) a.items.push_back(archive_value_from_plist(e));
      return a;
    }
    case PlistKind::Dictionary: return ArchiveValue::nil();
    case PlistKind::Boolean: return ArchiveValue::of_bool(*value.as_boolean());
    case PlistKind::Data: return ArchiveValue::of_data(*value.as_data());
    case PlistKind::Date: return ArchiveValue::nil();
    case PlistKind::Real: return ArchiveValue::of_real(*value.as_real());
    case PlistKind::Integer: return plist_integer_value(*value.as_integer());
    case PlistKind::String: return ArchiveValue::of_string(*value.as_string());
    case PlistKind::Uid: return ArchiveValue::of_ref(value.as_uid()->value);
  }
  return ArchiveValue::nil();
}

std::vector<std::string> keyed_archive_class_names(const PlistDict& description) {
  std::vector<std::string> names;
  if (const PlistValue* classes = description.find("$classes"))
    if (const PlistArray* list = classes->as_array())
      for (const PlistValue& n : *list)
        if (const std::string* s = n.as_string()) names.push_back(*s);
  if (!names.empty()) return names;
  if (const PlistValue* name = description.find("$classname"))
    if (const std::string* s = name->as_string()) names.push_back(*s);
  return names;
}

std::vector<float> archive_text_numbers(std::string_view text) {
  auto in_run = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; };
  std::vector<float> out;
  size_t i = 0;
  while (i < text.size()) {
    if (!in_run(text[i])) {
      i++;
      continue;
    }
    size_t start = i;
    while (i < text.size() && in_run(text[i])) i++;
    std::string_view run = text.substr(start, i - start);
    // from_chars takes no "+": one leading "+" is dropped by hand, and must not precede a sign.
    if (run[0] == '+') {
      run.remove_prefix(1);
      if (run.empty() || run[0] == '-' || run[0] == '+') continue;
    }
    float v = 0;
    auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::general);
    if (ec == std::errc() && end == run.data() + run.size()) out.push_back(v);
  }
  return out;
}

std::vector<float> archive_value_numbers(const ArchiveValue& value) {
  std::vector<float> out;
  if (value.is(ArchiveValue::Kind::String)) return archive_text_numbers(value.text);
  if (!value.is(ArchiveValue::Kind::Data) || value.data.empty()) return out;
  std::span<const uint8_t> rest = std::span<const uint8_t>(value.data).subspan(1);
  if (value.data[0] == 6) {
    for (size_t i = 0; i + 4 <= rest.size(); i += 4) out.push_back(little_endian<float>(rest.subspan(i, 4)));
  } else if (value.data[0] == 7) {
    for (size_t i = 0; i + 8 <= rest.size(); i += 8)
      out.push_back(static_cast<float>(little_endian<double>(rest.subspan(i, 8))));
  }
  return out;
}

}  // namespace vh

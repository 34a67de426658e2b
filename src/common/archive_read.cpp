#include "common/archive_read.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "common/plist.h"
#include "common/plist_detail.h"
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
// The class-name lists of a keyed archive, made once per description entry ("$objects" member),
// their names pooled by text: both keyed readers share them.
class ClassListPool {
 public:
  std::optional<uint32_t> find(uint64_t entry) const {
    auto it = by_entry_.find(entry);
    return it == by_entry_.end() ? std::nullopt : std::optional<uint32_t>(it->second);
  }
  uint32_t add(DecodedArchive& a, uint64_t entry, std::vector<std::string> names) {
    std::vector<uint32_t> list;
    for (std::string& n : names) {
      auto [it, fresh] = name_ids_.try_emplace(n, uint32_t(a.class_names.size()));
      if (fresh) a.class_names.push_back(std::move(n));
      list.push_back(it->second);
    }
    uint32_t id = uint32_t(a.class_lists.size());
    a.class_lists.push_back(std::move(list));
    by_entry_.emplace(entry, id);
    return id;
  }

 private:
  std::unordered_map<uint64_t, uint32_t> by_entry_;
  std::unordered_map<std::string, uint32_t> name_ids_;
};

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

  Failure read_value(uint64_t& cursor, uint64_t key_count, uint32_t& out_key, ArchiveValue& v) {
    uint64_t key = 0;
    if (Failure f = varint(cursor, key)) return f;
    if (key >= key_count) return std::string("bad key index in NIB archive");
    out_key = uint32_t(key);
    uint8_t type = 0;
    if (Failure f = fixed(cursor, type)) return f;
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
      uint32_t key = 0;
      ArchiveValue v;
      if (Failure f = r.read_value(cur, key_count, key, v)) return f;
      if (store) a.values.push_back(ArchiveEntry{key, a.keep(v)});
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
      o.value_count = uint32_t(count);
    }
  }
  if (object_count == 0) return std::string("empty NIB archive");
  a.top = 0;
  a.from_nib = true;
  return std::nullopt;
}

ArchiveValue plist_integer_value(const PlistInteger& i) { return ArchiveValue::of_integer(i.as_signed()); }

// A keyed archive in the binary property-list form, read straight from the list's object table
// into the archive's pools: no tree of the whole list is made, whose records (a dictionary's
// entries, a hash index per dictionary) take tens of times the file. It checks everything the
// property-list reader checks, over the same objects, and gives up at the first thing it finds
// wrong: the caller then reads the file the general way, which names the fault in its own words.
// What it keeps is what that way keeps.
class BinaryKeyedReader {
 public:
  BinaryKeyedReader(std::span<const uint8_t> b, DecodedArchive& a) : b_(b), a_(a) {}

  bool run() {
    if (b_.size() < 8 + 32 || std::memcmp(b_.data(), "bplist00", 8) != 0) return false;
    const std::optional<plist_detail::BinaryTrailer> t = plist_detail::read_binary_trailer(b_);
    if (!t) return false;
    offset_size_ = t->offset_size;
    ref_size_ = t->ref_size;
    count_ = t->count;
    table_ = t->table;
    const uint64_t top = t->top;
    budget_ = plist_detail::binary_budget(b_.size());
    on_stack_.assign(count_, false);
    key_ids_.assign(count_, kNoKey);

    // The root dictionary: "$archiver", "$objects" and "$top" are read for the archive, every
    // other value only checked.
    Object root;
    if (!open(top, 0, root) || root.marker >> 4 != 0xD) return false;
    std::optional<uint64_t> objects_ref, top_ref;
    bool archiver = false;
    on_stack_[top] = true;
    for (uint64_t i = 0; i < root.len; i++) {
      std::string_view key;
      if (!key_text(root.refs[i], 1, key)) return false;
      uint64_t value = root.refs[root.len + i];
      // A later entry under the same key replaces an earlier one, as the property-list reader's
      // dictionaries do.
      if (key == "$archiver") {
        std::string text;
        archiver = string_at(value, 1, text) && text == "NSKeyedArchiver";
        if (!archiver && !check(value, 1)) return false;
      } else if (key == "$objects" || key == "$top") {
        std::optional<uint64_t>& kept = key == "$objects" ? objects_ref : top_ref;
        if (kept && !check(*kept, 1)) return false;  // replaced, but checked all the same
        kept = value;
      } else if (!check(value, 1)) {
        return false;
      }
    }
    if (!archiver || !objects_ref || !top_ref) return false;
    Object list, top_dict;
    if (!open(*objects_ref, 1, list) || list.marker >> 4 != 0xA) return false;
    if (!open(*top_ref, 1, top_dict) || top_dict.marker >> 4 != 0xD) return false;
    objects_ = list.refs;
    on_stack_[*objects_ref] = true;
    a_.objects.reserve(objects_.size() + 1);
    for (uint64_t ref : objects_)
      if (!read_object(ref)) return false;
    on_stack_[*objects_ref] = false;
    ArchiveObject top_object;
    on_stack_[*top_ref] = true;
    if (!read_values(top_dict, 2, false, top_object)) return false;
    on_stack_[*top_ref] = false;
    on_stack_[top] = false;
    a_.top = a_.objects.size();
    a_.objects.push_back(top_object);
    a_.from_nib = false;
    return true;
  }

 private:
  static constexpr uint32_t kNoKey = 0xFFFFFFFFu;

  static constexpr auto be = plist_detail::read_be;

  bool charge(uint64_t cost) {
    if (cost > budget_) return false;
    budget_ -= cost;
    return true;
  }
  bool range(uint64_t pos, uint64_t n) const { return pos <= table_ && n <= table_ - pos; }

  // One object's marker, the position after it and its length; a container's references too.
  struct Object {
    uint8_t marker = 0;
    uint64_t pos = 0, len = 0;
    std::vector<uint64_t> refs;
  };
  bool open(uint64_t ref, int depth, Object& o) {
    if (depth > kPlistMaxDepth || on_stack_[ref] || !charge(32)) return false;
    o.pos = be(&b_[table_ + ref * offset_size_], offset_size_);
    if (o.pos < 8 || o.pos >= table_) return false;
    o.marker = b_[o.pos++];
    uint8_t kind = o.marker >> 4;
    if (kind != 0x4 && kind != 0x5 && kind != 0x6 && kind != 0xA && kind != 0xD) return true;
    o.len = o.marker & 0x0F;
    if (o.len == 0x0F) {
      if (!range(o.pos, 1)) return false;
      uint8_t m = b_[o.pos];
      if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
      size_t n = size_t{1} << (m & 0x0F);
      if (!range(o.pos + 1, n)) return false;
      o.len = be(&b_[o.pos + 1], n);
      o.pos += 1 + n;
    }
    if (kind == 0xA || kind == 0xD) {
      if (kind == 0xD && o.len > table_ / 2) return false;
      uint64_t n = kind == 0xD ? o.len * 2 : o.len;
      if (n > table_ / ref_size_ || !range(o.pos, n * ref_size_)) return false;
      o.refs.resize(n);
      for (uint64_t i = 0; i < n; i++)
        if ((o.refs[i] = be(&b_[o.pos + i * ref_size_], ref_size_)) >= count_) return false;
    }
    return true;
  }

  // A string object's text, as the property-list reader makes it; false for anything else.
  bool string_at(uint64_t ref, int depth, std::string& out) {
    Object o;
    if (!open(ref, depth, o)) return false;
    uint8_t kind = o.marker >> 4;
    if (kind != 0x5 && kind != 0x6) return false;
    uint64_t unit = kind == 0x6 ? 2 : 1;
    if (o.len > table_ / unit || !range(o.pos, o.len * unit) || !charge(o.len * unit)) return false;
    const uint8_t* p = &b_[o.pos];
    out.clear();
    if (kind == 0x5) {
      for (uint64_t i = 0; i < o.len; ++i) utf8_append(out, p[i]);
      return true;
    }
    for (uint64_t i = 0; i < o.len; ++i) {
      uint32_t u = static_cast<uint32_t>(be(p + 2 * i, 2));
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < o.len) {
        uint32_t lo = static_cast<uint32_t>(be(p + 2 * i + 2, 2));
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        }
      }
      utf8_append(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return true;
  }

  // A dictionary key: its text, pooled once per string object (each use is charged as the
  // property-list reader charges it).
  bool key_text(uint64_t ref, int depth, std::string_view& out) {
    if (key_ids_[ref] != kNoKey) {
      Object o;
      if (!open(ref, depth, o)) return false;
      const uint64_t unit = o.marker >> 4 == 0x6 ? 2 : 1;
      if (!charge(o.len * unit)) return false;
      out = a_.keys[key_ids_[ref]];
      return true;
    }
    std::string text;
    if (!string_at(ref, depth, text)) return false;
    auto [it, fresh] = key_pool_.try_emplace(text, uint32_t(a_.keys.size()));
    if (fresh) a_.keys.push_back(std::move(text));
    key_ids_[ref] = it->second;
    out = a_.keys[it->second];
    return true;
  }

  // The value at ref as an archive slot (a dictionary or a date is nil, its contents only
  // checked); with no slot asked for, only checked.
  bool value(uint64_t ref, int depth, ArchiveSlot* out) {
    Object o;
    if (!open(ref, depth, o)) return false;
    const uint8_t low = o.marker & 0x0F;
    ArchiveSlot slot;
    switch (o.marker >> 4) {
      case 0x0:
        if (o.marker != 0x08 && o.marker != 0x09) return false;
        slot = {ArchiveValue::Kind::Boolean, 0, o.marker == 0x09 ? 1u : 0u};
        break;
      case 0x1: {
        if (low > 4) return false;
        size_t n = size_t{1} << low;
        if (!range(o.pos, n)) return false;
        uint64_t word;
        if (n == 16) {
          uint64_t hi = be(&b_[o.pos], 8), lo = be(&b_[o.pos + 8], 8);
          if (hi != 0 && !(hi == UINT64_MAX && (lo >> 63))) return false;
          word = lo;
        } else {
          word = be(&b_[o.pos], n);
        }
        slot = {ArchiveValue::Kind::Integer, 0, word};
        break;
      }
      case 0x2:
      case 0x3: {
        bool date = o.marker >> 4 == 0x3;
        if ((low != 2 && low != 3) || (date && low != 3)) return false;
        size_t n = size_t{1} << low;
        if (!range(o.pos, n)) return false;
        double d;
        if (n == 4) {
          float f = std::bit_cast<float>(static_cast<uint32_t>(be(&b_[o.pos], 4)));
          d = f;
        } else {
          d = std::bit_cast<double>(be(&b_[o.pos], 8));
        }
        if (!date) slot = {ArchiveValue::Kind::Real, 0, std::bit_cast<uint64_t>(d)};
        break;
      }
      case 0x4: {
        if (!range(o.pos, o.len) || !charge(o.len)) return false;
        if (out) {
          slot = {ArchiveValue::Kind::Data, uint32_t(o.len), a_.bytes.size()};
          a_.bytes.append(reinterpret_cast<const char*>(&b_[o.pos]), o.len);
        }
        break;
      }
      case 0x5:
      case 0x6: {
        std::string text;
        if (!string_at(ref, depth, text)) return false;
        slot = {ArchiveValue::Kind::String, uint32_t(text.size()), a_.bytes.size()};
        if (out) a_.bytes.append(text);
        break;
      }
      case 0x8: {
        size_t n = size_t{low} + 1;
        if (n > 8 || !range(o.pos, n)) return false;
        slot = {ArchiveValue::Kind::ObjectRef, 0, be(&b_[o.pos], n)};
        break;
      }
      case 0xA: {
        on_stack_[ref] = true;
        std::vector<ArchiveSlot> members;
        if (out) members.reserve(o.refs.size());
        for (uint64_t r : o.refs) {
          ArchiveSlot m;
          if (!value(r, depth + 1, out ? &m : nullptr)) return false;
          if (out) members.push_back(m);
        }
        on_stack_[ref] = false;
        if (out) {
          slot = {ArchiveValue::Kind::Array, uint32_t(members.size()), a_.items.size()};
          a_.items.insert(a_.items.end(), members.begin(), members.end());
        }
        break;
      }
      case 0xD: {
        on_stack_[ref] = true;
        for (uint64_t i = 0; i < o.len; i++) {
          std::string_view key;
          if (!key_text(o.refs[i], depth + 1, key) || !value(o.refs[o.len + i], depth + 1, nullptr)) return false;
        }
        on_stack_[ref] = false;
        break;
      }
      default:
        return false;
    }
    if (out) *out = slot;
    return true;
  }
  bool check(uint64_t ref, int depth) { return value(ref, depth, nullptr); }

  // A dictionary's values into the value pool, in the order of their keys' first appearance
  // with the last value under each key; "$class" left out when asked.
  bool read_values(const Object& d, int depth, bool skip_class, ArchiveObject& o) {
    o.first_value = a_.values.size();
    for (uint64_t i = 0; i < d.len; i++) {
      std::string_view key;
      if (!key_text(d.refs[i], depth, key)) return false;
      uint32_t id = key_ids_[d.refs[i]];
      const bool left_out = skip_class && key == "$class";  // the key's text moves as keys are added
      ArchiveSlot slot;
      if (!value(d.refs[d.len + i], depth, &slot)) return false;
      if (left_out) continue;
      auto [at, fresh] = positions_.try_emplace(id, a_.values.size());
      if (fresh) a_.values.push_back(ArchiveEntry{id, slot});
      else a_.values[at->second].value = slot;
    }
    positions_.clear();
    o.value_count = uint32_t(a_.values.size() - o.first_value);
    return true;
  }

  // One member of "$objects": a dictionary with a "$class" reference becomes an object with
  // values, "$null" and other dictionaries nil, anything else a plain value.
  bool read_object(uint64_t ref) {
    ArchiveObject o;
    Object d;
    if (!open(ref, 2, d)) return false;
    if (d.marker >> 4 == 0xD) {
      std::optional<uint64_t> cls;
      for (uint64_t i = 0; i < d.len; i++) {
        std::string_view key;
        if (!key_text(d.refs[i], 3, key)) return false;
        if (key == "$class") {
          Object c;
          if (!open(d.refs[d.len + i], 3, c)) return false;
          cls = c.marker >> 4 == 0x8 && size_t{c.marker & 0x0Fu} + 1 <= 8 && range(c.pos, size_t{c.marker & 0x0Fu} + 1)
                    ? std::optional<uint64_t>(be(&b_[c.pos], size_t{c.marker & 0x0Fu} + 1))
                    : std::nullopt;
        }
      }
      on_stack_[ref] = true;
      if (cls) {
        std::optional<uint32_t> list = class_list_of(*cls);
        if (!list) return false;
        o.class_list = *list;
        if (!read_values(d, 3, true, o)) return false;
      } else {
        ArchiveObject scratch;
        size_t before = a_.values.size();
        if (!read_values(d, 3, false, scratch)) return false;
        a_.values.resize(before);
        o.plain = ArchiveSlot{};
      }
      on_stack_[ref] = false;
    } else {
      ArchiveSlot slot;
      if (!value(ref, 2, &slot)) return false;
      if (slot.is(ArchiveValue::Kind::String) && a_.bytes.compare(slot.word, slot.count, "$null") == 0) {
        a_.bytes.resize(slot.word);
        slot = ArchiveSlot{};
      }
      o.plain = slot;
    }
    a_.objects.push_back(o);
    return true;
  }

  // The class-name list of the "$objects" member a "$class" names, made once per member; none
  // when the member is found wrong.
  std::optional<uint32_t> class_list_of(uint64_t entry) {
    if (auto known = class_lists_.find(entry)) return known;
    std::vector<std::string> names;
    if (entry < objects_.size() && !class_names(objects_[entry], names)) return std::nullopt;
    return class_lists_.add(a_, entry, std::move(names));
  }

  // A class description's names: its "$classes" strings, else its "$classname" (the last
  // entry under each key counts); none for a member that is no dictionary. Its contents are
  // checked when the member itself is read.
  bool class_names(uint64_t ref, std::vector<std::string>& names) {
    Object d;
    if (!open(ref, 2, d)) return false;
    if (d.marker >> 4 != 0xD) return true;
    std::optional<uint64_t> classes, classname;
    for (uint64_t i = 0; i < d.len; i++) {
      std::string_view key;
      if (!key_text(d.refs[i], 3, key)) return false;
      if (key == "$classes") classes = d.refs[d.len + i];
      if (key == "$classname") classname = d.refs[d.len + i];
    }
    if (classes) {
      Object list;
      if (!open(*classes, 3, list)) return false;
        if (list.marker >> 4 == 0xA)
        for (uint64_t r : list.refs) {
          std::string text;
          Object probe;
          if (!open(r, 4, probe)) return false;
          if (probe.marker >> 4 != 0x5 && probe.marker >> 4 != 0x6) continue;
          if (!string_at(r, 4, text)) return false;
          names.push_back(std::move(text));
        }
    }
    if (names.empty() && classname) {
      std::string text;
      Object probe;
      if (!open(*classname, 3, probe)) return false;
        if ((probe.marker >> 4 == 0x5 || probe.marker >> 4 == 0x6) && string_at(*classname, 3, text)) {
        names.push_back(std::move(text));
      }
    }
    return true;
  }

  std::span<const uint8_t> b_;
  DecodedArchive& a_;
  unsigned offset_size_ = 0, ref_size_ = 0;
  uint64_t count_ = 0, table_ = 0, budget_ = 0;
  std::vector<bool> on_stack_;
  std::vector<uint32_t> key_ids_;  // string object -> key id
  std::unordered_map<uint32_t, size_t> positions_;  // key id -> value of the dictionary being read
  std::unordered_map<std::string, uint32_t> key_pool_;
  std::vector<uint64_t> objects_;
  ClassListPool class_lists_;
};

Failure read_keyed(std::span<const uint8_t> bytes, bool direct, DecodedArchive& a) {
  if (direct && BinaryKeyedReader(bytes, a).run()) return std::nullopt;
  a = DecodedArchive{};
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
  ClassListPool class_lists;
  auto class_list_of = [&](uint64_t entry) -> uint32_t {
    if (auto known = class_lists.find(entry)) return *known;
    const PlistDict* d = entry < objects->size() ? (*objects)[entry].as_dict() : nullptr;
    return class_lists.add(a, entry, d ? keyed_archive_class_names(*d) : std::vector<std::string>{});
  };
  auto add_values = [&](ArchiveObject& o, const PlistDict& d, bool skip_class) {
    o.first_value = a.values.size();
    for (const auto& [k, v] : d) {
      if (skip_class && k == "$class") continue;
      a.values.push_back(ArchiveEntry{key_id(k), a.keep(archive_value_from_plist(v))});
    }
    o.value_count = uint32_t(a.values.size() - o.first_value);
  };

  for (const PlistValue& entry : *objects) {
    ArchiveObject o;
    if (const PlistDict* d = entry.as_dict()) {
      const PlistValue* cls = d->find("$class");
      if (cls && cls->as_uid()) {
        o.class_list = class_list_of(cls->as_uid()->value);
        add_values(o, *d, true);
      } else {
        o.plain = ArchiveSlot{};
      }
    } else if (entry.as_string() && *entry.as_string() == "$null") {
      o.plain = ArchiveSlot{};
    } else {
      o.plain = a.keep(archive_value_from_plist(entry));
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
    if (keys[e.key] == key) return value_of(e.value);
  return std::nullopt;
}

std::optional<ArchiveValue> DecodedArchive::plain(uint64_t object) const {
  if (object >= objects.size() || !objects[object].plain) return std::nullopt;
  return value_of(*objects[object].plain);
}

ArchiveValue DecodedArchive::value_of(const ArchiveSlot& slot) const {
  ArchiveValue v;
  v.kind = slot.kind;
  switch (slot.kind) {
    case ArchiveValue::Kind::Integer: v.integer = static_cast<int64_t>(slot.word); break;
    case ArchiveValue::Kind::Boolean: v.boolean = slot.word != 0; break;
    case ArchiveValue::Kind::Real: v.real = std::bit_cast<double>(slot.word); break;
    case ArchiveValue::Kind::ObjectRef: v.ref = slot.word; break;
    case ArchiveValue::Kind::Nil: break;
    case ArchiveValue::Kind::Data: {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + slot.word;
      v.data.assign(p, p + slot.count);
      break;
    }
    case ArchiveValue::Kind::String: v.text.assign(bytes, slot.word, slot.count); break;
    case ArchiveValue::Kind::Array:
      v.items.reserve(slot.count);
      for (uint32_t i = 0; i < slot.count; i++) v.items.push_back(value_of(items[slot.word + i]));
      break;
  }
  return v;
}

ArchiveSlot DecodedArchive::keep(const ArchiveValue& value) {
  ArchiveSlot slot;
  slot.kind = value.kind;
  switch (value.kind) {
    case ArchiveValue::Kind::Integer: slot.word = static_cast<uint64_t>(value.integer); break;
    case ArchiveValue::Kind::Boolean: slot.word = value.boolean; break;
    case ArchiveValue::Kind::Real: slot.word = std::bit_cast<uint64_t>(value.real); break;
    case ArchiveValue::Kind::ObjectRef: slot.word = value.ref; break;
    case ArchiveValue::Kind::Nil: break;
    case ArchiveValue::Kind::Data:
      slot.word = bytes.size();
      slot.count = uint32_t(value.data.size());
      bytes.append(reinterpret_cast<const char*>(value.data.data()), value.data.size());
      break;
    case ArchiveValue::Kind::String:
      slot.word = bytes.size();
      slot.count = uint32_t(value.text.size());
      bytes.append(value.text);
      break;
    case ArchiveValue::Kind::Array: {
      // The members' slots are made first (an array among them takes its own range), then
      // stored side by side.
      std::vector<ArchiveSlot> members;
      members.reserve(value.items.size());
      for (const ArchiveValue& item : value.items) members.push_back(keep(item));
      slot.word = items.size();
      slot.count = uint32_t(members.size());
      items.insert(items.end(), members.begin(), members.end());
      break;
    }
  }
  return slot;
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

ArchiveReadResult keyed_archive_parse(std::span<const uint8_t> bytes, bool direct) {
  DecodedArchive a;
  Failure f = read_keyed(bytes, direct, a);
  return finish(std::move(f), std::move(a));
}

ArchiveReadResult nib_parse(std::span<const uint8_t> bytes, bool direct) {
  if (bytes.size() >= 10 && std::memcmp(bytes.data(), "NIBArchive", 10) == 0) return nib_archive_read(bytes);
  return keyed_archive_parse(bytes, direct);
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

// The binary property-list form ("bplist00"): an object table addressed through an offset table,
// described by a 32-byte trailer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "common/plist.h"
#include "common/plist_detail.h"

namespace vh {

namespace {

constexpr auto be = plist_detail::read_be;

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> b) : b_(b) {}

  PlistResult run() {
    if (b_.size() < 8 + 32) return fail("binary property list is truncated");
    if (std::memcmp(b_.data(), "bplist00", 8) != 0) return fail("unsupported binary property list version");
    const std::optional<plist_detail::BinaryTrailer> t = plist_detail::read_binary_trailer(b_);
    if (!t) return fail("binary property list has a bad trailer");
    offset_size_ = t->offset_size;
    ref_size_ = t->ref_size;
    count_ = t->count;
    table_ = t->table;
    const uint64_t top = t->top;
    budget_ = plist_detail::binary_budget(b_.size());
    on_stack_.assign(count_, false);
    PlistResult r;
    r.format = PlistFormat::Binary;
    if (!read(top, 0, r.value)) return fail(error_);
    return r;
  }

 private:
  PlistResult fail(std::string text) { return plist_detail::failure(std::move(text), PlistFormat::Binary); }

  bool error(std::string text) {
    error_ = std::move(text);
    return false;
  }

  bool charge(uint64_t cost) {
    if (cost > budget_) return error("binary property list expands beyond its size (too many shared references)");
    budget_ -= cost;
    return true;
  }

  // Reads `n` bytes at `pos` inside the object area (before the offset table).
  bool range(uint64_t pos, uint64_t n) const { return pos <= table_ && n <= table_ - pos; }

  // The length that follows a marker: the low nibble, or an integer object when it is 15.
  bool length(uint8_t marker, uint64_t& pos, uint64_t& len) {
    len = marker & 0x0F;
    if (len != 0x0F) return true;
    if (!range(pos, 1)) return error("binary property list object runs past its table");
    uint8_t m = b_[pos];
    if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return error("binary property list has a bad length");
    size_t n = size_t{1} << (m & 0x0F);
    if (!range(pos + 1, n)) return error("binary property list object runs past its table");
    len = be(&b_[pos + 1], n);
    pos += 1 + n;
    return true;
  }

  bool ref_list(uint64_t pos, uint64_t n, std::vector<uint64_t>& refs) {
    if (n > table_ / ref_size_ || !range(pos, n * ref_size_)) return error("binary property list object runs past its table");
    refs.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
      refs[i] = be(&b_[pos + i * ref_size_], ref_size_);
      if (refs[i] >= count_) return error("binary property list reference out of range");
    }
    return true;
  }

  bool read(uint64_t ref, int depth, PlistValue& out) {
    if (depth > kPlistMaxDepth) return error("binary property list nests too deeply");
    if (on_stack_[ref]) return error("binary property list has a reference cycle");
    if (!charge(32)) return false;
    uint64_t pos = be(&b_[table_ + ref * offset_size_], offset_size_);
    if (pos < 8 || pos >= table_) return error("binary property list offset out of range");
    uint8_t marker = b_[pos++];
    uint8_t low = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) {
          out = PlistValue(marker == 0x09);
          return true;
        }
        return error("binary property list has an unsupported object (marker " + std::to_string(marker) + ")");
      case 0x1: {
        if (low > 4) return error("binary property list has a bad integer size");
        size_t n = size_t{1} << low;
        if (!range(pos, n)) return error("binary property list object runs past its table");
        if (n == 16) {
          // 128-bit integers: writers use them for unsigned values above INT64_MAX.
          uint64_t hi = be(&b_[pos], 8), lo = be(&b_[pos + 8], 8);
          if (hi == 0)
            out = PlistValue::unsigned_integer(lo);
          else if (hi == UINT64_MAX && (lo >> 63))
            out = PlistValue::integer(static_cast<int64_t>(lo));
          else
            return error("binary property list integer out of range");
        } else {
          // 1, 2 and 4 bytes are unsigned, 8 bytes signed.
          out = PlistValue::integer(static_cast<int64_t>(be(&b_[pos], n)));
        }
        return true;
      }
      case 0x2:
      case 0x3: {
        bool date = (marker >> 4) == 0x3;
        if ((low != 2 && low != 3) || (date && low != 3)) return error("binary property list has a bad real size");
        size_t n = size_t{1} << low;
        if (!range(pos, n)) return error("binary property list object runs past its table");
        double d;
        if (n == 4) {
          uint32_t bits = static_cast<uint32_t>(be(&b_[pos], 4));
          float f;
          std::memcpy(&f, &bits, 4);
          d = f;
        } else {
          uint64_t bits = be(&b_[pos], 8);
          std::memcpy(&d, &bits, 8);
        }
        out = date ? PlistValue(PlistDate{d}) : PlistValue(d);
        return true;
      }
      case 0x4:
      case 0x5:
      case 0x6: {
        uint64_t len;
        if (!length(marker, pos, len)) return false;
        uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
        if (len > table_ / unit || !range(pos, len * unit)) return error("binary property list object runs past its table");
        if (!charge(len * unit)) return false;
        const uint8_t* p = &b_[pos];
        if ((marker >> 4) == 0x4) {
          out = PlistValue(PlistData(p, p + len));
        } else if ((marker >> 4) == 0x5) {
          // Single-byte strings: ASCII as writers make them; other bytes are taken as Latin-1.
          std::string s;
          for (uint64_t i = 0; i < len; ++i) utf8_append(s, p[i]);
          out = PlistValue(std::move(s));
        } else {
          std::string s;
          for (uint64_t i = 0; i < len; ++i) {
            uint32_t u = static_cast<uint32_t>(be(p + 2 * i, 2));
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < len) {
              uint32_t lo = static_cast<uint32_t>(be(p + 2 * i + 2, 2));
              if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
              }
            }
            utf8_append(s, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
          }
          out = PlistValue(std::move(s));
        }
        return true;
      }
      case 0x8: {
        size_t n = size_t{low} + 1;
        if (n > 8) return error("binary property list UID is too large");
        if (!range(pos, n)) return error("binary property list object runs past its table");
        out = PlistValue(PlistUid{be(&b_[pos], n)});
        return true;
      }
      case 0xA:
      case 0xD: {
        bool dict = (marker >> 4) == 0xD;
        uint64_t len;
        if (!length(marker, pos, len)) return false;
        std::vector<uint64_t> refs;
        if (dict && len > table_ / 2) return error("binary property list object runs past its table");
        if (!ref_list(pos, dict ? len * 2 : len, refs)) return false;
        on_stack_[ref] = true;
        if (dict) {
          PlistDict d;
          for (uint64_t i = 0; i < len; ++i) {
            PlistValue key, value;
            if (!read(refs[i], depth + 1, key)) return false;
            if (!key.as_string()) return error("binary property list dictionary key is not a string");
            if (!read(refs[len + i], depth + 1, value)) return false;
            d.set(std::move(*key.as_string()), std::move(value));
          }
          out = PlistValue(std::move(d));
        } else {
          PlistArray a;
          a.reserve(len);
          for (uint64_t r : refs) {
            a.emplace_back();
            if (!read(r, depth + 1, a.back())) return false;
          }
          out = PlistValue(std::move(a));
        }
        on_stack_[ref] = false;
        return true;
      }
      default:
        return error("binary property list has an unsupported object (marker " + std::to_string(marker) + ")");
    }
  }

  std::span<const uint8_t> b_;
  unsigned offset_size_ = 0, ref_size_ = 0;
  uint64_t count_ = 0, table_ = 0, budget_ = 0;
  std::vector<bool> on_stack_;
  std::string error_;
};

// The writer flattens the tree into numbered objects (strings shared by content), then writes
// them in order with the offset table and trailer.
class BinaryWriter {
 public:
  PlistWriteResult run(const PlistValue& root) {
    PlistWriteResult r;
    if (!flatten(root, 0)) {
      r.error = error_;
      return r;
    }
    size_t count = objects_.size();
    ref_size_ = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : count <= 0xFFFFFFFF ? 4 : 8;
    out_.assign({'b', 'p', 'l', 'i', 's', 't', '0', '0'});
    std::vector<uint64_t> offsets;
    offsets.reserve(count);
    for (const Object& o : objects_) {
      offsets.push_back(out_.size());
      write(o);
    }
    uint64_t table = out_.size();
    uint8_t offset_size = bytes_for(table);
    for (uint64_t off : offsets) put_be(off, offset_size);
    uint8_t trailer[32] = {};
    trailer[6] = offset_size;
    trailer[7] = ref_size_;
    out_.insert(out_.end(), trailer, trailer + 8);
    put_be(count, 8);
    put_be(0, 8);
    put_be(table, 8);
    r.bytes = std::move(out_);
    return r;
  }

 private:
  struct Object {
    const PlistValue* value = nullptr;  // nullptr: a dictionary key
    const std::string* key = nullptr;
    std::vector<uint64_t> refs;          // children (keys then values for a dictionary)
  };

  static uint8_t bytes_for(uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8; }

  bool fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  // Shared by content, as writers usually do for keys and repeated texts.
  std::optional<uint64_t> string_object(const std::string& s, const PlistValue* value) {
    if (!utf8_is_valid(s)) {
      fail("string is not valid UTF-8");
      return std::nullopt;
    }
    auto [it, inserted] = strings_.try_emplace(s, objects_.size());
    if (inserted) objects_.push_back(Object{value, value ? nullptr : &s, {}});
    return it->second;
  }

  std::optional<uint64_t> flatten(const PlistValue& v, int depth) {
    if (depth > kPlistMaxDepth) {
      fail("property list nests too deeply");
      return std::nullopt;
    }
    if (const std::string* s = v.as_string()) return string_object(*s, &v);
    uint64_t index = objects_.size();
    objects_.push_back(Object{&v, nullptr, {}});
    std::vector<uint64_t> refs;
    if (const PlistArray* a = v.as_array()) {
      refs.reserve(a->size());
      for (const PlistValue& e : *a) {
        auto r = flatten(e, depth + 1);
        if (!r) return std::nullopt;
        refs.push_back(*r);
      }
    } else if (const PlistDict* d = v.as_dict()) {
      refs.resize(d->size() * 2);
      size_t i = 0;
      for (const auto& [k, e] : *d) {
        auto kr = string_object(k, nullptr);
        if (!kr) return std::nullopt;
        auto vr = flatten(e, depth + 1);
        if (!vr) return std::nullopt;
        refs[i] = *kr;
        refs[d->size() + i] = *vr;
        ++i;
      }
    }
    objects_[index].refs = std::move(refs);
    return index;
  }

  void put_be(uint64_t v, size_t n) {
    for (size_t i = n; i-- > 0;) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  void marker(uint8_t kind, uint64_t len) {
    if (len < 15) {
      out_.push_back(static_cast<uint8_t>(kind | len));
      return;
    }
    out_.push_back(kind | 0x0F);
    uint8_t n = bytes_for(len);
    out_.push_back(static_cast<uint8_t>(0x10 | (n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3)));
    put_be(len, n);
  }

  void write_string(const std::string& s) {
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    if (ascii) {
      marker(0x50, s.size());
      out_.insert(out_.end(), s.begin(), s.end());
      return;
    }
    std::vector<uint16_t> units;
    size_t i = 0;
    uint32_t cp;
    while (i < s.size() && utf8_next_valid(s, i, cp)) {
      if (cp >= 0x10000) {
        units.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        units.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<uint16_t>(cp));
      }
    }
    marker(0x60, units.size());
    for (uint16_t u : units) put_be(u, 2);
  }

  void write(const Object& o) {
    if (o.key) return write_string(*o.key);
    const PlistValue& v = *o.value;
    switch (v.kind()) {
      case PlistKind::String: return write_string(*v.as_string());
      case PlistKind::Integer: {
        const PlistInteger& i = *v.as_integer();
        if (i.is_unsigned) {
          out_.push_back(0x14);
          put_be(0, 8);
          put_be(i.bits, 8);
        } else if (i.as_signed() < 0) {
          out_.push_back(0x13);
          put_be(i.bits, 8);
        } else {
          uint8_t n = bytes_for(i.bits);
          out_.push_back(static_cast<uint8_t>(0x10 | (n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3)));
          put_be(i.bits, n);
        }
        return;
      }
      case PlistKind::Real:
      case PlistKind::Date: {
        double d = v.is(PlistKind::Real) ? *v.as_real() : v.as_date()->seconds;
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        out_.push_back(v.is(PlistKind::Real) ? 0x23 : 0x33);
        put_be(bits, 8);
        return;
      }
      case PlistKind::Boolean: out_.push_back(*v.as_boolean() ? 0x09 : 0x08); return;
      case PlistKind::Data: {
        const PlistData& d = *v.as_data();
        marker(0x40, d.size());
        out_.insert(out_.end(), d.begin(), d.end());
        return;
      }
      case PlistKind::Uid: {
        uint64_t u = v.as_uid()->value;
        uint8_t n = bytes_for(u);
        out_.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        put_be(u, n);
        return;
      }
      case PlistKind::Array:
      case PlistKind::Dictionary: {
        bool dict = v.is(PlistKind::Dictionary);
        marker(dict ? 0xD0 : 0xA0, dict ? o.refs.size() / 2 : o.refs.size());
        for (uint64_t r : o.refs) put_be(r, ref_size_);
        return;
      }
    }
  }

  std::vector<Object> objects_;
  std::unordered_map<std::string, uint64_t> strings_;
  std::vector<uint8_t> out_;
  uint8_t ref_size_ = 1;
  std::string error_;
};

}  // namespace

PlistResult plist_parse_binary(std::span<const uint8_t> bytes) { return BinaryReader(bytes).run(); }

PlistWriteResult plist_write_binary(const PlistValue& value) { return BinaryWriter().run(value); }

}  // namespace vh

// Property lists: the value tree shared by Info.plist reading, user defaults, archives, the
// keychain file and the launcher's library, with one reader (binary, XML and the old text form,
// recognised from the bytes) and writers for the XML and binary forms.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vh {

class PlistValue;

enum class PlistKind { String, Integer, Real, Boolean, Data, Date, Array, Dictionary, Uid };

// An integer as property lists hold it: a signed 64-bit value, or an unsigned one above
// INT64_MAX (binary lists can hold those; they are kept without loss).
struct PlistInteger {
  uint64_t bits = 0;
  bool is_unsigned = false;  // true only when the value is above INT64_MAX
  int64_t as_signed() const { return static_cast<int64_t>(bits); }
  uint64_t as_unsigned() const { return bits; }
  friend bool operator==(const PlistInteger&, const PlistInteger&) = default;
};

// A point in time: seconds since 2001-01-01 00:00:00 GMT, as binary lists store it.
struct PlistDate {
  double seconds = 0;
  friend bool operator==(const PlistDate&, const PlistDate&) = default;
};

// A keyed-archive object reference.
struct PlistUid {
  uint64_t value = 0;
  friend bool operator==(const PlistUid&, const PlistUid&) = default;
};

using PlistData = std::vector<uint8_t>;
using PlistArray = std::vector<PlistValue>;

// A dictionary with text keys in insertion (file) order and lookup by key. Setting a key that is
// already present replaces its value and keeps its first position.
class PlistDict {
 public:
  using Entry = std::pair<std::string, PlistValue>;

  PlistDict();
  PlistDict(const PlistDict&);
  PlistDict(PlistDict&&) noexcept;
  PlistDict& operator=(const PlistDict&);
  PlistDict& operator=(PlistDict&&) noexcept;
  ~PlistDict();

  const PlistValue* find(std::string_view key) const;
  PlistValue* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  void set(std::string key, PlistValue value);
  bool erase(std::string_view key);

  // Defined below PlistValue, which they need complete.
  size_t size() const;
  bool empty() const;
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  friend bool operator==(const PlistDict& a, const PlistDict& b);

 private:
  // Looks keys up by string_view without making a string.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;  // key -> position in entries_
};

class PlistValue {
 public:
  using Storage = std::variant<std::string, PlistInteger, double, bool, PlistData, PlistDate, PlistArray,
                               PlistDict, PlistUid>;

  PlistValue() : v_(std::string()) {}
  PlistValue(std::string s) : v_(std::move(s)) {}
  PlistValue(const char* s) : v_(std::string(s)) {}
  PlistValue(bool b) : v_(b) {}
  PlistValue(double d) : v_(d) {}
  PlistValue(PlistData d) : v_(std::move(d)) {}
  PlistValue(PlistDate d) : v_(d) {}
  PlistValue(PlistArray a) : v_(std::move(a)) {}
  PlistValue(PlistDict d) : v_(std::move(d)) {}
  PlistValue(PlistUid u) : v_(u) {}
  PlistValue(PlistInteger i) : v_(i) {}

  static PlistValue integer(int64_t v) { return PlistValue(PlistInteger{static_cast<uint64_t>(v), false}); }
  // Values up to INT64_MAX become ordinary signed integers.
  static PlistValue unsigned_integer(uint64_t v) { return PlistValue(PlistInteger{v, v > INT64_MAX}); }

  PlistKind kind() const { return static_cast<PlistKind>(v_.index()); }
  bool is(PlistKind k) const { return kind() == k; }

  // Typed access: nullptr when the value is of another kind.
  const std::string* as_string() const { return std::get_if<std::string>(&v_); }
  std::string* as_string() { return std::get_if<std::string>(&v_); }
  const PlistInteger* as_integer() const { return std::get_if<PlistInteger>(&v_); }
  const double* as_real() const { return std::get_if<double>(&v_); }
  const bool* as_boolean() const { return std::get_if<bool>(&v_); }
  const PlistData* as_data() const { return std::get_if<PlistData>(&v_); }
  const PlistDate* as_date() const { return std::get_if<PlistDate>(&v_); }
  const PlistArray* as_array() const { return std::get_if<PlistArray>(&v_); }
  PlistArray* as_array() { return std::get_if<PlistArray>(&v_); }
  const PlistDict* as_dict() const { return std::get_if<PlistDict>(&v_); }
  PlistDict* as_dict() { return std::get_if<PlistDict>(&v_); }
  const PlistUid* as_uid() const { return std::get_if<PlistUid>(&v_); }

  const Storage& storage() const { return v_; }

  friend bool operator==(const PlistValue& a, const PlistValue& b) { return a.v_ == b.v_; }

 private:
  Storage v_;
};

inline size_t PlistDict::size() const { return entries_.size(); }
inline bool PlistDict::empty() const { return entries_.empty(); }
inline std::vector<PlistDict::Entry>::const_iterator PlistDict::begin() const { return entries_.begin(); }
inline std::vector<PlistDict::Entry>::const_iterator PlistDict::end() const { return entries_.end(); }

enum class PlistFormat { Binary, Xml, Text };

// The reader's answer: the root value, or an error text (the value is then an empty string).
struct PlistResult {
  PlistValue value;
  std::string error;
  PlistFormat format = PlistFormat::Xml;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// A writer's answer: the bytes, or an error text.
struct PlistWriteResult {
  std::vector<uint8_t> bytes;
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// The deepest nesting of arrays and dictionaries that the reader and the writers accept.
inline constexpr int kPlistMaxDepth = 512;

// Which reader the bytes go to: "bplist" first, then XML (after an optional byte-order mark and
// white space, a "<" that does not open the text form's hex data), else the old text form.
PlistFormat plist_detect_format(std::span<const uint8_t> bytes);

// Reads a property list of any form. The whole input must be one value (trailing garbage fails).
PlistResult plist_parse(std::span<const uint8_t> bytes);
PlistResult plist_parse(std::string_view bytes);
// The largest property-list file read: far beyond any real one, small enough to hold in memory.
inline constexpr uint64_t kPlistMaxFileBytes = 64 << 20;
// Reads a regular file of at most max_bytes (a guest's file: within what the guest could hold as
// well); an unreadable file gives the host's error text, anything else (a FIFO, a folder, a larger
// file) a text that says so.
PlistResult plist_read_file(const std::filesystem::path& path, uint64_t max_bytes = kPlistMaxFileBytes);

// The form-specific readers behind plist_parse (used by the fuzz targets and tests).
PlistResult plist_parse_binary(std::span<const uint8_t> bytes);
PlistResult plist_parse_xml(std::span<const uint8_t> bytes);
PlistResult plist_parse_text(std::span<const uint8_t> bytes);

// XML with the usual header and DOCTYPE, nested elements indented by one tab per level.
// Fails for strings that are not valid UTF-8 or hold characters XML cannot carry, dates outside
// the years 1-9999, and nesting deeper than kPlistMaxDepth.
PlistWriteResult plist_write_xml(const PlistValue& value);
// The standard "bplist00" form. Fails for strings that are not valid UTF-8 and too deep nesting.
PlistWriteResult plist_write_binary(const PlistValue& value);
// Writes (creates or replaces) a file in the given form (Xml or Binary); returns the error text,
// empty on success.
std::string plist_write_file(const std::filesystem::path& path, const PlistValue& value,
                             PlistFormat format = PlistFormat::Xml);

}  // namespace vh

// Reading archives into host records: the binary NIB archive ("NIBArchive") and the keyed archive
// (a property list with "$archiver", "$objects" and "$top") both become one DecodedArchive, from
// which a keyed decoder (coder.h) later makes guest objects on demand. Nothing here touches guest
// memory; failures come back as text.
//
// The archive keeps every key, value and class-name list once; an object names a range of the
// value pool and one class-name list, so a NIB whose objects all cover the same values, or a keyed
// archive whose objects all name one huge class description, stays as large as its input. A
// keyed archive in the binary property-list form is read straight from its object table, without
// a tree of the whole list.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vh {

class PlistValue;
class PlistDict;

// One archived value. Kinds in this order: integer, boolean, real, data, nil, object reference,
// string, array (strings and arrays come only from keyed archives).
struct ArchiveValue {
  enum class Kind : uint8_t { Integer, Boolean, Real, Data, Nil, ObjectRef, String, Array };
  Kind kind = Kind::Nil;
  int64_t integer = 0;
  bool boolean = false;
  double real = 0;
  uint64_t ref = 0;  // archive object number, checked only when decoded
  std::vector<uint8_t> data;
  std::string text;
  std::vector<ArchiveValue> items;

  static ArchiveValue of_integer(int64_t v) { ArchiveValue a; a.kind = Kind::Integer; a.integer = v; return a; }
  static ArchiveValue of_bool(bool v) { ArchiveValue a; a.kind = Kind::Boolean; a.boolean = v; return a; }
  static ArchiveValue of_real(double v) { ArchiveValue a; a.kind = Kind::Real; a.real = v; return a; }
  static ArchiveValue of_data(std::vector<uint8_t> v) { ArchiveValue a; a.kind = Kind::Data; a.data = std::move(v); return a; }
  static ArchiveValue of_ref(uint64_t v) { ArchiveValue a; a.kind = Kind::ObjectRef; a.ref = v; return a; }
  static ArchiveValue of_string(std::string v) { ArchiveValue a; a.kind = Kind::String; a.text = std::move(v); return a; }
  static ArchiveValue nil() { return {}; }
  bool is(Kind k) const { return kind == k; }
  friend bool operator==(const ArchiveValue&, const ArchiveValue&) = default;
};

// A value as the archive keeps it, 16 bytes: a scalar in place, a text or data as a range of the
// archive's byte pool, an array as a range of its item pool. DecodedArchive::value_of makes the
// ArchiveValue; the archive holds a few times its file's size, not a tree of records per value.
struct ArchiveSlot {
  ArchiveValue::Kind kind = ArchiveValue::Kind::Nil;
  uint32_t count = 0;  // bytes of a text or data, items of an array
  uint64_t word = 0;   // the integer, the boolean, the real's bits, the object number, or the pool offset
  bool is(ArchiveValue::Kind k) const { return kind == k; }
  friend bool operator==(const ArchiveSlot&, const ArchiveSlot&) = default;
};

// One keyed value of the pool: the key as an index into the key pool.
struct ArchiveEntry {
  uint32_t key = 0;
  ArchiveSlot value;
};

// One archived object: its class-name list (kNoClasses: none), the range of its values in the
// value pool, and for keyed entries that are no dictionary the plain value standing for it.
struct ArchiveObject {
  static constexpr uint32_t kNoClasses = 0xFFFFFFFFu;
  uint32_t class_list = kNoClasses;
  uint32_t value_count = 0;
  uint64_t first_value = 0;
  std::optional<ArchiveSlot> plain;
};

struct DecodedArchive {
  std::vector<ArchiveObject> objects;  // position = archive object number
  uint64_t top = 0;
  bool from_nib = false;

  std::vector<std::string> keys;
  std::vector<ArchiveEntry> values;
  std::vector<std::string> class_names;
  std::vector<std::vector<uint32_t>> class_lists;  // indices into class_names, most specific first
  std::string bytes;                    // the texts' and data's bytes
  std::vector<ArchiveSlot> items;       // the arrays' members

  // The object's class names, most specific first, then the fallbacks; as copies, or as indices
  // into class_names.
  std::vector<std::string> object_class_names(uint64_t object) const;
  std::span<const uint32_t> object_class_ids(uint64_t object) const;
  std::span<const ArchiveEntry> object_values(uint64_t object) const;
  const std::string& key_of(const ArchiveEntry& e) const { return keys[e.key]; }
  // The value a slot of this archive stands for.
  ArchiveValue value_of(const ArchiveSlot& slot) const;
  // The plain value standing for an object that is no dictionary; absent for a dictionary and
  // for an object number out of range.
  std::optional<ArchiveValue> plain(uint64_t object) const;
  // The first value under the key (byte for byte), or absent; absent too for an object number
  // out of range.
  std::optional<ArchiveValue> lookup(uint64_t object, std::string_view key) const;
  // Keeps the value in the archive's pools.
  ArchiveSlot keep(const ArchiveValue& value);
};

// A DecodedArchive or a failure text.
using ArchiveReadResult = std::variant<DecodedArchive, std::string>;

// The binary NIB archive reader (bytes that begin with "NIBArchive").
ArchiveReadResult nib_archive_read(std::span<const uint8_t> bytes);
// One varint (a set high bit ends the number) at the cursor, which advances.
std::variant<uint64_t, std::string> nib_read_varint(std::span<const uint8_t> bytes, uint64_t& cursor);
// The n bytes at the cursor, which advances; "truncated NIB archive" past the end.
std::variant<std::span<const uint8_t>, std::string> nib_read_bytes(std::span<const uint8_t> bytes, uint64_t& cursor,
                                                                   uint64_t n);
// The ten little-endian words at offsets 10 to 49 (the bytes must hold 50).
std::vector<uint32_t> nib_read_header_words(std::span<const uint8_t> bytes);

// The keyed-archive reader: any property-list form, then the archive's own structure. With
// `direct`, the binary form is read straight from its object table into the archive (a few times
// the file's size); without it, or where that reader finds anything wrong, the property list is
// read whole first (the plain way, with its own failure texts). Both keep the same archive.
ArchiveReadResult keyed_archive_parse(std::span<const uint8_t> bytes, bool direct = true);
// A nib's bytes in either encoding: the NIB reader for the signature, else the keyed reader.
ArchiveReadResult nib_parse(std::span<const uint8_t> bytes, bool direct = true);
// A property-list value as an archived value (dictionaries and dates give nil).
ArchiveValue archive_value_from_plist(const PlistValue& value);
// The class names of a class description: its "$classes" strings, else its "$classname".
std::vector<std::string> keyed_archive_class_names(const PlistDict& description);

// The numbers written in a geometry text such as "{{0, 0}, {320, 480}}": each maximal run of
// digits, "+", "-", ".", "e" and "E" that reads in full as a 32-bit float, in order.
std::vector<float> archive_text_numbers(std::string_view text);
// The 32-bit floats a value holds: data beginning with 6 (32-bit floats follow) or 7 (64-bit floats,
// narrowed), a string's numbers; nothing for every other value.
std::vector<float> archive_value_numbers(const ArchiveValue& value);

}  // namespace vh

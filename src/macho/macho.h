// The Mach-O reader: turns the app's executable (thin or fat, 32- or 64-bit, either byte order)
// into one MachOImage that every later stage reads instead of the file, and decodes the dyld
// rebase and bind opcode streams into flat record lists.
//
// Every operation returns its result or a MachOError; nothing here prints or panics on bad
// input. Offsets and sizes read from the file are checked against the buffer before use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vh {

// ---- processor ----

enum class CpuKind : uint8_t { ArmV6, ArmV7, ArmV7s, Arm64, Other };

// The processor an image was built for. Only `Other` keeps the header's numbers; the named
// kinds leave them 0, so two CpuType values compare equal when they name the same processor.
struct CpuType {
  CpuKind kind = CpuKind::Other;
  uint32_t cputype = 0;     // Other only: the header's cputype as stored
  uint32_t cpusubtype = 0;  // Other only: the header's cpusubtype as stored (capability bits kept)
  bool operator==(const CpuType&) const = default;
};

// cputype 12 with subtype (low 24 bits) 6, 9 or 11 gives ArmV6, ArmV7 or ArmV7s; cputype
// 0x0100000C gives Arm64; everything else gives Other with both numbers unchanged.
CpuType macho_cpu_type_from_header(uint32_t cputype, uint32_t cpusubtype);

// "ArmV6", "ArmV7", "ArmV7s", "Arm64" or "Other(12, 7)" (decimal numbers).
std::string macho_cpu_type_display(const CpuType& cpu);

// ---- errors ----

struct MachOError {
  // Arm64Only: a 64-bit ARM image without an entry point (a header, an object file), which is no
  // 32-bit app whatever else it lacks.
  enum class Kind : uint8_t { Io, BadMagic, Truncated, NoArmSlice, MissingEntry, Arm64Only, Message };
  Kind kind = Kind::Message;
  uint32_t magic = 0;  // BadMagic: the first four bytes read little-endian
  std::string text;    // Io: the host's error text; Message: the message itself

  static MachOError io(std::string host_text) { return {Kind::Io, 0, std::move(host_text)}; }
  static MachOError bad_magic(uint32_t m) { return {Kind::BadMagic, m, {}}; }
  static MachOError truncated() { return {Kind::Truncated, 0, {}}; }
  static MachOError no_arm_slice() { return {Kind::NoArmSlice, 0, {}}; }
  static MachOError missing_entry() { return {Kind::MissingEntry, 0, {}}; }
  static MachOError arm64_only() { return {Kind::Arm64Only, 0, {}}; }
  static MachOError message(std::string m) { return {Kind::Message, 0, std::move(m)}; }
  bool operator==(const MachOError&) const = default;
};

// "io: <host text>", "unsupported mach-o magic 0x<hex>", "truncated mach-o",
// "no suitable arm slice in fat binary", "missing entry point", the 64-bit refusal of the
// executable (macho_arm64_refusal), or the message itself.
std::string macho_error_display(const MachOError& error);

// "<executable> is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run":
// the one refusal of a 64-bit app, whether it has an entry point or not.
std::string macho_arm64_refusal(std::string_view executable);

// A value or the MachOError that prevented it.
template <class T>
class MachOResult {
 public:
  MachOResult(T value) : v_(std::move(value)) {}
  MachOResult(MachOError error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const MachOError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, MachOError> v_;
};

// ---- dyld opcode streams ----

// One location the bind, weak-bind or lazy-bind stream binds to an imported symbol.
struct BindRecord {
  std::string symbol_name;
  uint64_t offset = 0;          // byte offset inside the segment
  int64_t addend = 0;
  int32_t library_ordinal = 0;  // 1.. = dylibs[n-1]; 0 self, -1 main executable, -2 flat, -3 weak
  bool weak_import = false;
  uint8_t segment_index = 0;    // index into MachOImage::segments
  uint8_t bind_type = 1;        // 1 pointer, 2 absolute 32-bit, 3 pc-relative 32-bit
  bool operator==(const BindRecord&) const = default;
};

// One location the rebase stream slides with the image.
struct RebaseRecord {
  uint64_t offset = 0;
  uint8_t segment_index = 0;
  uint8_t rebase_type = 1;
  bool operator==(const RebaseRecord&) const = default;
};

// A decoded LEB128 number and the position just after it.
struct LebValue {
  uint64_t value = 0;
  size_t next = 0;
};

// pointer_size is 4 for a 32-bit image, 8 for a 64-bit one; `lazy` is set for the lazy-bind
// stream, in which DONE separates entries instead of ending the stream. Positions in error
// texts count from the start of `stream`.
MachOResult<std::vector<BindRecord>> macho_run_bind_opcodes(std::span<const uint8_t> stream,
                                                            uint32_t pointer_size, bool lazy);
MachOResult<std::vector<RebaseRecord>> macho_run_rebase_opcodes(std::span<const uint8_t> stream,
                                                                uint32_t pointer_size);
MachOResult<LebValue> macho_read_uleb128(std::span<const uint8_t> bytes, size_t pos);
MachOResult<LebValue> macho_read_sleb128(std::span<const uint8_t> bytes, size_t pos);  // value is the two's complement bits

// ---- the image ----

struct MachOSegment {
  std::string name;
  uint64_t vmaddr = 0;
  uint64_t vmsize = 0;
  uint64_t fileoff = 0;
  uint64_t filesize = 0;
  uint32_t initprot = 0;  // 1 read, 2 write, 4 execute
};

struct MachOSection {
  std::string sectname;
  std::string segname;
  uint64_t addr = 0;
  uint64_t size = 0;
  uint32_t offset = 0;     // file offset of the contents, relative to MachOImage::bytes
  uint32_t flags = 0;      // low 8 bits: type (6 non-lazy pointers, 7 lazy pointers, 8 stubs, 9 initialisers)
  uint32_t reserved1 = 0;  // pointer and stub sections: first index into indirect_symbols
  uint32_t reserved2 = 0;  // stub sections: size of one stub
  uint32_t type() const { return flags & 0xFF; }
};

struct MachODylib {
  std::string name;             // install name
  uint32_t current_version = 0; // major << 16 | minor << 8 | patch
};

struct MachOSymbol {
  std::string name;  // empty when the string index lies outside the string table
  uint64_t value = 0;
  uint16_t desc = 0;
  uint8_t type = 0;
  uint8_t sect = 0;  // 1-based section number, 0 for none
  // Undefined (type bits 0) with value 0: an import.
  bool is_import() const { return (type & 0x0E) == 0 && value == 0; }
};

struct MachORelocation {
  uint32_t address = 0;    // r_address as stored
  uint32_t symbolnum = 0;  // index into MachOImage::symbols
  bool pcrel = false;
  uint8_t length = 0;      // 0 byte, 1 half word, 2 word, 3 double word
  bool is_extern = false;
  uint8_t type = 0;        // 0 plain pointer
};

// File offsets and sizes of the dyld-info streams, relative to MachOImage::bytes.
struct DyldInfo {
  uint32_t rebase_off = 0, rebase_size = 0;
  uint32_t bind_off = 0, bind_size = 0;
  uint32_t weak_bind_off = 0, weak_bind_size = 0;
  uint32_t lazy_bind_off = 0, lazy_bind_size = 0;
  uint32_t export_off = 0, export_size = 0;
};

// The parsed executable; never changed after parsing.
struct MachOImage {
  CpuType cpu;
  uint32_t cputype = 0;
  uint32_t cpusubtype = 0;
  uint32_t filetype = 0;
  bool is_64 = false;
  uint64_t entry = 0;         // LC_MAIN: entryoff + __TEXT vmaddr; LC_UNIXTHREAD: pc as stored (Thumb bit kept)
  uint64_t slice_offset = 0;  // offset of the chosen slice in a fat file, 0 for a thin file
  std::vector<uint8_t> bytes; // the image's bytes (the chosen slice)
  std::vector<MachOSegment> segments;
  std::vector<MachOSection> sections;  // all segments' sections, in load-command order
  std::vector<MachODylib> dylibs;
  std::vector<MachOSymbol> symbols;
  std::vector<uint32_t> indirect_symbols;
  std::vector<MachORelocation> external_relocations;
  std::vector<BindRecord> binds;       // bind stream, then weak-bind stream
  std::vector<BindRecord> lazy_binds;
  std::vector<RebaseRecord> rebases;
  std::optional<DyldInfo> dyld_info;

  // The first section with this segment and section name, or null.
  const MachOSection* find_section(std::string_view segname, std::string_view sectname) const;
  // The first segment with this name, or null.
  const MachOSegment* find_segment(std::string_view name) const;
};

// Reads the whole file (a read failure gives Io) and parses it with macho_parse_bytes.
MachOResult<MachOImage> macho_parse(const std::filesystem::path& path);
// A thin or fat file; of a fat file the best ARM slice (armv7/armv7s, then armv6, then arm64).
MachOResult<MachOImage> macho_parse_bytes(std::span<const uint8_t> bytes);
// Exactly one thin image.
MachOResult<MachOImage> macho_parse_thin(std::span<const uint8_t> bytes);

// The name in the 16-byte field at `pos`, up to its first NUL (fewer bytes when the buffer ends).
std::string macho_read_fixed_name(std::span<const uint8_t> bytes, size_t pos);
// The bytes from `start` up to the first NUL, or up to min(end, bytes.size()).
std::string macho_read_c_string(std::span<const uint8_t> bytes, size_t start, size_t end);

}  // namespace vh

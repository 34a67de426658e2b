// The GNU library's iostreams as the guest sees them. Every stream object lives in guest memory
// in the library's 32-bit layout; the bytes of the streams the system constructs (std::cout,
// std::cerr, file and string streams) live in host records keyed by the guest address of the
// stream's basic_ios. The buffers embedded in those streams keep their six pointers at 0, so the
// app's inline fast paths always fall through to the virtual slots, whose trampolines reach the
// same record. A stream over an app's own streambuf has no record and is served through the
// buffer's pointers and the app's virtuals.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// iostate, fmtflags, openmode and seekdir values of the library.
inline constexpr uint32_t kIosBad = 1, kIosEof = 2, kIosFail = 4;
inline constexpr uint32_t kFmtBoolalpha = 0x1, kFmtDec = 0x2, kFmtFixed = 0x4, kFmtHex = 0x8, kFmtInternal = 0x10,
                          kFmtLeft = 0x20, kFmtOct = 0x40, kFmtRight = 0x80, kFmtScientific = 0x100,
                          kFmtShowbase = 0x200, kFmtShowpoint = 0x400, kFmtShowpos = 0x800, kFmtSkipws = 0x1000,
                          kFmtUnitbuf = 0x2000, kFmtUppercase = 0x4000;
inline constexpr uint32_t kModeApp = 0x1, kModeAte = 0x2, kModeBinary = 0x4, kModeIn = 0x8, kModeOut = 0x10,
                          kModeTrunc = 0x20;
inline constexpr uint32_t kSeekBeg = 0, kSeekCur = 1, kSeekEnd = 2;
inline constexpr uint32_t kGuestEof = 0xFFFFFFFF;

// std::ios_base (112 bytes) and std::basic_ios<char> (136 bytes).
inline constexpr GuestSize kIosBaseSize = 112, kBasicIosSize = 136;
inline constexpr GuestAddr kIosPrecision = 4, kIosWidth = 8, kIosFlags = 12, kIosExceptions = 16, kIosState = 20,
                           kIosCallbacks = 24, kIosWordZero = 28, kIosLocalWords = 36, kIosWordCount = 100,
                           kIosWords = 104, kIosLocale = 108, kIosTie = 112, kIosFill = 116, kIosFillInit = 117,
                           kIosBuffer = 120, kIosCtype = 124, kIosNumPut = 128, kIosNumGet = 132;
// std::basic_streambuf<char> (32 bytes) and std::basic_stringbuf<char> (40).
inline constexpr GuestAddr kBufEback = 4, kBufGptr = 8, kBufEgptr = 12, kBufPbase = 16, kBufPptr = 20,
                           kBufEpptr = 24, kBufLocale = 28, kStringbufMode = 32, kStringbufString = 36;
// A stream position: a signed 64-bit offset and a 128-byte conversion state.
inline constexpr GuestSize kStreamPosSize = 136;
// Vtable slots of a stream buffer, numbered from the address point.
enum class BufSlot : uint32_t {
  complete, deleting, imbue, setbuf, seekoff, seekpos, sync, showmanyc, xsgetn, underflow, uflow, pbackfail,
  xsputn, overflow,
};
inline constexpr uint32_t kBufSlots = 14;

// The objects the system lays out itself: the stream vtable names, where the embedded buffer and
// the basic_ios sit, and the object's size.
struct CxxStreamKindInfo {
  std::string_view name;
  std::string_view second;  // the ostream part's vtable at +8 of an iostream, or empty
  GuestAddr buffer_offset;
  GuestSize buffer_size;
  GuestAddr ios_offset;
  GuestSize object_size;
};
enum class CxxKind : uint8_t { ifstream, ofstream, fstream, istringstream, ostringstream, stringstream, cout, cerr };
const CxxStreamKindInfo& cxx_stream_kind(CxxKind kind);

// One VTT entry: the stream vtable's name, vbase offset and offset-to-top.
struct CxxVttEntry {
  std::string_view name;
  int32_t vbase, top;
};
// The entries of the four VTTs ("ifstream", "istringstream", "ostringstream", "stringstream").
std::span<const CxxVttEntry> cxx_vtt_entries(std::string_view vtt);

enum class CxxStreamKind : uint8_t { StandardOutput, StandardError, ByteBuffer, HostFile };

struct CxxStreamRecord {
  CxxStreamKind kind = CxxStreamKind::ByteBuffer;
  std::vector<uint8_t> bytes;     // ByteBuffer
  uint64_t read_pos = 0, write_pos = 0;  // ByteBuffer
  int fd = -1;                    // HostFile: an open host descriptor, or -1 (closed or failed)
  GuestAddr object = 0, buffer = 0;

  CxxStreamRecord() = default;
  CxxStreamRecord(const CxxStreamRecord&) = delete;
  CxxStreamRecord& operator=(const CxxStreamRecord&) = delete;
  CxxStreamRecord(CxxStreamRecord&& o) noexcept;
  CxxStreamRecord& operator=(CxxStreamRecord&& o) noexcept;
  ~CxxStreamRecord();
  void close_file();
};

struct CxxStreamState {
  std::unordered_map<GuestAddr, CxxStreamRecord> streams;  // by basic_ios address
  std::unordered_map<GuestAddr, GuestAddr> buffer_owners;  // buffer -> basic_ios
  std::unordered_map<std::string, GuestAddr> vtables;      // name -> address point
  std::unordered_map<std::string, GuestAddr> data;         // built data symbols (VTTs, cells)
  GuestAddr cout = 0, cerr = 0;
  // Locale and facets.
  GuestAddr classic_locale = 0, ctype_char = 0, ctype_wchar = 0, numpunct_wchar = 0, numpunct_wchar_id = 0;
  uint32_t facet_ids = 0;
};

CxxStreamState& env_cxx_streams(Environment& env);

// ---- the host table and the five primitives ----
CxxStreamRecord* cxx_stream_record(Environment& env, GuestAddr ios);
std::optional<uint8_t> cxx_stream_read_byte(Environment& env, GuestAddr ios);
void cxx_stream_unget(Environment& env, GuestAddr ios);
void cxx_stream_write(Environment& env, GuestAddr ios, std::string_view bytes);
enum class SeekOrigin : uint8_t { start, current, end };
bool cxx_stream_seek(Environment& env, GuestAddr ios, SeekOrigin origin, int64_t offset);
std::optional<uint64_t> cxx_stream_tell_read(Environment& env, GuestAddr ios);
// new state = old | bits | badbit without a buffer; a state meeting the exceptions mask is fatal.
void cxx_stream_set_state(Environment& env, GuestAddr ios, uint32_t bits);
// Replaces the state (clear): the same badbit and exceptions rule.
void cxx_stream_replace_state(Environment& env, GuestAddr ios, uint32_t state);
uint32_t cxx_stream_state(Environment& env, GuestAddr ios);
GuestAddr cxx_stream_of_buffer(Environment& env, GuestAddr buffer, std::string_view operation);
// The basic_ios of a stream subobject: this + the vbase offset at (its vptr - 12).
GuestAddr cxx_stream_ios(Environment& env, GuestAddr stream);
GuestAddr cxx_construct_stream(Environment& env, GuestAddr object, CxxKind kind, CxxStreamRecord record);
void cxx_drop_stream(Environment& env, GuestAddr ios);
void cxx_drop_stream_of(Environment& env, GuestAddr pointer);
GuestAddr cxx_stream_vtable(Environment& env, std::string_view name, int32_t vbase, int32_t top);
GuestAddr cxx_streambuf_vtable(Environment& env);
void cxx_build_standard_streams(Environment& env);
// Flushes the host standard output for a StandardOutput record.
void cxx_stream_flush_host(Environment& env, GuestAddr ios);
// A zeroed 136-byte position block, the buffer's seekoff(offset, way, which) called in the guest,
// the block freed: the returned offset.
int64_t cxx_call_seekoff(Environment& env, GuestAddr buffer, int64_t offset, uint32_t way, uint32_t which);
// Writes a stream position (136 bytes zeroed, then the offset) at the result address.
void cxx_write_stream_pos(Environment& env, GuestAddr result, int64_t offset);

// ---- text rules of the inserters and extractors (pure; shared with the unit tests) ----
std::string cxx_format_integer(uint32_t flags, int64_t value, uint64_t unsigned_form, bool is_signed);
std::string cxx_format_double(uint32_t flags, int32_t precision, double value);
// Pads to the width (left: fill after; otherwise before).
std::string cxx_pad_text(std::string text, int32_t width, uint32_t flags, char fill);

// The token readers over a byte source: next() gives the next byte or none (end of input, which
// the reader reports as eof), unget() puts the last byte back. They return the bits to set and
// the parsed value when the token converted.
struct CxxByteSource {
  virtual ~CxxByteSource() = default;
  virtual std::optional<uint8_t> next() = 0;
  virtual void unget() = 0;
};
bool cxx_is_stream_space(uint8_t c);
struct CxxIntToken {
  uint32_t bits = 0;          // eofbit and/or failbit
  std::optional<int64_t> value;
};
// kind: 0 int, 1 unsigned int, 2 long long.
CxxIntToken cxx_read_integer(CxxByteSource& src, bool skipws, int kind);
struct CxxFloatToken {
  uint32_t bits = 0;
  std::optional<double> value;  // for float, already rounded to the nearest float
};
CxxFloatToken cxx_read_float(CxxByteSource& src, bool skipws, bool is_float);
// A white-space-delimited word of at most limit bytes: eofbit at end of input, failbit when empty.
struct CxxWordToken {
  std::string bytes;
  uint32_t bits = 0;
};
CxxWordToken cxx_read_word(CxxByteSource& src, bool skipws, uint64_t limit);
// Bytes up to the delimiter (taken, not stored), the end of input, or limit stored bytes.
struct CxxLineToken {
  enum class End : uint8_t { delimiter, eof, full };
  std::string stored;
  uint32_t taken = 0;
  End end = End::full;
};
CxxLineToken cxx_read_line(CxxByteSource& src, uint8_t delim, uint64_t limit);

// The host functions and data symbols of the stream modules.
std::span<const HostFunctionEntry> cxx_stream_functions();
std::span<const DataSymbolEntry> cxx_stream_data_symbols();
std::span<const HostFunctionEntry> cxx_stream_io_functions();
std::span<const HostFunctionEntry> cxx_stream_file_functions();
std::span<const HostFunctionEntry> cxx_locale_functions();
std::span<const DataSymbolEntry> cxx_locale_data_symbols();
// The wide facet's case mapping: the full Unicode mapping of c when it is one character.
uint32_t cxx_wide_case_map(uint32_t c, bool upper);
// The classic locale implementation (made on first use).
GuestAddr cxx_classic_locale(Environment& env);

}  // namespace vh

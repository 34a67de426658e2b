// The inserters, extractors and other members of std::ostream and std::istream. They reach the
// bytes only through the stream primitives and change state only by the state rule, so they serve
// the system's own streams and streams over an app's streambuf alike. Numbers use the C locale.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/run_loop.h"
#include "runtime/cxx/call_virtual.h"
#include "runtime/cxx/stream.h"
#include "runtime/cxx/string.h"
#include "runtime/libc/printf.h"

namespace vh {

// ---- text rules ----

std::string cxx_format_double(uint32_t flags, int32_t precision, double value) {
  uint32_t field = flags & (kFmtFixed | kFmtScientific);
  char conv = field == kFmtFixed ? 'f' : field == kFmtScientific ? 'e' : field ? 'a' : 'g';
  PrintfSpec spec;
  if (conv == 'f' || conv == 'e') spec.precision = uint32_t(std::max(precision, 0));
  if (conv == 'g') spec.precision = precision >= 0 ? uint32_t(precision) : 6u;
  spec.precision = spec.precision ? std::optional<uint32_t>(std::min(*spec.precision, kPrintfMaxFloatDigits)) : std::nullopt;
  spec.plus = flags & kFmtShowpos;
  spec.alternate = flags & kFmtShowpoint;
  if (flags & kFmtUppercase) conv = char(conv - 'a' + 'A');
  return libc_format_float(value, conv, spec);
}

namespace {

GuestAddr ios_of(Environment& env, GuestAddr stream) { return cxx_stream_ios(env, stream); }

// ---- output ----

GuestAddr insert_padded(Environment& env, GuestAddr stream, std::string text) {
  GuestAddr ios = ios_of(env, stream);
  const GuestMemory& mem = env_memory(env);
  int32_t width = int32_t(mem.read_u32(ios + kIosWidth));
  mem.write_u32(ios + kIosWidth, 0);
  text = cxx_pad_text(std::move(text), width, mem.read_u32(ios + kIosFlags), char(mem.read_u8(ios + kIosFill)));
  cxx_stream_write(env, ios, text);
  return stream;
}
uint32_t flags_of(Environment& env, GuestAddr stream) { return env_memory(env).read_u32(ios_of(env, stream) + kIosFlags); }

GuestAddr put_int(Environment& env, GuestAddr self, int32_t v) {
  return insert_padded(env, self, cxx_format_integer(flags_of(env, self), v, uint32_t(v), true));
}
GuestAddr put_ulong(Environment& env, GuestAddr self, uint32_t v) {
  return insert_padded(env, self, cxx_format_integer(flags_of(env, self), v, v, false));
}
GuestAddr put_short(Environment& env, GuestAddr self, uint32_t v) {
  return insert_padded(env, self, cxx_format_integer(flags_of(env, self), int16_t(v), uint16_t(v), true));
}
GuestAddr put_ushort(Environment& env, GuestAddr self, uint32_t v) {
  return insert_padded(env, self, cxx_format_integer(flags_of(env, self), uint16_t(v), uint16_t(v), false));
}
GuestAddr put_llong(Environment& env, GuestAddr self, uint64_t v) {
  return insert_padded(env, self, cxx_format_integer(flags_of(env, self), int64_t(v), v, true));
}
GuestAddr put_ullong(Environment& env, GuestAddr self, uint64_t v) {
  return insert_padded(env, self, cxx_format_integer(flags_of(env, self), int64_t(v), v, false));
}
GuestAddr put_bool(Environment& env, GuestAddr self, uint32_t v) {
  uint32_t flags = flags_of(env, self);
  bool b = v & 0xFF;
  if (flags & kFmtBoolalpha) return insert_padded(env, self, b ? "true" : "false");
  return insert_padded(env, self, cxx_format_integer(flags, b, b, false));
}
GuestAddr put_double_value(Environment& env, GuestAddr self, double v) {
  GuestAddr ios = ios_of(env, self);
  const GuestMemory& mem = env_memory(env);
  return insert_padded(env, self,
                       cxx_format_double(mem.read_u32(ios + kIosFlags), int32_t(mem.read_u32(ios + kIosPrecision)), v));
}
GuestAddr put_double(Environment& env, GuestAddr self, uint64_t bits) {
  return put_double_value(env, self, std::bit_cast<double>(bits));
}
GuestAddr put_float(Environment& env, GuestAddr self, uint32_t bits) {
  return put_double_value(env, self, double(std::bit_cast<float>(bits)));
}
GuestAddr put_pointer(Environment& env, GuestAddr self, GuestAddr p) {
  return insert_padded(env, self, "0x" + cxx_format_integer(kFmtHex, p, p, false));
}
GuestAddr put_char(Environment& env, GuestAddr self, uint32_t c) { return insert_padded(env, self, std::string(1, char(c))); }
GuestAddr put_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  if (!s) {
    cxx_stream_set_state(env, ios_of(env, self), kIosBad);
    return self;
  }
  return insert_padded(env, self, std::string(env_memory(env).cstr_bytes(s)));
}
GuestAddr put_string(Environment& env, GuestAddr self, GuestAddr str) {
  return insert_padded(env, self, cxx_string_bytes(env, str));
}
std::string guest_bytes(Environment& env, GuestAddr s, int32_t n) {
  if (n < 1) return {};
  const uint8_t* p = env_memory(env).check(s, uint32_t(n));
  return std::string(reinterpret_cast<const char*>(p), size_t(n));
}
GuestAddr ostream_insert(Environment& env, GuestAddr self, GuestAddr s, int32_t n) {
  return insert_padded(env, self, guest_bytes(env, s, n));
}
GuestAddr put_manipulator(Environment& env, GuestAddr self, GuestAddr fn) {
  return GuestAddr(env_call_guest(env, fn, {self}));
}
GuestAddr endl(Environment& env, GuestAddr self) {
  GuestAddr ios = ios_of(env, self);
  cxx_stream_write(env, ios, "\n");
  cxx_stream_flush_host(env, ios);
  return self;
}
GuestAddr flush(Environment& env, GuestAddr self) {
  GuestAddr ios = ios_of(env, self);
  if (cxx_stream_record(env, ios)) {
    cxx_stream_flush_host(env, ios);
    return self;
  }
  GuestAddr sb = env_memory(env).read_u32(ios + kIosBuffer);
  if (sb && int32_t(cxx_call_virtual(env, sb, uint32_t(BufSlot::sync))) == -1) cxx_stream_set_state(env, ios, kIosBad);
  return self;
}
GuestAddr put(Environment& env, GuestAddr self, uint32_t c) {
  cxx_stream_write(env, ios_of(env, self), std::string(1, char(c)));
  return self;
}
GuestAddr write(Environment& env, GuestAddr self, GuestAddr s, int32_t n) {
  cxx_stream_write(env, ios_of(env, self), guest_bytes(env, s, n));
  return self;
}
void tellp(Environment& env, GuestAddr result, GuestAddr self) {
  GuestAddr ios = ios_of(env, self);
  int64_t pos = -1;
  if (!(cxx_stream_state(env, ios) & (kIosBad | kIosFail))) {
    if (CxxStreamRecord* r = cxx_stream_record(env, ios)) {
      if (r->kind == CxxStreamKind::ByteBuffer) pos = int64_t(r->write_pos);
      if (r->kind == CxxStreamKind::HostFile && r->fd >= 0) pos = ::lseek(r->fd, 0, SEEK_CUR);
    } else if (GuestAddr sb = env_memory(env).read_u32(ios + kIosBuffer)) {
      pos = std::max<int64_t>(cxx_call_seekoff(env, sb, 0, kSeekCur, kModeOut), -1);
    }
  }
  cxx_write_stream_pos(env, result, pos);
}

// ---- input ----

// The stream as a byte source; the record is looked up again on every byte, since an app's
// virtual may destroy streams.
struct StreamSource final : CxxByteSource {
  Environment& env;
  GuestAddr ios;
  StreamSource(Environment& e, GuestAddr i) : env(e), ios(i) {}
  std::optional<uint8_t> next() override { return cxx_stream_read_byte(env, ios); }
  void unget() override { cxx_stream_unget(env, ios); }
};

bool good(Environment& env, GuestAddr ios) { return cxx_stream_state(env, ios) == 0; }
bool skipws(Environment& env, GuestAddr ios) { return env_memory(env).read_u32(ios + kIosFlags) & kFmtSkipws; }

// The extractor entry: a stream that is not good gets failbit and nothing is read.
bool enter(Environment& env, GuestAddr ios) {
  if (good(env, ios)) return true;
  cxx_stream_set_state(env, ios, kIosFail);
  return false;
}

// An extractor of numbers: the entry rule, the token, the target written only when it converted.
template <class Read, class Store>
GuestAddr extract_number(Environment& env, GuestAddr self, Read read, Store store) {
  GuestAddr ios = ios_of(env, self);
  if (!enter(env, ios)) return self;
  StreamSource src(env, ios);
  auto t = read(src, skipws(env, ios));
  if (t.value) store(*t.value);
  if (t.bits) cxx_stream_set_state(env, ios, t.bits);
  return self;
}
template <int Kind>
GuestAddr get_integer(Environment& env, GuestAddr self, GuestAddr target) {
  return extract_number(
      env, self, [](CxxByteSource& src, bool skip) { return cxx_read_integer(src, skip, Kind); },
      [&](int64_t v) {
        if constexpr (Kind == 2)
          env_memory(env).write_u64(target, uint64_t(v));
        else
          env_memory(env).write_u32(target, uint32_t(uint64_t(v)));
      });
}
template <bool IsFloat>
GuestAddr get_float(Environment& env, GuestAddr self, GuestAddr target) {
  return extract_number(
      env, self, [](CxxByteSource& src, bool skip) { return cxx_read_float(src, skip, IsFloat); },
      [&](double v) {
        if constexpr (IsFloat)
          env_memory(env).write_f32(target, float(v));
        else
          env_memory(env).write_f64(target, v);
      });
}
GuestAddr get_word(Environment& env, GuestAddr self, GuestAddr str) {
  GuestAddr ios = ios_of(env, self);
  if (!enter(env, ios)) return self;
  const GuestMemory& mem = env_memory(env);
  int32_t width = int32_t(mem.read_u32(ios + kIosWidth));
  StreamSource src(env, ios);
  CxxWordToken t = cxx_read_word(src, skipws(env, ios), width > 0 ? uint64_t(width) : UINT64_MAX);
  mem.write_u32(ios + kIosWidth, 0);
  if (!t.bytes.empty()) cxx_string_assign_bytes(env, str, t.bytes);
  if (t.bits) cxx_stream_set_state(env, ios, t.bits);
  return self;
}
void set_gcount(Environment& env, GuestAddr self, uint32_t n) { env_memory(env).write_u32(self + 4, n); }
uint32_t get(Environment& env, GuestAddr self) {
  GuestAddr ios = ios_of(env, self);
  set_gcount(env, self, 0);
  if (!good(env, ios)) {
    cxx_stream_set_state(env, ios, kIosFail);
    return kGuestEof;
  }
  std::optional<uint8_t> b = cxx_stream_read_byte(env, ios);
  if (!b) {
    cxx_stream_set_state(env, ios, kIosEof | kIosFail);
    return kGuestEof;
  }
  set_gcount(env, self, 1);
  return *b;
}
GuestAddr get_char(Environment& env, GuestAddr self, GuestAddr c) {
  uint32_t b = get(env, self);
  if (b != kGuestEof) env_memory(env).write_u8(c, uint8_t(b));
  return self;
}
uint32_t peek(Environment& env, GuestAddr self) {
  GuestAddr ios = ios_of(env, self);
  set_gcount(env, self, 0);
  if (!good(env, ios)) return kGuestEof;
  std::optional<uint8_t> b = cxx_stream_read_byte(env, ios);
  if (!b) {
    cxx_stream_set_state(env, ios, kIosEof);
    return kGuestEof;
  }
  cxx_stream_unget(env, ios);
  return *b;
}
GuestAddr getline_buffer(Environment& env, GuestAddr self, GuestAddr s, int32_t n, uint32_t delim) {
  GuestAddr ios = ios_of(env, self);
  CxxLineToken t;
  uint32_t bits = kIosFail;
  if (good(env, ios)) {
    StreamSource src(env, ios);
    t = cxx_read_line(src, uint8_t(delim), n > 1 ? uint64_t(n - 1) : 0);
    bits = t.end == CxxLineToken::End::eof ? kIosEof : t.end == CxxLineToken::End::delimiter ? 0 : kIosFail;
  }
  if (n > 0) {
    env_memory(env).write_bytes(s, t.stored);
    env_memory(env).write_u8(s + GuestAddr(t.stored.size()), 0);
  }
  set_gcount(env, self, t.taken);
  if (!t.taken) bits |= kIosFail;
  if (bits) cxx_stream_set_state(env, ios, bits);
  return self;
}
GuestAddr getline_string(Environment& env, GuestAddr self, GuestAddr str, uint32_t delim) {
  GuestAddr ios = ios_of(env, self);
  CxxLineToken t;
  uint32_t bits = 0;
  if (good(env, ios)) {
    StreamSource src(env, ios);
    t = cxx_read_line(src, uint8_t(delim), UINT64_MAX);
    if (t.end == CxxLineToken::End::eof) bits |= kIosEof;
  }
  cxx_string_assign_bytes(env, str, t.stored);
  if (!t.taken) bits |= kIosFail;
  if (bits) cxx_stream_set_state(env, ios, bits);
  return self;
}
GuestAddr seekg_to(Environment& env, GuestAddr self, SeekOrigin origin, int64_t offset) {
  GuestAddr ios = ios_of(env, self);
  uint32_t before = cxx_stream_state(env, ios);
  cxx_stream_replace_state(env, ios, before & ~kIosEof);
  if (!(before & (kIosBad | kIosFail)) && !cxx_stream_seek(env, ios, origin, offset))
    cxx_stream_set_state(env, ios, kIosFail);
  return self;
}
GuestAddr seekg_dir(Environment& env, GuestAddr self, uint64_t off, uint32_t dir) {
  int64_t o = int64_t(off);
  SeekOrigin origin = dir == kSeekCur ? SeekOrigin::current : dir == kSeekEnd ? SeekOrigin::end : SeekOrigin::start;
  if (origin == SeekOrigin::start && o < 0) o = 0;
  return seekg_to(env, self, origin, o);
}
GuestAddr seekg_pos(Environment& env, GuestAddr self, uint64_t off) {
  return seekg_to(env, self, SeekOrigin::start, std::max<int64_t>(int64_t(off), 0));
}
void tellg(Environment& env, GuestAddr result, GuestAddr self) {
  GuestAddr ios = ios_of(env, self);
  int64_t pos = -1;
  if (!(cxx_stream_state(env, ios) & (kIosBad | kIosFail)))
    if (std::optional<uint64_t> p = cxx_stream_tell_read(env, ios)) pos = int64_t(*p);
  cxx_write_stream_pos(env, result, pos);
}

#define VH_TR "St11char_traitsIcE"

constexpr HostFunctionEntry kStreamIoFunctions[] = {
    {"__ZNSolsEi", host_fn<&put_int>},
    {"__ZNSo9_M_insertIlEERSoT_", host_fn<&put_int>},
    {"__ZNSo9_M_insertImEERSoT_", host_fn<&put_ulong>},
    {"__ZNSolsEj", host_fn<&put_ulong>},
    {"__ZNSolsEm", host_fn<&put_ulong>},
    {"__ZNSolsEs", host_fn<&put_short>},
    {"__ZNSolsEt", host_fn<&put_ushort>},
    {"__ZNSo9_M_insertIxEERSoT_", host_fn<&put_llong>},
    {"__ZNSolsEx", host_fn<&put_llong>},
    {"__ZNSo9_M_insertIyEERSoT_", host_fn<&put_ullong>},
    {"__ZNSolsEy", host_fn<&put_ullong>},
    {"__ZNSo9_M_insertIbEERSoT_", host_fn<&put_bool>},
    {"__ZNSolsEd", host_fn<&put_double>},
    {"__ZNSo9_M_insertIdEERSoT_", host_fn<&put_double>},
    {"__ZNSolsEf", host_fn<&put_float>},
    {"__ZNSo9_M_insertIPKvEERSoT_", host_fn<&put_pointer>},
    {"__ZStlsI" VH_TR "ERSt13basic_ostreamIcT_ES5_c", host_fn<&put_char>},
    {"__ZStlsI" VH_TR "ERSt13basic_ostreamIcT_ES5_PKc", host_fn<&put_cstr>},
    {"__ZStlsIc" VH_TR "SaIcEERSt13basic_ostreamIT_T0_ES7_RKSbIS4_S5_T1_E", host_fn<&put_string>},
    {"__ZSt16__ostream_insertIc" VH_TR "ERSt13basic_ostreamIT_T0_ES6_PKS3_i", host_fn<&ostream_insert>},
    {"__ZNSolsEPFRSoS_E", host_fn<&put_manipulator>},
    {"__ZSt4endlIc" VH_TR "ERSt13basic_ostreamIT_T0_ES6_", host_fn<&endl>},
    {"__ZNSo5flushEv", host_fn<&flush>},
    {"__ZNSo3putEc", host_fn<&put>},
    {"__ZNSo5writeEPKci", host_fn<&write>},
    {"__ZNSo5tellpEv", host_fn<&tellp>},
    {"__ZNSirsERi", host_fn<&get_integer<0>>},
    {"__ZNSirsERj", host_fn<&get_integer<1>>},
    {"__ZNSi10_M_extractIjEERSiRT_", host_fn<&get_integer<1>>},
    {"__ZNSirsERx", host_fn<&get_integer<2>>},
    {"__ZNSirsERd", host_fn<&get_float<false>>},
    {"__ZNSi10_M_extractIdEERSiRT_", host_fn<&get_float<false>>},
    {"__ZNSi10_M_extractIfEERSiRT_", host_fn<&get_float<true>>},
    {"__ZStrsIc" VH_TR "SaIcEERSt13basic_istreamIT_T0_ES7_RSbIS4_S5_T1_E", host_fn<&get_word>},
    {"__ZNSi3getEv", host_fn<&get>},
    {"__ZNSi3getERc", host_fn<&get_char>},
    {"__ZNSi4peekEv", host_fn<&peek>},
    {"__ZNSi7getlineEPcic", host_fn<&getline_buffer>},
    {"__ZSt7getlineIc" VH_TR "SaIcEERSt13basic_istreamIT_T0_ES7_RSbIS4_S5_T1_ES4_", host_fn<&getline_string>},
    {"__ZNSi5seekgExSt12_Ios_Seekdir", host_fn<&seekg_dir>},
    {"__ZNSi5seekgESt4fposI11__mbstate_tE", host_fn<&seekg_pos>},
    {"__ZNSi5tellgEv", host_fn<&tellg>},
};

#undef VH_TR

}  // namespace

std::span<const HostFunctionEntry> cxx_stream_io_functions() { return kStreamIoFunctions; }

}  // namespace vh

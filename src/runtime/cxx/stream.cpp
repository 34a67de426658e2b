// The host stream table, the five stream primitives, the stream and buffer vtables, the VTTs,
// std::cout and std::cerr, std::ios_base, std::basic_ios and the default std::streambuf members.
#include "runtime/cxx/stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/cxx/call_virtual.h"
#include "runtime/cxx/state.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdio.h"
#include "common/text.h"
#include "runtime/objc/objc_env.h"

namespace vh {

// Taking the descriptor leaves -1 in the source, so destroying the moved-from record does not
// close the file that this one now owns.
CxxStreamRecord::CxxStreamRecord(CxxStreamRecord&& o) noexcept
    : kind(o.kind), bytes(std::move(o.bytes)), read_pos(o.read_pos), write_pos(o.write_pos), fd(std::exchange(o.fd, -1)),
      object(o.object), buffer(o.buffer) {}
CxxStreamRecord& CxxStreamRecord::operator=(CxxStreamRecord&& o) noexcept {
  // Without this test a self-move would close the record's own file before taking it over.
  if (this != &o) {
    // The old descriptor must be closed before fd is overwritten, or it would stay open with no
    // owner.
    close_file();
    kind = o.kind;
    bytes = std::move(o.bytes);
    read_pos = o.read_pos;
    write_pos = o.write_pos;
    fd = std::exchange(o.fd, -1);
    object = o.object;
    buffer = o.buffer;
  }
  return *this;
}
CxxStreamRecord::~CxxStreamRecord() { close_file(); }
// Resets fd to -1, so a second call, such as the destructor's after an explicit close, does
// nothing.
void CxxStreamRecord::close_file() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

CxxStreamState& env_cxx_streams(Environment& env) { return env_cxx(env).streams.get(); }

namespace {

// Rows are indexed by CxxKind, so their order must follow that enum. The numbers are buffer
// offset, buffer size, basic_ios offset and object size. For ifstream the buffer at 8 takes 516
// bytes, which puts basic_ios at 524. For cout and cerr the basic_ios comes first, at 4, and the
// 32-byte buffer at 144 ends the object at 176.
constexpr CxxStreamKindInfo kKinds[] = {
    {"ifstream", "", 8, 516, 524, 660},
    {"ofstream", "", 4, 516, 520, 656},
    {"fstream", "fstream.os", 12, 516, 528, 664},
    {"istringstream", "", 8, 40, 48, 184},
    {"ostringstream", "", 4, 40, 44, 180},
    {"stringstream", "stringstream.os", 12, 40, 52, 188},
    {"cout", "", 144, 32, 4, 176},
    {"cerr", "", 144, 32, 4, 176},
};

// Each entry is a vtable name, the distance to the basic_ios part and the offset back to the whole
// object. Names that are also used when a stream is constructed must carry the same numbers there,
// since the first request for a name fixes its vtable.
constexpr CxxVttEntry kVttIfstream[] = {
    {"ifstream", 524, 0}, {"ifstream", 524, 0}, {"ifstream.ios", 0, -524}, {"ifstream.ios", 0, -524}};
constexpr CxxVttEntry kVttIstringstream[] = {{"istringstream", 48, 0},
                                             {"istringstream.cv", 48, 0},
                                             {"istringstream.cv.ios", 0, -48},
                                             {"istringstream.ios", 0, -48}};
constexpr CxxVttEntry kVttOstringstream[] = {{"ostringstream", 44, 0},
                                             {"ostringstream.cv", 44, 0},
                                             {"ostringstream.cv.ios", 0, -44},
                                             {"ostringstream.ios", 0, -44}};
// The output half lies 8 bytes into the object, so its distance to basic_ios is 52 - 8 = 44 and
// its way back is -8. The entries with 44 and 0 describe an output stream regarded as a whole
// object of its own.
constexpr CxxVttEntry kVttStringstream[] = {
    {"stringstream", 52, 0},        {"stringstream.cv", 52, 0},        {"stringstream.cv.is", 52, 0},
    {"stringstream.cv.is.ios", 0, -52}, {"stringstream.cv.os", 44, 0},   {"stringstream.cv.os.ios", 0, -44},
    {"stringstream.cv.ios", 0, -52},    {"stringstream.cv.os2", 44, -8}, {"stringstream.ios", 0, -52},
    {"stringstream.os", 44, -8}};

GuestAddr trampoline(Environment& env, std::string_view name, HostFn fn) {
  return kTrampolineBase + 8 * dyld_register_host_trampoline(env, name, fn);
}

// The way back from the basic_ios part is the negated offset: an ifstream's part at 524 gets
// "ifstream.ios" with -524, the same values as in kVttIfstream.
GuestAddr ios_vtable_of(Environment& env, const CxxStreamKindInfo& k) {
  return cxx_stream_vtable(env, std::string(k.name) + ".ios", 0, -int32_t(k.ios_offset));
}

// Keeps the two maps in step: streams by basic_ios address, and buffer_owners from the embedded
// buffer back to that address. A record already at this address belongs to an earlier stream in
// the same memory; assigning over it closes its file.
void register_stream(Environment& env, GuestAddr ios, CxxStreamRecord record) {
  CxxStreamState& st = env_cxx_streams(env);
  st.buffer_owners[record.buffer] = ios;
  auto it = st.streams.find(ios);
  if (it != st.streams.end()) {
    // The old buffer's entry is removed only if the address differs. With the same address it is
    // the entry just written above, and erasing it would cut the new stream off from its buffer.
    if (it->second.buffer != record.buffer) st.buffer_owners.erase(it->second.buffer);
    it->second = std::move(record);
  } else {
    st.streams.emplace(ios, std::move(record));
  }
}

// The basic_ios fields a new stream starts with.
void init_ios(Environment& env, GuestAddr ios, GuestAddr vtable, GuestAddr buffer) {
  // The fill also clears the state, width, tie and exception mask, so only the fields with other
  // starting values are written afterwards. The whole range is overwritten, so nothing set earlier
  // in the basic_ios part survives.
  const GuestMemory& mem = env_memory(env);
  mem.fill(ios, 0, kBasicIosSize);
  mem.write_u32(ios, vtable);
  mem.write_u32(ios + kIosPrecision, 6);
  mem.write_u32(ios + kIosFlags, kFmtSkipws | kFmtDec);
  mem.write_u8(ios + kIosFill, 0x20);
  mem.write_u8(ios + kIosFillInit, 1);
  mem.write_u32(ios + kIosBuffer, buffer);
}

GuestAddr ios_buffer(Environment& env, GuestAddr ios) { return env_memory(env).read_u32(ios + kIosBuffer); }

// ---- the fallbacks over an app's own buffer ----

GuestAddr temp_block(Environment& env, GuestSize n) { return env_heap(env).alloc(n ? n : 1); }

// ---- stream vtable trampolines ----

GuestAddr stream_destroy(Environment& env, GuestAddr self) {
  cxx_drop_stream_of(env, self);
  return self;
}
// self may be an inner part of the object, so the offset to top at vptr - 8 is added to find the
// allocation. Deleting a stringstream through its output half at object + 8 reads -8 and frees
// object. The vtable must be read before the memory is given back.
void stream_destroy_delete(Environment& env, GuestAddr self) {
  const GuestMemory& mem = env_memory(env);
  int32_t top = int32_t(mem.read_u32(mem.read_u32(self) - 8));
  cxx_drop_stream_of(env, self);
  env_heap(env).free(self + GuestAddr(top));
}

// ---- the shared buffer vtable of the system's stream buffers ----

GuestAddr owner(Environment& env, GuestAddr buffer, std::string_view name) {
  return cxx_stream_of_buffer(env, buffer, name);
}
// An embedded buffer is part of its stream's allocation and cannot be freed alone, so a delete
// through the buffer pointer stops the guest.
void sb_embedded_delete(Environment& env, GuestAddr) {
  env_guest_crash(env, "deleting a std::basic_stringbuf/basic_filebuf that is embedded in a stream object");
}
SeekOrigin origin_of(uint32_t way) {
  return way == kSeekCur ? SeekOrigin::current : way == kSeekEnd ? SeekOrigin::end : SeekOrigin::start;
}
// A negative offset from the beginning is clamped to 0. After a successful seek the position is
// read back, because an offset from the current position or the end does not itself say where the
// stream landed. -1 reports failure.
void sb_seekoff(Environment& env, GuestAddr result, GuestAddr self, uint64_t off, uint32_t way, uint32_t) {
  GuestAddr ios = owner(env, self, "basic_streambuf::pubseekoff");
  int64_t o = int64_t(off);
  if (way == kSeekBeg && o < 0) o = 0;
  int64_t pos = -1;
  if (cxx_stream_seek(env, ios, origin_of(way), o)) {
    std::optional<uint64_t> t = cxx_stream_tell_read(env, ios);
    pos = t ? int64_t(*t) : -1;
  }
  cxx_write_stream_pos(env, result, pos);
}
// The target is absolute, so after a successful seek it is itself the answer and no second query
// is needed. A negative target counts as 0.
void sb_seekpos(Environment& env, GuestAddr result, GuestAddr self, uint64_t off) {
  GuestAddr ios = owner(env, self, "basic_streambuf::pubseekpos");
  int64_t o = std::max<int64_t>(int64_t(off), 0);
  cxx_write_stream_pos(env, result, cxx_stream_seek(env, ios, SeekOrigin::start, o) ? o : -1);
}
int32_t sb_sync(Environment& env, GuestAddr self) {
  cxx_stream_flush_host(env, owner(env, self, "basic_streambuf::pubsync"));
  return 0;
}
// For a byte buffer of 10 bytes with 4 read the answer is 6; with none left it is -1, meaning that
// the end is certain. Other kinds answer 0, which promises nothing. The record needs no null test
// because buffer_owners and streams are filled and erased together.
int32_t sb_showmanyc(Environment& env, GuestAddr self) {
  CxxStreamRecord* r = cxx_stream_record(env, owner(env, self, "basic_streambuf::in_avail"));
  if (r->kind != CxxStreamKind::ByteBuffer) return 0;
  return r->bytes.size() > r->read_pos ? int32_t(r->bytes.size() - r->read_pos) : -1;
}
// A short count is how the end of input shows. A zero or negative n skips the loop and gives 0.
int32_t sb_xsgetn(Environment& env, GuestAddr self, GuestAddr s, int32_t n) {
  GuestAddr ios = owner(env, self, "basic_streambuf::sgetn");
  int32_t count = 0;
  for (; count < n; count++) {
    std::optional<uint8_t> b = cxx_stream_read_byte(env, ios);
    if (!b) break;
    env_memory(env).write_u8(s + GuestAddr(count), *b);
  }
  return count;
}
// Peeks by reading a byte and stepping back, so the next read returns the same byte. sb_uflow
// differs only in leaving it consumed.
uint32_t sb_underflow(Environment& env, GuestAddr self) {
  GuestAddr ios = owner(env, self, "basic_streambuf::sgetc");
  std::optional<uint8_t> b = cxx_stream_read_byte(env, ios);
  if (!b) return kGuestEof;
  cxx_stream_unget(env, ios);
  return *b;
}
uint32_t sb_uflow(Environment& env, GuestAddr self) {
  std::optional<uint8_t> b = cxx_stream_read_byte(env, owner(env, self, "basic_streambuf::sbumpc"));
  return b ? *b : kGuestEof;
}
// Checks beforehand whether a step back is possible, since cxx_stream_unget returns nothing. If c
// is kGuestEof, success must be reported with some other value, hence 0.
uint32_t sb_pbackfail(Environment& env, GuestAddr self, uint32_t c) {
  GuestAddr ios = owner(env, self, "basic_streambuf::sputbackc");
  CxxStreamRecord* r = cxx_stream_record(env, ios);
  bool can = (r->kind == CxxStreamKind::HostFile && r->fd >= 0) ||
             (r->kind == CxxStreamKind::ByteBuffer && r->read_pos > 0);
  if (!can) return kGuestEof;
  cxx_stream_unget(env, ios);
  return c == kGuestEof ? 0 : c;
}
int32_t sb_xsputn(Environment& env, GuestAddr self, GuestAddr s, int32_t n) {
  GuestAddr ios = owner(env, self, "basic_streambuf::sputn");
  if (n <= 0) n = 0;
  std::string bytes(size_t(n), '\0');
  // Skipped for an empty write, so the guest pointer is not looked at when n is 0.
  if (n) std::memcpy(bytes.data(), env_memory(env).check(s, uint32_t(n)), size_t(n));
  // cxx_stream_write has no result, so a failure is recognised by the bad bit going from clear to
  // set during the call. The count is then 0 even if some of the bytes got out.
  bool bad_before = cxx_stream_state(env, ios) & kIosBad;
  cxx_stream_write(env, ios, bytes);
  return !bad_before && (cxx_stream_state(env, ios) & kIosBad) ? 0 : n;
}
// kGuestEof as the argument means that there is no character to store, which counts as success
// without a write.
uint32_t sb_overflow(Environment& env, GuestAddr self, uint32_t c) {
  GuestAddr ios = owner(env, self, "basic_streambuf::overflow");
  if (c == kGuestEof) return 0;
  cxx_stream_write(env, ios, std::string(1, char(c)));
  return c;
}

// ---- the default streambuf members, for buffers written in the app ----

void default_delete(Environment& env, GuestAddr self) {
  if (!env_heap(env).free(self))
    env_guest_crash(env, "deleting std::basic_streambuf " + hex_text(self) + " that was not allocated with operator new");
}
void default_seek(Environment& env, GuestAddr result) { cxx_write_stream_pos(env, result, -1); }
void default_seekoff(Environment& env, GuestAddr result, GuestAddr, uint64_t, uint32_t, uint32_t) {
  default_seek(env, result);
}
void default_seekpos(Environment& env, GuestAddr result, GuestAddr, uint64_t) { default_seek(env, result); }
int32_t return_zero(Environment&, GuestAddr) { return 0; }
uint32_t return_eof(Environment&, GuestAddr) { return kGuestEof; }
uint32_t return_eof_arg(Environment&, GuestAddr, uint32_t) { return kGuestEof; }
// underflow returns the next byte without consuming it, so the byte is fetched again through the
// get pointer and the pointer advanced. An app's underflow must therefore leave that pointer at a
// readable byte whenever it does not return kGuestEof.
uint32_t default_uflow(Environment& env, GuestAddr self) {
  uint32_t c = cxx_call_virtual(env, self, uint32_t(BufSlot::underflow));
  if (c == kGuestEof) return kGuestEof;
  const GuestMemory& mem = env_memory(env);
  GuestAddr g = mem.read_u32(self + kBufGptr);
  uint8_t b = mem.read_u8(g);
  mem.write_u32(self + kBufGptr, g + 1);
  return b;
}
// Copies what the get area holds and calls uflow for one byte when it is empty. For n = 10 with 4
// bytes ready it copies 4, gets a fifth from uflow and then looks at the area again. The pointers
// are read anew in each round because the app's uflow may have refilled or moved the buffer.
int32_t default_xsgetn(Environment& env, GuestAddr self, GuestAddr s, int32_t n) {
  const GuestMemory& mem = env_memory(env);
  int32_t count = 0;
  while (count < n) {
    GuestAddr g = mem.read_u32(self + kBufGptr), e = mem.read_u32(self + kBufEgptr);
    if (g < e) {
      GuestSize k = std::min<GuestSize>(GuestSize(n - count), e - g);
      mem.copy_within(g, s + GuestAddr(count), k);
      mem.write_u32(self + kBufGptr, g + k);
      count += int32_t(k);
    } else {
      uint32_t c = cxx_call_virtual(env, self, uint32_t(BufSlot::uflow));
      if (c == kGuestEof) break;
      mem.write_u8(s + GuestAddr(count++), uint8_t(c));
    }
  }
  return count;
}
// The counterpart for output: it fills the put area, and when that is full passes a single byte to
// overflow, which may make new room. The byte is passed as 0 to 255, so a 0xFF in the data is not
// mistaken for kGuestEof.
int32_t default_xsputn(Environment& env, GuestAddr self, GuestAddr s, int32_t n) {
  const GuestMemory& mem = env_memory(env);
  int32_t count = 0;
  while (count < n) {
    GuestAddr p = mem.read_u32(self + kBufPptr), e = mem.read_u32(self + kBufEpptr);
    if (p < e) {
      GuestSize k = std::min<GuestSize>(GuestSize(n - count), e - p);
      mem.copy_within(s + GuestAddr(count), p, k);
      mem.write_u32(self + kBufPptr, p + k);
      count += int32_t(k);
    } else {
      uint32_t c = cxx_call_virtual(env, self, uint32_t(BufSlot::overflow), {mem.read_u8(s + GuestAddr(count))});
      if (c == kGuestEof) break;
      count++;
    }
  }
  return count;
}

struct SlotDef {
  std::string_view name;
  HostFn fn;
};

// Returns the address for a buffer's vptr, 8 bytes past the start; those two leading words, offset
// to top and type_info, stay 0. The cache is the same map that holds the stream vtables, so a key
// must not equal a stream vtable's name.
GuestAddr build_buffer_vtable(Environment& env, std::string_view key, std::span<const SlotDef> slots) {
  CxxStreamState& st = env_cxx_streams(env);
  if (auto it = st.vtables.find(std::string(key)); it != st.vtables.end()) return it->second;
  GuestAddr vt = mem_static_alloc(env, 8 + 4 * kBufSlots);
  const GuestMemory& mem = env_memory(env);
  mem.fill(vt, 0, 8 + 4 * kBufSlots);
  for (uint32_t i = 0; i < slots.size(); i++) mem.write_u32(vt + 8 + 4 * i, trampoline(env, slots[i].name, slots[i].fn));
  st.vtables.emplace(std::string(key), vt + 8);
  return vt + 8;
}

// The position in the array is the slot number, so the order must match BufSlot and the GNU vtable
// layout. These functions ignore the guest buffer's pointers and work on the host record of the
// stream that owns the buffer.
const SlotDef kSharedSlots[] = {
    {"std::stringbuf::~stringbuf()", host_stub_return_self},
    {"std::stringbuf::~stringbuf() deleting", host_fn<&sb_embedded_delete>},
    {"std::stringbuf::imbue", host_stub_return_self},
    {"std::stringbuf::setbuf", host_stub_return_self},
    {"std::stringbuf::seekoff", host_fn<&sb_seekoff>},
    {"std::stringbuf::seekpos", host_fn<&sb_seekpos>},
    {"std::stringbuf::sync", host_fn<&sb_sync>},
    {"std::stringbuf::showmanyc", host_fn<&sb_showmanyc>},
    {"std::stringbuf::xsgetn", host_fn<&sb_xsgetn>},
    {"std::stringbuf::underflow", host_fn<&sb_underflow>},
    {"std::stringbuf::uflow", host_fn<&sb_uflow>},
    {"std::stringbuf::pbackfail", host_fn<&sb_pbackfail>},
    {"std::stringbuf::xsputn", host_fn<&sb_xsputn>},
    {"std::stringbuf::overflow", host_fn<&sb_overflow>},
};

// Same slot order as kSharedSlots, but these work on the get and put pointers in guest memory,
// because an app's own buffer has no host record. Slots the app does not override report no data
// or no room.
const SlotDef kDefaultSlots[] = {
    {"std::streambuf::~streambuf()", host_stub_return_self},
    {"std::streambuf::~streambuf() deleting", host_fn<&default_delete>},
    {"std::streambuf::imbue", host_stub_return_self},
    {"std::streambuf::setbuf", host_stub_return_self},
    {"std::streambuf::seekoff", host_fn<&default_seekoff>},
    {"std::streambuf::seekpos", host_fn<&default_seekpos>},
    {"std::streambuf::sync", host_fn<&return_zero>},
    {"std::streambuf::showmanyc", host_fn<&return_zero>},
    {"std::streambuf::xsgetn", host_fn<&default_xsgetn>},
    {"std::streambuf::underflow", host_fn<&return_eof>},
    {"std::streambuf::uflow", host_fn<&default_uflow>},
    {"std::streambuf::pbackfail", host_fn<&return_eof_arg>},
    {"std::streambuf::xsputn", host_fn<&default_xsputn>},
    {"std::streambuf::overflow", host_fn<&return_eof_arg>},
};

GuestAddr default_streambuf_vtable(Environment& env) { return build_buffer_vtable(env, "basic_streambuf", kDefaultSlots); }

// ---- guest functions ----

void init_ctor(Environment& env, GuestAddr) { cxx_build_standard_streams(env); }
// Text may still be waiting in the host's stdout buffer when the guest's last Init object goes
// away, so it is pushed out here.
void init_dtor(Environment&, GuestAddr) { libc_flush_host_stdout(); }

// Runs as the base part of a stream class compiled into the app. The word array pointer refers to
// storage inside the object itself, so it is only right while the object stays at this address.
GuestAddr ios_base_ctor(Environment& env, GuestAddr self) {
  const GuestMemory& mem = env_memory(env);
  mem.fill(self, 0, kIosBaseSize);
  mem.write_u32(self, cxx_stream_vtable(env, "ios_base", 0, 0));
  mem.write_u32(self + kIosPrecision, 6);
  mem.write_u32(self + kIosFlags, kFmtSkipws | kFmtDec);
  mem.write_u32(self + kIosWordCount, 8);
  mem.write_u32(self + kIosWords, self + kIosLocalWords);
  mem.write_u32(self + kIosLocale, cxx_classic_locale(env));
  return self;
}
// self is already the basic_ios address that keys the stream table, so no virtual base adjustment
// is made. A stream that was never registered is simply not found.
GuestAddr ios_base_dtor(Environment& env, GuestAddr self) {
  cxx_drop_stream(env, self);
  return self;
}
// Called once the base constructor has run and the buffer is known. A null buffer is allowed but
// starts the stream as bad, so writes through cxx_stream_write are dropped until the state is
// cleared with a buffer in place.
void ios_init(Environment& env, GuestAddr self, GuestAddr sb) {
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(self + kIosPrecision, 6);
  mem.write_u32(self + kIosWidth, 0);
  mem.write_u32(self + kIosFlags, kFmtSkipws | kFmtDec);
  mem.write_u32(self + kIosExceptions, 0);
  mem.write_u32(self + kIosState, sb ? 0 : kIosBad);
  mem.write_u32(self + kIosTie, 0);
  mem.write_u8(self + kIosFill, 0x20);
  mem.write_u8(self + kIosFillInit, 1);
  mem.write_u32(self + kIosBuffer, sb);
  for (GuestAddr f : {kIosCtype, kIosNumPut, kIosNumGet}) mem.write_u32(self + f, 0);
}
void ios_clear(Environment& env, GuestAddr self, uint32_t state) { cxx_stream_replace_state(env, self, state); }
uint32_t ios_widen(Environment&, GuestAddr, uint32_t c) { return c & 0xFF; }

GuestAddr istream_dtor(Environment& env, GuestAddr self) {
  cxx_drop_stream_of(env, self);
  return self;
}
// The record is dropped first because finding it reads the vptr from the object, which must not be
// touched after the free.
void istream_delete(Environment& env, GuestAddr self) {
  cxx_drop_stream_of(env, self);
  if (!env_heap(env).free(self))
    env_guest_crash(env, "deleting std::istream " + hex_text(self) + " that was not allocated with operator new");
}
// Adds the word at vptr - 12. In a stream's main vtable it is the distance to basic_ios, 48 for an
// istringstream. In the basic_ios vtable of an app's class it is the negative way back to the
// stream, which the two thunks below need; the unsigned addition wraps and so handles both
// directions.
GuestAddr vbase_adjust(Environment& env, GuestAddr self) {
  return self + env_memory(env).read_u32(env_memory(env).read_u32(self) - 12);
}
GuestAddr istream_thunk_dtor(Environment& env, GuestAddr self) { return istream_dtor(env, vbase_adjust(env, self)); }
void istream_thunk_delete(Environment& env, GuestAddr self) { istream_delete(env, vbase_adjust(env, self)); }

// ---- data symbols ----

GuestAddr cout_symbol(Environment& env) {
  // The symbol may be resolved before any guest Init constructor runs, so the objects are made
  // here if needed. Later calls find them and change nothing.
  cxx_build_standard_streams(env);
  return env_cxx_streams(env).cout;
}
GuestAddr cerr_symbol(Environment& env) {
  cxx_build_standard_streams(env);
  return env_cxx_streams(env).cerr;
}
// The guest imports the address of a static constant, not its value, so the flag has to lie in
// memory. The "cell." prefix keeps the key apart from the "vtt." keys in the same map.
template <uint32_t V>
GuestAddr cell_symbol(Environment& env) {
  std::string key = "cell." + std::to_string(V);
  auto& data = env_cxx_streams(env).data;
  if (auto it = data.find(key); it != data.end()) return it->second;
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, V);
  data.emplace(key, cell);
  return cell;
}
// A __ZTV symbol names the start of the vtable, while the cache holds the address used as a vptr.
// Buffer vtables have 8 bytes before that point; stream vtables have 12, because of the extra
// virtual base word.
GuestAddr streambuf_vtable_symbol(Environment& env) { return default_streambuf_vtable(env) - 8; }
GuestAddr stringbuf_vtable_symbol(Environment& env) { return cxx_streambuf_vtable(env) - 8; }
GuestAddr basic_ios_vtable_symbol(Environment& env) { return cxx_stream_vtable(env, "basic_ios", 0, 0) - 12; }
// Makes the table of vptr values that constructors of classes with virtual bases take their vptrs
// from. Vtables not yet built are made during the loop, and the finished table is cached under
// "vtt." plus the name.
template <const char* Name>
GuestAddr vtt_symbol(Environment& env) {
  std::string key = std::string("vtt.") + Name;
  auto& data = env_cxx_streams(env).data;
  if (auto it = data.find(key); it != data.end()) return it->second;
  std::span<const CxxVttEntry> entries = cxx_vtt_entries(Name);
  GuestAddr vtt = mem_static_alloc(env, GuestSize(4 * entries.size()));
  for (size_t i = 0; i < entries.size(); i++)
    env_memory(env).write_u32(vtt + GuestAddr(4 * i), cxx_stream_vtable(env, entries[i].name, entries[i].vbase, entries[i].top));
  data.emplace(key, vtt);
  return vtt;
}
// A string literal cannot be the argument of a const char* template parameter, so the names are
// given as arrays with static storage.
constexpr char kIfstreamName[] = "ifstream", kIstringstreamName[] = "istringstream",
               kOstringstreamName[] = "ostringstream", kStringstreamName[] = "stringstream";
// "Si" and "Sd" are the mangling scheme's short forms for std::istream and std::iostream.
GuestAddr typeinfo_istream(Environment& env) { return cxx_typeinfo_for_name(env, "Si"); }
GuestAddr typeinfo_iostream(Environment& env) { return cxx_typeinfo_for_name(env, "Sd"); }
GuestAddr typeinfo_ios_base(Environment& env) { return cxx_typeinfo_for_name(env, "St8ios_base"); }
GuestAddr typeinfo_streambuf(Environment& env) {
  return cxx_typeinfo_for_name(env, "St15basic_streambufIcSt11char_traitsIcEE");
}

#define VH_SB "__ZNSt15basic_streambufIcSt11char_traitsIcEE"

// The streambuf members are the same host functions as in kDefaultSlots, so an app class that
// calls its base version directly gets the same behaviour as through the vtable. A change to one
// list belongs in the other too.
constexpr HostFunctionEntry kStreamFunctions[] = {
    {"__ZNSt8ios_base4InitC1Ev", host_fn<&init_ctor>},
    {"__ZNSt8ios_base4InitD1Ev", host_fn<&init_dtor>},
    {"__ZNSt8ios_baseC2Ev", host_fn<&ios_base_ctor>},
    {"__ZNSt8ios_baseD2Ev", host_fn<&ios_base_dtor>},
    {"__ZNSt9basic_iosIcSt11char_traitsIcEE4initEPSt15basic_streambufIcS1_E", host_fn<&ios_init>},
    {"__ZNSt9basic_iosIcSt11char_traitsIcEE5clearESt12_Ios_Iostate", host_fn<&ios_clear>},
    {"__ZNKSt9basic_iosIcSt11char_traitsIcEE5widenEc", host_fn<&ios_widen>},
    {"__ZNSiD1Ev", host_fn<&istream_dtor>},
    {"__ZNSiD0Ev", host_fn<&istream_delete>},
    {"__ZTv0_n12_NSiD1Ev", host_fn<&istream_thunk_dtor>},
    {"__ZTv0_n12_NSiD0Ev", host_fn<&istream_thunk_delete>},
    {VH_SB "4syncEv", host_fn<&return_zero>},
    {VH_SB "5imbueERKSt6locale", host_stub_return_self},
    {VH_SB "6setbufEPci", host_stub_return_self},
    {VH_SB "7seekoffExSt12_Ios_SeekdirSt13_Ios_Openmode", host_fn<&default_seekoff>},
    {VH_SB "7seekposESt4fposI11__mbstate_tESt13_Ios_Openmode", host_fn<&default_seekpos>},
    {VH_SB "9showmanycEv", host_fn<&return_zero>},
    {VH_SB "9underflowEv", host_fn<&return_eof>},
    {VH_SB "8overflowEi", host_fn<&return_eof_arg>},
    {VH_SB "9pbackfailEi", host_fn<&return_eof_arg>},
    {VH_SB "5uflowEv", host_fn<&default_uflow>},
    {VH_SB "6xsgetnEPci", host_fn<&default_xsgetn>},
    {VH_SB "6xsputnEPKci", host_fn<&default_xsputn>},
};

constexpr DataSymbolEntry kStreamDataSymbols[] = {
    {"__ZSt4cout", &cout_symbol},
    {"__ZSt4cerr", &cerr_symbol},
    {"__ZNSt8ios_base5fixedE", &cell_symbol<kFmtFixed>},
    {"__ZNSt8ios_base10scientificE", &cell_symbol<kFmtScientific>},
    {"__ZTV" "St15basic_streambufIcSt11char_traitsIcEE", &streambuf_vtable_symbol},
    {"__ZTVSt15basic_stringbufIcSt11char_traitsIcESaIcEE", &stringbuf_vtable_symbol},
    {"__ZTVSt9basic_iosIcSt11char_traitsIcEE", &basic_ios_vtable_symbol},
    {"__ZTTSt14basic_ifstreamIcSt11char_traitsIcEE", &vtt_symbol<kIfstreamName>},
    {"__ZTTSt19basic_istringstreamIcSt11char_traitsIcESaIcEE", &vtt_symbol<kIstringstreamName>},
    {"__ZTTSt19basic_ostringstreamIcSt11char_traitsIcESaIcEE", &vtt_symbol<kOstringstreamName>},
    {"__ZTTSt18basic_stringstreamIcSt11char_traitsIcESaIcEE", &vtt_symbol<kStringstreamName>},
    {"__ZTISi", &typeinfo_istream},
    {"__ZTISd", &typeinfo_iostream},
    {"__ZTISt15basic_streambufIcSt11char_traitsIcEE", &typeinfo_streambuf},
    // The type_info the type_info objects of the app's own stream classes name as their root.
    {"__ZTISt8ios_base", &typeinfo_ios_base},
};

#undef VH_SB

}  // namespace

const CxxStreamKindInfo& cxx_stream_kind(CxxKind kind) { return kKinds[size_t(kind)]; }

// The order of the entries is part of the ABI, since constructors compiled into the app pick them
// by index. An unknown name gives an empty span.
std::span<const CxxVttEntry> cxx_vtt_entries(std::string_view vtt) {
  if (vtt == "ifstream") return kVttIfstream;
  if (vtt == "istringstream") return kVttIstringstream;
  if (vtt == "ostringstream") return kVttOstringstream;
  if (vtt == "stringstream") return kVttStringstream;
  return {};
}

// nullptr is an ordinary answer: it means a stream over an app's own buffer, and the primitives
// below then work through guest memory and virtual calls. The pointer is valid only until the
// stream is dropped.
CxxStreamRecord* cxx_stream_record(Environment& env, GuestAddr ios) {
  auto& streams = env_cxx_streams(env).streams;
  auto it = streams.find(ios);
  return it == streams.end() ? nullptr : &it->second;
}

uint32_t cxx_stream_state(Environment& env, GuestAddr ios) { return env_memory(env).read_u32(ios + kIosState); }

// A stream without a buffer cannot be made good: the bad bit is added even if the caller asked for
// 0. The state is stored before the mask is tested, and a bit that is also in the exception mask
// ends in a guest crash, not a C++ throw.
void cxx_stream_replace_state(Environment& env, GuestAddr ios, uint32_t state) {
  const GuestMemory& mem = env_memory(env);
  if (!mem.read_u32(ios + kIosBuffer)) state |= kIosBad;
  mem.write_u32(ios + kIosState, state);
  if (state & mem.read_u32(ios + kIosExceptions))
    env_guest_crash(env, "std::ios_base::failure raised by stream state (exceptions mask set)");
}

// Adds bits to those already set; clearing needs cxx_stream_replace_state.
void cxx_stream_set_state(Environment& env, GuestAddr ios, uint32_t bits) {
  cxx_stream_replace_state(env, ios, cxx_stream_state(env, ios) | bits);
}

// The offset fills the first 8 bytes and the rest of the position object is zeroed, so the guest
// does not see leftover memory there.
void cxx_write_stream_pos(Environment& env, GuestAddr result, int64_t offset) {
  env_memory(env).fill(result, 0, kStreamPosSize);
  env_memory(env).write_u64(result, uint64_t(offset));
}

// seekoff returns its position through a hidden pointer, so a temporary guest block receives it.
// The 64-bit offset is passed as two words, low first: 0x100000002 goes as 2 and then 1. A
// negative result means that the seek failed.
int64_t cxx_call_seekoff(Environment& env, GuestAddr buffer, int64_t offset, uint32_t way, uint32_t which) {
  GuestAddr block = env_heap(env).alloc(kStreamPosSize);
  env_memory(env).fill(block, 0, kStreamPosSize);
  cxx_call_virtual_into(env, block, buffer, uint32_t(BufSlot::seekoff),
                        {uint32_t(uint64_t(offset)), uint32_t(uint64_t(offset) >> 32), way, which});
  int64_t result = int64_t(env_memory(env).read_u64(block));
  env_heap(env).free(block);
  return result;
}

// std::nullopt stands for end of input, a read error or a stream that cannot be read. No state
// bits are set here, so callers have to set eof or fail themselves.
std::optional<uint8_t> cxx_stream_read_byte(Environment& env, GuestAddr ios) {
  if (CxxStreamRecord* r = cxx_stream_record(env, ios)) {
    switch (r->kind) {
      case CxxStreamKind::StandardOutput:
      case CxxStreamKind::StandardError: return std::nullopt;
      case CxxStreamKind::ByteBuffer:
        if (r->read_pos < r->bytes.size()) return r->bytes[r->read_pos++];
        return std::nullopt;
      case CxxStreamKind::HostFile: {
        uint8_t b;
        // Reads one byte with no host buffering, so the descriptor's offset is exactly the
        // stream's position. cxx_stream_unget and cxx_stream_tell_read depend on this when they
        // use lseek.
        if (r->fd < 0 || ::read(r->fd, &b, 1) != 1) return std::nullopt;
        return b;
      }
    }
  }
  const GuestMemory& mem = env_memory(env);
  GuestAddr sb = ios_buffer(env, ios);
  if (!sb) return std::nullopt;
  GuestAddr g = mem.read_u32(sb + kBufGptr), e = mem.read_u32(sb + kBufEgptr);
  if (g < e) {
    mem.write_u32(sb + kBufGptr, g + 1);
    return mem.read_u8(g);
  }
  // The get area is empty, so the buffer is asked for more. It has to be uflow and not underflow,
  // because the byte must also be consumed.
  uint32_t c = cxx_call_virtual(env, sb, uint32_t(BufSlot::uflow));
  if (c == kGuestEof) return std::nullopt;
  return uint8_t(c);
}

// At the start of a byte buffer this does nothing, so a caller that has to know whether the step
// is possible must test first, as sb_pbackfail does.
void cxx_stream_unget(Environment& env, GuestAddr ios) {
  if (CxxStreamRecord* r = cxx_stream_record(env, ios)) {
    if (r->kind == CxxStreamKind::ByteBuffer && r->read_pos > 0) r->read_pos--;
    if (r->kind == CxxStreamKind::HostFile && r->fd >= 0) ::lseek(r->fd, -1, SEEK_CUR);
    return;
  }
  const GuestMemory& mem = env_memory(env);
  GuestAddr sb = ios_buffer(env, ios);
  if (!sb) return;
  GuestAddr g = mem.read_u32(sb + kBufGptr);
  if (mem.read_u32(sb + kBufEback) < g) {
    mem.write_u32(sb + kBufGptr, g - 1);
    return;
  }
  // With no room before the get pointer the buffer itself is asked to step back; kGuestEof as the
  // argument means that no particular character is to be put there. Refusal marks the stream bad.
  if (cxx_call_virtual(env, sb, uint32_t(BufSlot::pbackfail), {kGuestEof}) == kGuestEof)
    cxx_stream_set_state(env, ios, kIosBad);
}

namespace {

// write may take only part of the data, so the loop goes on with the rest: if 60 of 100 bytes are
// taken, 40 remain. An empty input succeeds without a system call.
bool write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

void cxx_stream_write(Environment& env, GuestAddr ios, std::string_view bytes) {
  // A stream that is already bad or failed drops the bytes silently, so callers need not test the
  // state before writing.
  if (cxx_stream_state(env, ios) & (kIosBad | kIosFail)) return;
  if (CxxStreamRecord* r = cxx_stream_record(env, ios)) {
    switch (r->kind) {
      case CxxStreamKind::StandardOutput:
        libc_write_host_stdout(bytes);
        if (std::ferror(stdout)) {
          // The error flag on stdout stays set until it is cleared. Leaving it would make each
          // later write look like a failure, even one that worked.
          std::clearerr(stdout);
          cxx_stream_set_state(env, ios, kIosBad);
        }
        return;
      case CxxStreamKind::StandardError: libc_write_host_stderr(bytes); return;
      case CxxStreamKind::ByteBuffer: {
        // Writing overwrites from write_pos and grows the buffer only if needed. With 10 bytes
        // held and write_pos 3, 4 new bytes end at 7 and the size stays 10. The read position is
        // separate and does not move.
        uint64_t end = r->write_pos + bytes.size();
        if (r->bytes.size() < end) r->bytes.resize(end, 0);
        std::memcpy(r->bytes.data() + r->write_pos, bytes.data(), bytes.size());
        r->write_pos = end;
        return;
      }
      case CxxStreamKind::HostFile:
        if (r->fd < 0 || !write_fd(r->fd, bytes)) cxx_stream_set_state(env, ios, kIosBad);
        return;
    }
  }
  const GuestMemory& mem = env_memory(env);
  GuestAddr sb = ios_buffer(env, ios);
  if (!sb) {
    cxx_stream_set_state(env, ios, kIosBad);
    return;
  }
  GuestAddr p = mem.read_u32(sb + kBufPptr), e = mem.read_u32(sb + kBufEpptr);
  // The bytes go straight into the put area only if all of them fit. p <= e is tested before the
  // subtraction because the addresses are unsigned, and a put pointer past the end would otherwise
  // look like a huge amount of room.
  if (p && p <= e && e - p >= bytes.size()) {
    mem.write_bytes(p, bytes);
    mem.write_u32(sb + kBufPptr, p + GuestAddr(bytes.size()));
    return;
  }
  // xsputn takes a guest address and the bytes are in host memory, so they pass through a
  // temporary block that is freed as soon as the call returns. A count below the full size marks
  // the stream bad.
  GuestAddr block = temp_block(env, GuestSize(bytes.size()));
  mem.write_bytes(block, bytes);
  uint32_t n = cxx_call_virtual(env, sb, uint32_t(BufSlot::xsputn), {block, uint32_t(bytes.size())});
  env_heap(env).free(block);
  if (n != bytes.size()) cxx_stream_set_state(env, ios, kIosBad);
}

// Moves the read position. A refused seek returns false and leaves the state bits to the caller.
bool cxx_stream_seek(Environment& env, GuestAddr ios, SeekOrigin origin, int64_t offset) {
  if (CxxStreamRecord* r = cxx_stream_record(env, ios)) {
    switch (r->kind) {
      case CxxStreamKind::ByteBuffer: {
        int64_t base = origin == SeekOrigin::end ? int64_t(r->bytes.size())
                       : origin == SeekOrigin::current ? int64_t(r->read_pos)
                                                       : 0;
        int64_t target = base + offset;
        // The position just past the last byte is allowed. With 10 bytes and read_pos 4, a current
        // offset of 6 gives 10 and is accepted, while 7 or -5 is refused and read_pos stays at 4.
        if (target < 0 || uint64_t(target) > r->bytes.size()) return false;
        r->read_pos = uint64_t(target);
        return true;
      }
      case CxxStreamKind::HostFile: {
        if (r->fd < 0) return false;
        int whence = origin == SeekOrigin::end ? SEEK_END : origin == SeekOrigin::current ? SEEK_CUR : SEEK_SET;
        return ::lseek(r->fd, off_t(offset), whence) >= 0;
      }
      default: return false;
    }
  }
  GuestAddr sb = ios_buffer(env, ios);
  if (!sb) return false;
  uint32_t way = origin == SeekOrigin::end ? kSeekEnd : origin == SeekOrigin::current ? kSeekCur : kSeekBeg;
  return cxx_call_seekoff(env, sb, offset, way, kModeIn) >= 0;
}

// A seek by 0 from the current position reports the offset without moving it, both for a host file
// and for an app's buffer. Failure, and streams with no read position such as cout, give
// std::nullopt.
std::optional<uint64_t> cxx_stream_tell_read(Environment& env, GuestAddr ios) {
  if (CxxStreamRecord* r = cxx_stream_record(env, ios)) {
    if (r->kind == CxxStreamKind::ByteBuffer) return r->read_pos;
    if (r->kind == CxxStreamKind::HostFile && r->fd >= 0) {
      off_t p = ::lseek(r->fd, 0, SEEK_CUR);
      if (p >= 0) return uint64_t(p);
    }
    return std::nullopt;
  }
  GuestAddr sb = ios_buffer(env, ios);
  if (!sb) return std::nullopt;
  int64_t p = cxx_call_seekoff(env, sb, 0, kSeekCur, kModeIn);
  if (p < 0) return std::nullopt;
  return uint64_t(p);
}

// Only standard output is held back in a host stdio buffer. File bytes go directly to write, and a
// stream without a record has nothing on the host to flush.
void cxx_stream_flush_host(Environment& env, GuestAddr ios) {
  CxxStreamRecord* r = cxx_stream_record(env, ios);
  if (r && r->kind == CxxStreamKind::StandardOutput) libc_flush_host_stdout();
}

// Turns a buffer pointer into the basic_ios address that the stream primitives take. Only buffers
// entered by register_stream are known, and any other stops the guest.
GuestAddr cxx_stream_of_buffer(Environment& env, GuestAddr buffer, std::string_view operation) {
  auto& owners = env_cxx_streams(env).buffer_owners;
  auto it = owners.find(buffer);
  if (it == owners.end())
    env_guest_crash(env, "std::" + std::string(operation) +
                             " on a stream buffer that was constructed inline by the app (inline "
                             "std::basic_stringbuf/basic_filebuf construction is not implemented)");
  return it->second;
}

GuestAddr cxx_stream_ios(Environment& env, GuestAddr stream) { return vbase_adjust(env, stream); }

// Returns the vptr value, 12 bytes past the start: vbase is then at -12, top at -8 and a zero
// type_info at -4. The result is cached by name alone, so vbase and top count only on the first
// call, and a name must be used with the same offsets everywhere.
GuestAddr cxx_stream_vtable(Environment& env, std::string_view name, int32_t vbase, int32_t top) {
  CxxStreamState& st = env_cxx_streams(env);
  if (auto it = st.vtables.find(std::string(name)); it != st.vtables.end()) return it->second;
  GuestAddr vt = mem_static_alloc(env, 20);
  GuestAddr complete = trampoline(env, "std::stream::~stream()", host_fn<&stream_destroy>);
  GuestAddr deleting = trampoline(env, "std::stream::~stream() deleting", host_fn<&stream_destroy_delete>);
  const uint32_t words[] = {uint32_t(vbase), uint32_t(top), 0, complete, deleting};
  for (uint32_t i = 0; i < 5; i++) env_memory(env).write_u32(vt + 4 * i, words[i]);
  st.vtables.emplace(std::string(name), vt + 12);
  return vt + 12;
}

GuestAddr cxx_streambuf_vtable(Environment& env) { return build_buffer_vtable(env, "streambuf", kSharedSlots); }

// Builds the object in guest memory the caller provides, which must hold object_size bytes, and
// returns the basic_ios address. The caller supplies the record's kind and contents; object and
// buffer are filled in here.
GuestAddr cxx_construct_stream(Environment& env, GuestAddr object, CxxKind kind, CxxStreamRecord record) {
  const CxxStreamKindInfo& k = cxx_stream_kind(kind);
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(object, cxx_stream_vtable(env, k.name, int32_t(k.ios_offset), 0));
  // Kinds whose buffer starts at 8 or 12 have a data word after the first vptr, which starts at 0.
  // In the output-only kinds the buffer itself begins at 4.
  if (k.buffer_offset == 8 || k.buffer_offset == 12) mem.write_u32(object + 4, 0);
  // The output half of a two-way stream has its own vptr at object + 8. Its offsets are counted
  // from there: for a stringstream 52 - 8 = 44 to basic_ios and -8 back to the object.
  if (!k.second.empty()) mem.write_u32(object + 8, cxx_stream_vtable(env, k.second, int32_t(k.ios_offset) - 8, -8));
  GuestAddr buffer = object + k.buffer_offset;
  mem.fill(buffer, 0, k.buffer_size);
  mem.write_u32(buffer, cxx_streambuf_vtable(env));
  GuestAddr ios = object + k.ios_offset;
  init_ios(env, ios, ios_vtable_of(env, k), buffer);
  record.object = object;
  record.buffer = buffer;
  register_stream(env, ios, std::move(record));
  return ios;
}

// The buffer's entry goes first because its address is read from the record that is erased next.
// Erasing the record closes its host file. An unknown address is ignored, so dropping the same
// stream twice has no further effect.
void cxx_drop_stream(Environment& env, GuestAddr ios) {
  CxxStreamState& st = env_cxx_streams(env);
  auto it = st.streams.find(ios);
  if (it == st.streams.end()) return;
  st.buffer_owners.erase(it->second.buffer);
  st.streams.erase(it);
}

// Takes a pointer to the stream or to its output half. The vptr there must still be intact,
// because the way to basic_ios is read from the vtable.
void cxx_drop_stream_of(Environment& env, GuestAddr pointer) { cxx_drop_stream(env, vbase_adjust(env, pointer)); }

void cxx_build_standard_streams(Environment& env) {
  CxxStreamState& st = env_cxx_streams(env);
  // cout's address doubles as the mark that both objects exist, so any number of Init constructors
  // and symbol lookups may call this.
  if (st.cout) return;
  for (CxxKind kind : {CxxKind::cout, CxxKind::cerr}) {
    const CxxStreamKindInfo& k = cxx_stream_kind(kind);
    const GuestMemory& mem = env_memory(env);
    // The objects live in static data and are never freed, so the addresses given out for the cout
    // and cerr symbols stay valid. Their layout differs from the other kinds, with basic_ios
    // before the buffer, but the offsets from the kind table cover that.
    GuestAddr object = mem_static_alloc(env, k.object_size);
    GuestAddr buffer = object + k.buffer_offset;
    mem.fill(buffer, 0, k.buffer_size);
    mem.write_u32(buffer, cxx_streambuf_vtable(env));
    mem.write_u32(object, cxx_stream_vtable(env, k.name, int32_t(k.ios_offset), 0));
    GuestAddr ios = object + k.ios_offset;
    init_ios(env, ios, ios_vtable_of(env, k), buffer);
    CxxStreamRecord record;
    record.kind = kind == CxxKind::cout ? CxxStreamKind::StandardOutput : CxxStreamKind::StandardError;
    record.object = object;
    record.buffer = buffer;
    register_stream(env, ios, std::move(record));
    (kind == CxxKind::cout ? st.cout : st.cerr) = object;
  }
}

std::span<const HostFunctionEntry> cxx_stream_functions() { return kStreamFunctions; }
std::span<const DataSymbolEntry> cxx_stream_data_symbols() { return kStreamDataSymbols; }

}  // namespace vh

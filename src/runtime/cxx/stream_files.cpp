// File and string streams: their constructors, open and close members, destructors, the
// std::filebuf members apps call, str() and std::stringbuf::_M_sync. A file stream's bytes go to
// a host file opened through the guest file system (sandbox and bundle only); a string stream's
// bytes live in the host record.
#include <unistd.h>

#include <filesystem>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/fs.h"
#include "runtime/cxx/stream.h"
#include "runtime/cxx/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdio.h"
#include "common/text.h"

namespace vh {

namespace {

// The host open options of an openmode; fd -1 when the file cannot be opened.
int open_host_file(Environment& env, GuestAddr path, uint32_t mode) {
  // The path is read from guest memory as bytes and made valid text before the file system sees
  // it. The result is an open host descriptor that the caller must put in a record or close, or a
  // negative value on failure.
  std::string guest_path = utf8_lossy(env_memory(env).cstr_bytes(path));
  HostOpenFlags f;
  f.read = mode & kModeIn;
  f.write = mode & (kModeOut | kModeApp);
  f.append = mode & kModeApp;
  // Each writing mode asks for creation, and plain output also truncates. Out alone (0x10) gives
  // write, create and truncate; out with app (0x11) gives write, append and create; in with out
  // (0x18) gives read, write and create without truncation, which is why the existence check below
  // is needed.
  f.create = f.write;
  f.truncate = (mode & kModeTrunc) || ((mode & kModeOut) && !(mode & kModeIn) && !(mode & kModeApp));
  // Opening for both reading and writing without trunc must fail on an absent file. Since create
  // is set for this mode too, the check has to come before the open, or an empty file would appear
  // instead of a failure.
  bool must_exist = (mode & kModeIn) && (mode & kModeOut) && !(mode & kModeTrunc);
  if (must_exist) {
    std::optional<MappedPath> mapped = fs_host_path(env_fs(env), guest_path);
    std::error_code ec;
    if (!mapped || !std::filesystem::exists(mapped->host, ec)) return -1;
  }
  HostOpenResult r = libc_open_host_file(env, guest_path, f);
  // Ate moves to the end once, at open, and later seeks can go back; app is passed on as the
  // append flag instead.
  if (r.fd >= 0 && (mode & kModeAte)) ::lseek(r.fd, 0, SEEK_END);
  return r.fd;
}

// The descriptor keeps its default of -1, so the new stream counts as closed and stream_open will
// accept it.
CxxStreamRecord file_record() {
  CxxStreamRecord r;
  r.kind = CxxStreamKind::HostFile;
  return r;
}

void stream_open(Environment& env, GuestAddr ios, GuestAddr path, uint32_t mode) {
  CxxStreamRecord* r = cxx_stream_record(env, ios);
  // A second open leaves the file already open untouched and reports failbit only.
  if (r && r->kind == CxxStreamKind::HostFile && r->fd >= 0) {
    cxx_stream_set_state(env, ios, kIosFail);
    return;
  }
  int fd = open_host_file(env, path, mode);
  // The old descriptor is closed before its field is overwritten. A failed open stores the
  // negative descriptor, so the record then reads as closed. Without a record nothing would own
  // the new descriptor, so it is closed on the spot.
  if (r) {
    r->close_file();
    r->bytes.clear();
    r->kind = CxxStreamKind::HostFile;
    r->fd = fd;
  } else if (fd >= 0) {
    ::close(fd);
  }
  // Success replaces the whole state, clearing an eofbit or failbit left from an earlier file,
  // while failure adds failbit to what is there. This comes after the record update because a
  // state that meets the exceptions mask is fatal.
  if (fd >= 0)
    cxx_stream_replace_state(env, ios, 0);
  else
    cxx_stream_set_state(env, ios, kIosFail);
}

// Closing a stream that is not open sets failbit. A successful close leaves the state as it was
// and keeps the record, so the same stream can be opened again.
void stream_close(Environment& env, GuestAddr ios) {
  CxxStreamRecord* r = cxx_stream_record(env, ios);
  if (r && r->kind == CxxStreamKind::HostFile && r->fd >= 0)
    r->close_file();
  else
    cxx_stream_set_state(env, ios, kIosFail);
}

template <CxxKind Kind>
GuestAddr file_ctor(Environment& env, GuestAddr self) {
  cxx_construct_stream(env, self, Kind, file_record());
  return self;
}
// Added holds the mode bits the class itself implies: in for ifstream, out for ofstream, none for
// fstream. An ofstream opened with app (0x1) thus reaches open_host_file as 0x11 and does not
// truncate.
template <CxxKind Kind, uint32_t Added>
GuestAddr file_ctor_open(Environment& env, GuestAddr self, GuestAddr path, uint32_t mode) {
  GuestAddr ios = cxx_construct_stream(env, self, Kind, file_record());
  stream_open(env, ios, path, mode | Added);
  return self;
}
// The basic_ios is found from the fixed layout of Kind, not through the vptr, so self must be an
// object laid out as that kind.
template <CxxKind Kind, uint32_t Added>
void file_open(Environment& env, GuestAddr self, GuestAddr path, uint32_t mode) {
  stream_open(env, self + cxx_stream_kind(Kind).ios_offset, path, mode | Added);
}
template <CxxKind Kind>
void file_close(Environment& env, GuestAddr self) {
  stream_close(env, self + cxx_stream_kind(Kind).ios_offset);
}
GuestAddr drop_of(Environment& env, GuestAddr self) {
  cxx_drop_stream_of(env, self);
  return self;
}
GuestAddr ifstream_base_dtor(Environment& env, GuestAddr self) {
  cxx_drop_stream(env, self + cxx_stream_kind(CxxKind::ifstream).ios_offset);
  return self;
}

// Goes from buffer to basic_ios to record. A buffer that is not in the owner table gives null.
CxxStreamRecord* owned_record(Environment& env, GuestAddr buffer) {
  auto& owners = env_cxx_streams(env).buffer_owners;
  auto it = owners.find(buffer);
  return it == owners.end() ? nullptr : cxx_stream_record(env, it->second);
}
// Unlike stream_open, this adds no mode bits and leaves the iostate alone: the result is the
// buffer itself, or 0 when a file is already open or the open fails. It relies on each entry in
// buffer_owners having a record under its basic_ios.
GuestAddr filebuf_open(Environment& env, GuestAddr self, GuestAddr path, uint32_t mode) {
  auto& owners = env_cxx_streams(env).buffer_owners;
  if (!owners.count(self)) env_guest_crash(env, "std::filebuf::open on an unknown filebuf " + hex_text(self));
  CxxStreamRecord* r = owned_record(env, self);
  if (r->kind == CxxStreamKind::HostFile && r->fd >= 0) return 0;
  int fd = open_host_file(env, path, mode);
  r->close_file();
  r->bytes.clear();
  r->kind = CxxStreamKind::HostFile;
  r->fd = fd;
  return fd >= 0 ? self : 0;
}
GuestAddr filebuf_close(Environment& env, GuestAddr self) {
  CxxStreamRecord* r = owned_record(env, self);
  if (!r || r->kind != CxxStreamKind::HostFile || r->fd < 0) return 0;
  r->close_file();
  return self;
}
uint32_t filebuf_is_open(Environment& env, GuestAddr self) {
  CxxStreamRecord* r = owned_record(env, self);
  return r && r->kind == CxxStreamKind::HostFile && r->fd >= 0;
}

// ---- string streams ----

CxxStreamRecord byte_record(std::string bytes, uint32_t mode) {
  CxxStreamRecord r;
  r.kind = CxxStreamKind::ByteBuffer;
  r.bytes.assign(bytes.begin(), bytes.end());
  // With "abc" as the initial bytes, app or ate puts the write position at 3, after the text;
  // otherwise it is 0 and writing begins over the text.
  r.write_pos = (mode & (kModeApp | kModeAte)) ? r.bytes.size() : 0;
  return r;
}
// mode only places the write position, while stored_mode is what guest code reads back from the
// stringbuf. The guest string field gets the shared empty string, as the real contents stay in the
// host record.
void construct_string_stream(Environment& env, GuestAddr self, CxxKind kind, std::string bytes, uint32_t mode,
                             uint32_t stored_mode) {
  cxx_construct_stream(env, self, kind, byte_record(std::move(bytes), mode));
  GuestAddr buffer = self + cxx_stream_kind(kind).buffer_offset;
  env_memory(env).write_u32(buffer + kStringbufMode, stored_mode);
  env_memory(env).write_u32(buffer + kStringbufString, cxx_string_empty_rep(env) + kRepChars);
}
GuestAddr istringstream_ctor(Environment& env, GuestAddr self, GuestAddr str, uint32_t mode) {
  construct_string_stream(env, self, CxxKind::istringstream, cxx_string_bytes(env, str), mode, mode | kModeIn);
  return self;
}
GuestAddr ostringstream_ctor(Environment& env, GuestAddr self, uint32_t mode) {
  construct_string_stream(env, self, CxxKind::ostringstream, {}, mode, mode | kModeOut);
  return self;
}
GuestAddr stringstream_ctor(Environment& env, GuestAddr self, uint32_t mode) {
  construct_string_stream(env, self, CxxKind::stringstream, {}, mode, mode);
  return self;
}
GuestAddr stringstream_ctor_str(Environment& env, GuestAddr self, GuestAddr str, uint32_t mode) {
  construct_string_stream(env, self, CxxKind::stringstream, cxx_string_bytes(env, str), mode, mode);
  return self;
}
// result is the caller's storage for the returned string, a single word pointing at the characters
// just past the rep header. All the bytes are copied, whatever the read and write positions; a
// buffer without a byte record gives an empty string.
GuestAddr stringbuf_str_at(Environment& env, GuestAddr result, GuestAddr buffer) {
  CxxStreamRecord* r = owned_record(env, buffer);
  std::string bytes;
  if (r && r->kind == CxxStreamKind::ByteBuffer) bytes.assign(r->bytes.begin(), r->bytes.end());
  env_memory(env).write_u32(result, cxx_string_rep_from_bytes(env, bytes) + kRepChars);
  return result;
}
GuestAddr stringbuf_str(Environment& env, GuestAddr result, GuestAddr self) { return stringbuf_str_at(env, result, self); }
GuestAddr ostringstream_str(Environment& env, GuestAddr result, GuestAddr self) {
  return stringbuf_str_at(env, result, self + 4);
}
// The buffer follows the two vptrs and the read count, at 12; in an ostringstream it follows one
// vptr, at 4. Both must agree with buffer_offset in the kind table, which the constructors use.
GuestAddr stringstream_str(Environment& env, GuestAddr result, GuestAddr self) {
  return stringbuf_str_at(env, result, self + 12);
}
// Positions restart as in byte_record, using the mode stored at construction. The iostate is not
// touched, so an eofbit from the old contents stays until the app clears it.
void stringstream_set_str(Environment& env, GuestAddr self, GuestAddr str) {
  std::string bytes = cxx_string_bytes(env, str);
  uint32_t mode = env_memory(env).read_u32(self + 12 + kStringbufMode);
  CxxStreamRecord* r = cxx_stream_record(env, self + cxx_stream_kind(CxxKind::stringstream).ios_offset);
  if (!r || r->kind != CxxStreamKind::ByteBuffer) return;
  r->bytes.assign(bytes.begin(), bytes.end());
  r->read_pos = 0;
  r->write_pos = (mode & (kModeApp | kModeAte)) ? r->bytes.size() : 0;
}
// Works on guest memory alone, setting the buffer's pointers from its string's length and
// capacity. With base 0x1000 equal to the string data, length 5, capacity 8, i 2 and o 5, the get
// area is 0x1000, 0x1002, 0x1005 and the put area 0x1000, 0x1005, 0x1008.
void stringbuf_sync(Environment& env, GuestAddr self, GuestAddr base, uint32_t i, uint32_t o) {
  const GuestMemory& mem = env_memory(env);
  uint32_t mode = mem.read_u32(self + kStringbufMode);
  GuestAddr data = mem.read_u32(self + kStringbufString);
  GuestAddr endg = base + mem.read_u32(data - kRepChars + kRepLength);
  GuestAddr endp = base + mem.read_u32(data - kRepChars + kRepCapacity);
  // When base is not the string's own data, i is the size of that outside buffer rather than a
  // read offset. With an empty string and i 64, both areas end at base + 64 and reading starts at
  // base.
  if (base != data) {
    endg += i;
    i = 0;
    endp = endg;
  }
  if (mode & kModeIn) {
    mem.write_u32(self + kBufEback, base);
    mem.write_u32(self + kBufGptr, base + i);
    mem.write_u32(self + kBufEgptr, endg);
  }
  if (mode & kModeOut) {
    mem.write_u32(self + kBufPbase, base);
    mem.write_u32(self + kBufPptr, base + o);
    mem.write_u32(self + kBufEpptr, endp);
    // An output-only buffer gets an empty get area whose three pointers all mark the end of the
    // contents.
    if (!(mode & kModeIn))
      for (GuestAddr f : {kBufEback, kBufGptr, kBufEgptr}) mem.write_u32(self + f, endg);
  }
}

#define VH_IF "__ZNSt14basic_ifstreamIcSt11char_traitsIcEE"
#define VH_OF "__ZNSt14basic_ofstreamIcSt11char_traitsIcEE"
#define VH_FS "__ZNSt13basic_fstreamIcSt11char_traitsIcEE"
// From here on the macros leave out the __ZN prefix, so that const members can be spelled with
// __ZNK.
#define VH_FB "St13basic_filebufIcSt11char_traitsIcEE"
#define VH_ISS "St19basic_istringstreamIcSt11char_traitsIcESaIcEE"
#define VH_OSS "St19basic_ostringstreamIcSt11char_traitsIcESaIcEE"
#define VH_SS "St18basic_stringstreamIcSt11char_traitsIcESaIcEE"

constexpr HostFunctionEntry kStreamFilesFunctions[] = {
    {VH_IF "C1Ev", host_fn<&file_ctor<CxxKind::ifstream>>},
    {VH_IF "C1EPKcSt13_Ios_Openmode", host_fn<&file_ctor_open<CxxKind::ifstream, kModeIn>>},
    {VH_IF "4openEPKcSt13_Ios_Openmode", host_fn<&file_open<CxxKind::ifstream, kModeIn>>},
    {VH_IF "5closeEv", host_fn<&file_close<CxxKind::ifstream>>},
    {VH_IF "D1Ev", host_fn<&drop_of>},
    {VH_IF "D2Ev", host_fn<&ifstream_base_dtor>},
    {VH_OF "C1EPKcSt13_Ios_Openmode", host_fn<&file_ctor_open<CxxKind::ofstream, kModeOut>>},
    {VH_OF "5closeEv", host_fn<&file_close<CxxKind::ofstream>>},
    {VH_OF "D1Ev", host_fn<&drop_of>},
    {VH_FS "C1EPKcSt13_Ios_Openmode", host_fn<&file_ctor_open<CxxKind::fstream, 0>>},
    {VH_FS "4openEPKcSt13_Ios_Openmode", host_fn<&file_open<CxxKind::fstream, 0>>},
    {VH_FS "5closeEv", host_fn<&file_close<CxxKind::fstream>>},
    {VH_FS "D1Ev", host_fn<&drop_of>},
    {"__ZN" VH_FB "4openEPKcSt13_Ios_Openmode", host_fn<&filebuf_open>},
    {"__ZN" VH_FB "5closeEv", host_fn<&filebuf_close>},
    {"__ZNK" VH_FB "7is_openEv", host_fn<&filebuf_is_open>},
    {"__ZN" VH_ISS "C1ERKSsSt13_Ios_Openmode", host_fn<&istringstream_ctor>},
    {"__ZN" VH_ISS "C2ERKSsSt13_Ios_Openmode", host_fn<&istringstream_ctor>},
    {"__ZN" VH_OSS "C1ESt13_Ios_Openmode", host_fn<&ostringstream_ctor>},
    {"__ZN" VH_OSS "C2ESt13_Ios_Openmode", host_fn<&ostringstream_ctor>},
    {"__ZN" VH_SS "C1ESt13_Ios_Openmode", host_fn<&stringstream_ctor>},
    {"__ZN" VH_SS "C1ERKSsSt13_Ios_Openmode", host_fn<&stringstream_ctor_str>},
    {"__ZN" VH_SS "D1Ev", host_fn<&drop_of>},
    {"__ZN" VH_OSS "D1Ev", host_fn<&drop_of>},
    {"__ZN" VH_OSS "D2Ev", host_fn<&drop_of>},
    {"__ZNKSt15basic_stringbufIcSt11char_traitsIcESaIcEE3strEv", host_fn<&stringbuf_str>},
    {"__ZNK" VH_OSS "3strEv", host_fn<&ostringstream_str>},
    {"__ZNK" VH_SS "3strEv", host_fn<&stringstream_str>},
    {"__ZN" VH_SS "3strERKSs", host_fn<&stringstream_set_str>},
    {"__ZNSt15basic_stringbufIcSt11char_traitsIcESaIcEE7_M_syncEPcmm", host_fn<&stringbuf_sync>},
};

#undef VH_IF
#undef VH_OF
#undef VH_FS
#undef VH_FB
#undef VH_ISS
#undef VH_OSS
#undef VH_SS

}  // namespace

std::span<const HostFunctionEntry> cxx_stream_file_functions() { return kStreamFilesFunctions; }

}  // namespace vh

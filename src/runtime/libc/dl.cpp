/*
 * Answers the guest's questions about its own program: which libraries can be opened, which symbol
 * has a name or covers an address, where segments and sections lie, and how the calling code got
 * here. The guest reaches these functions through the table of symbol names near the end. Library
 * handles, the pending error text and the image name live in the shared PosixState. Addresses are
 * named from the linker's sorted list of app symbols, while segment and section queries walk the
 * Mach-O load commands in guest memory. Backtraces take two steps: one function collects return
 * addresses, another turns them into lines of text.
 */
#include "runtime/libc/dl.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "common/text.h"

namespace vh {

namespace {

constexpr GuestAddr kRtldDefault = 0xFFFFFFFE;

// The libraries a device has whether or not the app links them, by base name.
constexpr std::string_view kSystemLibraries[] = {
    "UIKit",      "GameKit",      "OpenGLES",     "Security",       "StoreKit",
    "libobjc.A",  "CoreMedia",    "Foundation",   "QuartzCore",     "libSystem.B",
    "CoreGraphics", "AudioToolbox", "AVFoundation", "CoreFoundation", "SystemConfiguration"};

// The last path component with every trailing ".dylib" removed.
std::string_view base_name(std::string_view path) {
  size_t slash = path.rfind('/');
  // A path without a slash is taken whole. "/usr/lib/libSystem.B.dylib" gives "libSystem.B" and
  // ".../UIKit.framework/UIKit" gives "UIKit", the forms kSystemLibraries holds.
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  while (last.ends_with(".dylib")) last.remove_suffix(6);
  return last;
}

std::string executable_guest_path(Environment& env) { return env.fs.bundle_path + "/" + env.fs.executable_name; }

// The last app symbol at or below the address (bit 0 cleared on both), or null.
const AppSymbol* symbol_at_or_below(Environment& env, GuestAddr address) {
  const auto& symbols = env.linker.app_symbols;
  // Bit 0 marks Thumb code and is not part of the location. Clearing it on both sides lets address
  // 0x2000 find a Thumb symbol recorded as 0x2001, which would otherwise compare as lying above
  // it.
  const GuestAddr even = address & ~1u;
  // The binary search needs app_symbols sorted by address with bit 0 cleared. It finds the first
  // symbol above the address, so the one before it is the answer. No symbol size is consulted: an
  // address far past the last symbol still gets that symbol.
  auto it = std::upper_bound(symbols.begin(), symbols.end(), even,
                             [](GuestAddr a, const AppSymbol& s) { return a < (s.addr & ~1u); });
  return it == symbols.begin() ? nullptr : &*std::prev(it);
}

std::string_view without_leading_underscores(std::string_view name) {
  while (name.starts_with('_')) name.remove_prefix(1);
  // The result is a view into the caller's characters, so the name's owner must outlive it.
  return name;
}

GuestAddr libc_dlopen(Environment& env, GuestAddr path, uint32_t) {
  // A null path asks for the program itself and gets the fixed RTLD_DEFAULT value, without an
  // entry in the handle map.
  if (!path) return kRtldDefault;
  const std::string p = posix_read_path(env, path);
  PosixState& st = libc_posix_state(env);
  bool accepted = false;
  if (p.starts_with("/System/Library/") || p.starts_with("/usr/lib/")) {
    std::string_view base = base_name(p);
    accepted = std::find(std::begin(kSystemLibraries), std::end(kSystemLibraries), base) != std::end(kSystemLibraries);
    // A library outside the fixed list is accepted too if the app links one with the same base
    // name.
    for (const MachODylib& d : env.linker.image.dylibs) accepted = accepted || base_name(d.name) == base;
  }
  if (!accepted) {
    // The text waits in the shared state until dlerror collects it; a second failure before then
    // replaces it.
    st.dlerror_text = "dlopen(" + p + ", 1): image not found";
    return 0;
  }
  // One handle per path text: opening the same path again returns the first handle. The four bytes
  // allocated serve as a distinct non-zero address, and libc_dlsym does not look at the handle it
  // is given.
  auto [it, fresh] = st.dlopen_handles.try_emplace(p, 0);
  if (fresh) it->second = mem_static_alloc(env, 4);
  return it->second;
}

GuestAddr libc_dlsym(Environment& env, GuestAddr, GuestAddr name) {
  // Mach-O symbol names carry a leading underscore that C callers leave out, so "puts" is looked
  // up as "_puts".
  const std::string n = "_" + std::string(env.mem().cstr_bytes(name));
  return dyld_lookup_symbol(env, n).value_or(0);
}

GuestAddr libc_dlerror(Environment& env) {
  PosixState& st = libc_posix_state(env);
  if (!st.dlerror_text) return 0;
  std::string text = std::move(*st.dlerror_text);
  // Reading the error consumes it: a second call with no new failure in between returns 0.
  st.dlerror_text.reset();
  if (!st.dlerror_buffer) st.dlerror_buffer = mem_static_alloc(env, 512);
  // The buffer is reused by every call, so a new message overwrites the one returned earlier.
  // Cutting the text at 511 characters leaves room for the NUL in its 512 bytes.
  env.mem().write_cstr(st.dlerror_buffer, std::string_view(text).substr(0, 511));
  return st.dlerror_buffer;
}

int32_t libc_dladdr(Environment& env, GuestAddr address, GuestAddr info) {
  const auto& segments = env.linker.image.segments;
  if (segments.empty()) return 0;
  const GuestAddr header = env_app_header(env);
  uint64_t end = 0;
  for (const MachOSegment& s : segments) end = std::max(end, s.vmaddr + s.vmsize);
  // The accepted range runs from the Mach-O header to the highest segment end, that end excluded.
  // Anything else gives 0 and leaves the info record unwritten.
  if (address < header || address >= end) return 0;
  // An address inside the image but below the first symbol still succeeds, with a null symbol name
  // and address.
  GuestAddr sname = 0, saddr = 0;
  if (const AppSymbol* s = symbol_at_or_below(env, address)) {
    sname = libc_posix_static_text(env, without_leading_underscores(s->name));
    saddr = s->addr & ~1u;
  }
  GuestMemory& mem = env.mem();
  // The record is Dl_info as four 32-bit words: file name, image base, symbol name, symbol
  // address.
  mem.write_u32(info, libc_posix_static_text(env, executable_guest_path(env)));
  mem.write_u32(info + 4, header);
  mem.write_u32(info + 8, sname);
  mem.write_u32(info + 12, saddr);
  return 1;
}

uint32_t libc_dyld_image_count(Environment&) { return 1; }

GuestAddr libc_dyld_get_image_header(Environment& env, uint32_t index) { return index == 0 ? env_app_header(env) : 0; }

GuestAddr libc_dyld_get_image_name(Environment& env, uint32_t index) {
  if (index != 0) return 0;
  PosixState& st = libc_posix_state(env);
  // Built on the first request and kept, so the guest gets the same pointer each time.
  if (!st.image_name) {
    const std::string path = executable_guest_path(env);
    st.image_name = mem_static_alloc(env, GuestSize(path.size() + 1));
    env.mem().write_cstr(st.image_name, path);
  }
  return st.image_name;
}

// ---- segments and sections of a loaded image, read from its load commands in guest memory ----

constexpr uint32_t kLcSegment = 1;
// The sizes of the 32-bit Mach-O mach_header, segment_command and section structures. Sections
// follow their segment command directly.
constexpr GuestAddr kHeaderSize = 28, kSegmentSize = 56, kSectionSize = 68;

// The 16-byte name field equals the name.
bool name_field_is(const GuestMemory& mem, GuestAddr field, std::string_view name) {
  const auto bytes = mem.bytes(field, 16);
  // A name that fills all 16 bytes has no NUL, as with "__objc_classrefs". The search then stops
  // at the field's end and n is 16.
  const size_t n = std::find(bytes.begin(), bytes.end(), 0) - bytes.begin();
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), n) == name;
}

// The LC_SEGMENT command of a segment in the image at header, or 0. The commands are walked
// only within sizeofcmds, each at least the size of its kind.
GuestAddr segment_command(Environment& env, GuestAddr header, std::string_view segment) {
  const GuestMemory& mem = env.mem();
  // 0xFEEDFACE is the magic number of a 32-bit Mach-O header in native byte order; the offsets
  // used below hold for that layout alone.
  if (!header || mem.read_u32(header) != 0xFEEDFACE) return 0;
  const uint32_t count = mem.read_u32(header + 16), size = mem.read_u32(header + 20);
  GuestAddr at = header + kHeaderSize;
  // The end is computed in 64 bits so that a large sizeofcmds cannot wrap past 4 GiB and make the
  // bounds tests pass.
  const uint64_t end = uint64_t(at) + size;
  for (uint32_t i = 0; i < count && uint64_t(at) + 8 <= end; i++) {
    const uint32_t cmd = mem.read_u32(at), cmdsize = mem.read_u32(at + 4);
    // A command shorter than its own two leading words, or one running past the end, stops the
    // search. This also guarantees that the walk moves forward at each step.
    if (cmdsize < 8 || uint64_t(at) + cmdsize > end) return 0;
    if (cmd == kLcSegment && cmdsize >= kSegmentSize && name_field_is(mem, at + 8, segment)) return at;
    at += cmdsize;
  }
  return 0;
}

GuestAddr section_record(Environment& env, GuestAddr header, std::string_view segment, std::string_view section) {
  const GuestAddr seg = segment_command(env, header, segment);
  if (!seg) return 0;
  const GuestMemory& mem = env.mem();
  const uint32_t count = mem.read_u32(seg + 48), cmdsize = mem.read_u32(seg + 4);
  // Both the section count and the command's size limit the walk. With cmdsize 192, which is 56 +
  // 2 * 68, two records fit, and a third would need 260, so it is not read even if the count says
  // three.
  for (uint32_t i = 0; i < count && kSegmentSize + (i + 1) * kSectionSize <= cmdsize; i++) {
    const GuestAddr sect = seg + kSegmentSize + i * kSectionSize;
    if (name_field_is(mem, sect, section)) return sect;
  }
  return 0;
}

std::string name_arg(Environment& env, GuestAddr name) { return name ? env.mem().read_cstring(name) : std::string(); }

// The app's image is loaded where it was linked: its slide is 0, and an address in a record is
// the address in memory.
GuestAddr libc_getsectbyname(Environment& env, GuestAddr segment, GuestAddr section) {
  // The result is the address of the section record inside the load commands, not of the section's
  // contents; section_data gives the latter.
  return section_record(env, env_app_header(env), name_arg(env, segment), name_arg(env, section));
}
GuestAddr libc_getsegbyname(Environment& env, GuestAddr segment) {
  return segment_command(env, env_app_header(env), name_arg(env, segment));
}

// The section's address and (through size) its size, or 0 with size left alone.
GuestAddr section_data(Environment& env, GuestAddr header, GuestAddr segment, GuestAddr section, GuestAddr size) {
  const GuestAddr sect = section_record(env, header, name_arg(env, segment), name_arg(env, section));
  if (!sect) return 0;
  // Offsets 32 and 36 of a section record hold its address and its size. The size pointer is
  // optional.
  if (size) env.mem().write_u32(size, env.mem().read_u32(sect + 36));
  return env.mem().read_u32(sect + 32);
}
GuestAddr libc_getsectdata(Environment& env, GuestAddr segment, GuestAddr section, GuestAddr size) {
  return section_data(env, env_app_header(env), segment, section, size);
}
GuestAddr libc_getsectiondata(Environment& env, GuestAddr header, GuestAddr segment, GuestAddr section, GuestAddr size) {
  return section_data(env, header, segment, section, size);
}
GuestAddr libc_getsegmentdata(Environment& env, GuestAddr header, GuestAddr segment, GuestAddr size) {
  const GuestAddr seg = segment_command(env, header, name_arg(env, segment));
  if (!seg) return 0;
  // In a segment command the address is at offset 24 and the size in memory at offset 28.
  if (size) env.mem().write_u32(size, env.mem().read_u32(seg + 28));
  return env.mem().read_u32(seg + 24);
}

int32_t libc_dyld_get_image_vmaddr_slide(Environment&, uint32_t) { return 0; }

// The ends of the text, of the initialised data and of the whole image: the __TEXT,__text and
// __DATA,__data sections' ends and the highest end of a segment other than __LINKEDIT.
uint32_t section_end(Environment& env, std::string_view segment, std::string_view section) {
  const GuestAddr sect = section_record(env, env_app_header(env), segment, section);
  // An address of 0x2000 with a size of 0x1F00 gives 0x3F00, the first byte after the section. A
  // missing section gives 0.
  return sect ? env.mem().read_u32(sect + 32) + env.mem().read_u32(sect + 36) : 0;
}
uint32_t libc_get_etext(Environment& env) { return section_end(env, "__TEXT", "__text"); }
uint32_t libc_get_edata(Environment& env) { return section_end(env, "__DATA", "__data"); }
uint32_t libc_get_end(Environment& env) {
  const GuestMemory& mem = env.mem();
  const GuestAddr header = env_app_header(env);
  if (!header || mem.read_u32(header) != 0xFEEDFACE) return 0;
  const uint32_t count = mem.read_u32(header + 16), size = mem.read_u32(header + 20);
  GuestAddr at = header + kHeaderSize;
  const uint64_t end = uint64_t(at) + size;
  uint64_t highest = 0;
  for (uint32_t i = 0; i < count && uint64_t(at) + 8 <= end; i++) {
    const uint32_t cmd = mem.read_u32(at), cmdsize = mem.read_u32(at + 4);
    // Unlike segment_command, a malformed command here ends the walk but keeps the highest end
    // found so far.
    if (cmdsize < 8 || uint64_t(at) + cmdsize > end) break;
    if (cmd == kLcSegment && cmdsize >= kSegmentSize && !name_field_is(mem, at + 8, "__LINKEDIT"))
      highest = std::max<uint64_t>(highest, uint64_t(mem.read_u32(at + 24)) + mem.read_u32(at + 28));
    at += cmdsize;
  }
  // The sums are 64-bit, so a segment ending exactly at 4 GiB is reported as 0xFFFFFFFF instead of
  // wrapping to 0.
  return uint32_t(std::min<uint64_t>(highest, UINT32_MAX));
}

int32_t libc_backtrace(Environment& env, GuestAddr buffer, int32_t size) {
  // This must come before the conversion to size_t, which would turn a negative count into a huge
  // limit.
  if (size <= 0) return 0;
  const std::vector<uint32_t> entries = libc_return_addresses(env, size_t(size));
  GuestMemory& mem = env.mem();
  for (size_t i = 0; i < entries.size(); i++) mem.write_u32(buffer + GuestAddr(4 * i), entries[i]);
  return int32_t(entries.size());
}

GuestAddr libc_backtrace_symbols(Environment& env, GuestAddr array, int32_t size) {
  GuestMemory& mem = env.mem();
  std::vector<uint32_t> addresses;
  for (int32_t i = 0; i < size; i++) addresses.push_back(mem.read_u32(array + GuestAddr(4 * i)));
  const std::vector<std::string> lines = libc_symbolised_frames(env, addresses);
  uint64_t total = 4 * lines.size();
  for (const std::string& l : lines) total += l.size() + 1;
  // Pointers and strings share one heap block, so the app releases everything with a single free.
  // Two lines of 60 characters take 8 + 2 * 61 = 130 bytes, with the strings at offsets 8 and 69.
  // A count of zero or less still gets a block of 4 bytes.
  GuestAddr block = env.heap.alloc(GuestSize(std::max<uint64_t>(total, 4)));
  GuestAddr text = block + GuestAddr(4 * lines.size());
  for (size_t i = 0; i < lines.size(); i++) {
    mem.write_u32(block + GuestAddr(4 * i), text);
    mem.write_cstr(text, lines[i]);
    text += GuestAddr(lines[i].size() + 1);
  }
  return block;
}

// backtrace_symbols_fd: the lines backtrace_symbols makes, each ended by a newline, written to the
// descriptor with nothing allocated for the app; the frames go in pieces, so an app's count
// bounds the work, not one host text. A secondary thread whose pipe is full before the first
// piece yields and the call runs again.
void libc_backtrace_symbols_fd(Environment& env, GuestAddr array, int32_t size, int32_t fd) {
  constexpr int32_t kPiece = 128;
  GuestMemory& mem = env.mem();
  // 300 frames go out as pieces of 128, 128 and 44. Passing first as the starting index keeps the
  // numbering continuous across pieces.
  for (int32_t first = 0; first < size; first += kPiece) {
    std::vector<uint32_t> addresses;
    for (int32_t i = first; i < size && i - first < kPiece; i++)
      addresses.push_back(mem.read_u32(array + GuestAddr(4 * uint32_t(i))));
    std::string text;
    for (const std::string& line : libc_symbolised_frames(env, addresses, size_t(first))) text += line + "\n";
    // A failed write ends the whole call; the remaining pieces are not tried.
    if (!libc_write_descriptor_text(env, fd, text)) return;
  }
}

void dyld_stub_binder(Environment& env) {
  env_guest_crash(env,
                  "dyld_stub_binder was called: lazy symbol pointers are bound at load time, so a lazy stub "
                  "reached an unbound slot");
}

// The keys are Mach-O names, so C's _dyld_image_count appears here with two underscores. Closing a
// library just returns zero and its handle stays in the map. The entries marked leaf are the two
// functions that ignore their arguments and return a constant.
constexpr HostFunctionEntry kDlTable[] = {
    {"_dlopen", host_fn<&libc_dlopen>},
    {"_dlsym", host_fn<&libc_dlsym>},
    {"_dlerror", host_fn<&libc_dlerror>},
    {"_dlclose", &host_stub_return_zero},
    {"_dladdr", host_fn<&libc_dladdr>},
    {"__dyld_image_count", host_fn<&libc_dyld_image_count>, HostCallKind::leaf},
    {"__dyld_get_image_header", host_fn<&libc_dyld_get_image_header>},
    {"__dyld_get_image_name", host_fn<&libc_dyld_get_image_name>},
    {"__dyld_get_image_vmaddr_slide", host_fn<&libc_dyld_get_image_vmaddr_slide>, HostCallKind::leaf},
    {"_getsectbyname", host_fn<&libc_getsectbyname>},
    {"_getsegbyname", host_fn<&libc_getsegbyname>},
    {"_getsectdata", host_fn<&libc_getsectdata>},
    {"_getsectiondata", host_fn<&libc_getsectiondata>},
    {"_getsegmentdata", host_fn<&libc_getsegmentdata>},
    {"_get_etext", host_fn<&libc_get_etext>},
    {"_get_edata", host_fn<&libc_get_edata>},
    {"_get_end", host_fn<&libc_get_end>},
    {"_backtrace", host_fn<&libc_backtrace>},
    {"_backtrace_symbols", host_fn<&libc_backtrace_symbols>},
    {"_backtrace_symbols_fd", host_fn<&libc_backtrace_symbols_fd>},
    {"dyld_stub_binder", host_fn<&dyld_stub_binder>},
};

}  // namespace

std::vector<uint32_t> libc_return_addresses(Environment& env, size_t max) {
  std::vector<uint32_t> entries;
  if (max == 0) return entries;
  GuestMemory& mem = env.mem();
  // The link register holds the return address of the call that entered the host function, so it
  // comes before anything read from the stack.
  entries.push_back(env.cpu->get_lr());
  uint32_t f = env.cpu->get_reg(7);
  // Each frame record is two words at r7: the caller's r7, then the return address. A frame
  // pointer is followed only if it is word-aligned and between 0x30000000 and 0x3FFFFFFC, so a
  // register used for something else usually ends the walk instead of being read through.
  while (entries.size() < max && f != 0 && f > 0x2FFFFFFF && (f & 0xC0000003) == 0) {
    uint32_t caller = mem.read_u32(f), ret = mem.read_u32(f + 4);
    if (ret == 0) break;
    entries.push_back(ret);
    // The stack grows down, so a caller's record must lie higher. Requiring that rules out endless
    // loops through a damaged chain. The test follows the push, so the last frame's return address
    // is kept.
    if (caller <= f) break;
    f = caller;
  }
  return entries;
}

std::vector<std::string> libc_symbolised_frames(Environment& env, std::span<const uint32_t> addresses,
                                                size_t first_index) {
  auto pad_right = [](std::string s, size_t width) {
    // Text already wider than its column is left whole, never cut, so a long image name pushes the
    // later columns right.
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
  };
  const std::string image = bundle_info_string(env.bundle, "CFBundleExecutable").value_or("");
  std::vector<std::string> lines;
  for (size_t i = 0; i < addresses.size(); i++) {
    // The offset is decimal and ignores the Thumb bit on both sides: 0x4013 in a symbol recorded
    // at 0x4001 becomes 0x4012 - 0x4000, printed as "+ 18". With no symbol at or below it, the
    // address itself stands in for the name.
    const uint32_t address = addresses[i];
    std::string symbol;
    if (const AppSymbol* s = symbol_at_or_below(env, address))
      symbol = std::string(without_leading_underscores(s->name)) + " + " +
               std::to_string((address & ~1u) - (s->addr & ~1u));
    else
      symbol = hex_text(address);
    lines.push_back(pad_right(std::to_string(first_index + i), 4) + pad_right(image, 35) + " " + hex_text(address, 8) + " " + symbol);
  }
  return lines;
}
std::span<const HostFunctionEntry> libc_dl_functions() { return kDlTable; }

}  // namespace vh

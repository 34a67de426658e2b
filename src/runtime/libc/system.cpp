/*
 * Implements the guest's queries about the machine it runs on, over the sysctl values, fixed host
 * figures and the loaded image's list of libraries. The two sysctl calls differ only in how they
 * find a value and share one copy-out routine, while uname reads the same values by name.
 * Architecture records are built in static guest memory on first request, and their addresses are
 * kept in the POSIX state so that later calls return the same pointers. The tables at the end bind
 * guest symbols to these functions.
 */
#include "runtime/libc/system.h"

#include <algorithm>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/sysctl.h"

namespace vh {

namespace {

int32_t sysctl_copy_out(Environment& env, const SysctlValue& value, GuestAddr oldp, GuestAddr oldlenp, GuestAddr newp) {
  // The order of the tests decides the result: an unknown key gives ENOENT even when a new value
  // is passed, and an attempt to write gives EPERM before guest memory is touched.
  if (value.kind == SysctlValue::Kind::Unknown) return posix_fail(env, kEnoent);
  if (newp) return posix_fail(env, kEperm);
  if (!oldlenp) return 0;
  const GuestMemory& mem = posix_memory(env);
  const uint32_t size = uint32_t(value.bytes.size());
  // A null oldp asks only for the size, so that the caller can allocate a buffer and call again.
  if (!oldp) {
    mem.write_u32(oldlenp, size);
    return 0;
  }
  const uint32_t room = mem.read_u32(oldlenp);
  // A short buffer gets the part that fits and *oldlenp keeps its value: with room for 4 bytes,
  // "iPhone3,1" leaves "iPho" without a NUL.
  if (room < size) {
    mem.write_bytes(oldp, std::span<const uint8_t>(value.bytes.data(), room));
    return posix_fail(env, kEnomem);
  }
  mem.write_bytes(oldp, value.bytes);
  mem.write_u32(oldlenp, size);
  return 0;
}

int32_t libc_sysctl(Environment& env, GuestAddr name, uint32_t namelen, GuestAddr oldp, GuestAddr oldlenp,
                    GuestAddr newp, uint32_t) {
  // The cap bounds the host allocation whatever length the guest passes. A longer MIB is cut to 12
  // words, a length the lookup has no answer for, so it ends in ENOENT.
  std::vector<uint32_t> mib(std::min<uint32_t>(namelen, 12));
  for (size_t i = 0; i < mib.size(); i++) mib[i] = posix_memory(env).read_u32(name + GuestAddr(4 * i));
  return sysctl_copy_out(env, libc_sysctl_value_by_mib(env, mib), oldp, oldlenp, newp);
}

int32_t libc_sysctlbyname(Environment& env, GuestAddr name, GuestAddr oldp, GuestAddr oldlenp, GuestAddr newp,
                          uint32_t) {
  return sysctl_copy_out(env, libc_sysctl_value_by_name(env, posix_memory(env).cstr_bytes(name)), oldp, oldlenp,
                         newp);
}

int32_t libc_uname(Environment& env, GuestAddr buf) {
  const GuestMemory& mem = posix_memory(env);
  // The structure is five fields of 256 bytes. Each text, with its NUL, must fit its field or it
  // would run into the next; the order of names is the order of the fields.
  mem.fill(buf, 0, 1280);
  const char* names[5] = {"kern.ostype", "kern.hostname", "kern.osrelease", "kern.version", "hw.machine"};
  for (GuestAddr i = 0; i < 5; i++) {
    SysctlValue v = libc_sysctl_value_by_name(env, names[i]);
    mem.write_bytes(buf + 256 * i, v.bytes);
  }
  return 0;
}

// The port is a constant, and the host calls below ignore the port they are given.
uint32_t libc_mach_host_self(Environment&) { return 0x103; }

// Writes min(*count, words) words and sets *count to that number.
void write_counted(const GuestMemory& mem, GuestAddr info, GuestAddr count, std::span<const uint32_t> words) {
  // The count is both input and output: a caller offering 5 of 12 words gets the first 5, and the
  // count stays 5.
  uint32_t n = std::min<uint32_t>(mem.read_u32(count), uint32_t(words.size()));
  for (GuestAddr i = 0; i < n; i++) mem.write_u32(info + 4 * i, words[i]);
  mem.write_u32(count, n);
}

uint32_t libc_host_info(Environment& env, uint32_t, uint32_t flavor, GuestAddr info, GuestAddr count) {
  if (flavor != 1)
    env_guest_crash(env, "host_info: flavor " + std::to_string(flavor) + " is not implemented yet (only HOST_BASIC_INFO)");
  // CPU type 12, subtype 9 and the memory size repeat the sysctl table and must agree with it. The
  // last two words are the low and high halves of one 64-bit size.
  const uint32_t words[12] = {1, 1, 0x20000000, 12, 9, 0, 1, 1, 1, 1, 0x20000000, 0};
  write_counted(posix_memory(env), info, count, words);
  return 0;
}

uint32_t libc_host_statistics(Environment& env, uint32_t, uint32_t flavor, GuestAddr info, GuestAddr count) {
  // Another flavor returns an error code and leaves info and count untouched.
  if (flavor != 2) return 4;
  const uint32_t words[15] = {26214, 32768, 21845, 16384, 1200000, 600000, 300000, 20000,
                              9000,  400,   120000, 90000, 0,       0,      0};
  write_counted(posix_memory(env), info, count, words);
  return 0;
}

uint32_t libc_host_page_size(Environment& env, uint32_t, GuestAddr size) {
  posix_memory(env).write_u32(size, 4096);
  return 0;
}

// The guest symbol is a variable, so it needs an address holding the value; the value must match
// hw.pagesize and libc_host_page_size.
GuestAddr build_vm_page_size(Environment& env) {
  GuestAddr a = mem_static_alloc(env, 4);
  posix_memory(env).write_u32(a, 4096);
  return a;
}

// Lays out a 20-byte record of name pointer, CPU type, subtype, byte order and description
// pointer. Each call allocates anew, so callers keep the address.
GuestAddr make_arch_record(Environment& env, std::string_view name, int32_t subtype, std::string_view description) {
  const GuestMemory& mem = posix_memory(env);
  GuestAddr n = mem_static_alloc(env, GuestSize(name.size() + 1));
  mem.write_cstr(n, name);
  GuestAddr d = mem_static_alloc(env, GuestSize(description.size() + 1));
  mem.write_cstr(d, description);
  GuestAddr rec = mem_static_alloc(env, 20);
  const uint32_t words[5] = {n, 12, uint32_t(subtype), 1, d};
  for (GuestAddr i = 0; i < 5; i++) mem.write_u32(rec + 4 * i, words[i]);
  return rec;
}

// Returns null for a CPU type other than 12. A subtype without a case of its own gets the generic
// "arm" record with subtype 0, so subtypes 7 and 8 share one record.
GuestAddr libc_nx_get_arch_info_from_cpu_type(Environment& env, int32_t cputype, int32_t subtype) {
  if (cputype != 12) return 0;
  std::string_view name = "arm", description = "ARM";
  int32_t stored = 0;
  if (subtype == 6) name = "armv6", description = "arm v6", stored = 6;
  if (subtype == 9) name = "armv7", description = "arm v7", stored = 9;
  if (subtype == 11) name = "armv7s", description = "arm v7s", stored = 11;
  auto& cache = libc_posix_state(env).arch_records;
  // The key uses the stored subtype, not the requested one, which limits the cache to four records
  // however many subtypes the guest tries.
  auto it = cache.find({12, stored});
  if (it != cache.end()) return it->second;
  GuestAddr rec = make_arch_record(env, name, stored, description);
  cache.emplace(std::pair{12, stored}, rec);
  return rec;
}

// Zero in local_arch means not yet built. This record is separate from the cached one for subtype
// 9, so the two calls return different addresses with equal contents.
GuestAddr libc_nx_get_local_arch_info(Environment& env) {
  PosixState& st = libc_posix_state(env);
  if (!st.local_arch) st.local_arch = make_arch_record(env, "armv7", 9, "arm v7");
  return st.local_arch;
}

std::string_view strip_dylib(std::string_view s) {
  while (s.ends_with(".dylib")) s.remove_suffix(6);
  return s;
}

// Accepts the file name with or without its suffix, or the bare name between "lib" and the first
// dot: "/usr/lib/libSystem.B.dylib" matches "libSystem.B.dylib", "libSystem.B" and "System", but
// not "libSystem".
bool library_matches(std::string_view path, std::string_view name) {
  std::string_view last = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  if (last == name || strip_dylib(last) == name) return true;
  if (!last.starts_with("lib")) return false;
  std::string_view rest = strip_dylib(last.substr(3));
  return rest.substr(0, rest.find('.')) == name;
}

uint32_t libc_ns_version_of_link_time_library(Environment& env, GuestAddr name) {
  const std::string n(posix_memory(env).cstr_bytes(name));
  // The first match in the image's order wins; without one the result is 0xFFFFFFFF, which is -1
  // to a guest reading it as signed.
  for (const MachODylib& d : env.linker.image.dylibs)
    if (library_matches(d.name, n)) return d.current_version;
  return 0xFFFFFFFF;
}

constexpr HostFunctionEntry kSystemTable[] = {
    {"_sysctl", host_fn<&libc_sysctl>},
    {"_sysctlbyname", host_fn<&libc_sysctlbyname>},
    {"_uname", host_fn<&libc_uname>},
    {"_mach_host_self", host_fn<&libc_mach_host_self>, HostCallKind::leaf},
    {"_host_info", host_fn<&libc_host_info>},
    {"_host_statistics", host_fn<&libc_host_statistics>},
    {"_host_page_size", host_fn<&libc_host_page_size>},
    {"_NXGetArchInfoFromCpuType", host_fn<&libc_nx_get_arch_info_from_cpu_type>},
    {"_NXGetLocalArchInfo", host_fn<&libc_nx_get_local_arch_info>},
    {"_NSVersionOfLinkTimeLibrary", host_fn<&libc_ns_version_of_link_time_library>},
    // The system's libraries run in the versions the app links against: the export lists' own.
    {"_NSVersionOfRunTimeLibrary", host_fn<&libc_ns_version_of_link_time_library>},
};

constexpr DataSymbolEntry kSystemData[] = {
    {"_vm_page_size", &build_vm_page_size},
};

}  // namespace

std::span<const HostFunctionEntry> libc_system_functions() { return kSystemTable; }
std::span<const DataSymbolEntry> libc_system_data_symbols() { return kSystemData; }

}  // namespace vh

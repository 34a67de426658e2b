#include "runtime/libc/dl.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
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
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  while (last.ends_with(".dylib")) last.remove_suffix(6);
  return last;
}

std::string executable_guest_path(Environment& env) { return env.fs.bundle_path + "/" + env.fs.executable_name; }

// The last app symbol at or below the address (bit 0 cleared on both), or null.
const AppSymbol* symbol_at_or_below(Environment& env, GuestAddr address) {
  const auto& symbols = env.linker.app_symbols;
  const GuestAddr even = address & ~1u;
  auto it = std::upper_bound(symbols.begin(), symbols.end(), even,
                             [](GuestAddr a, const AppSymbol& s) { return a < (s.addr & ~1u); });
  return it == symbols.begin() ? nullptr : &*std::prev(it);
}

std::string_view without_leading_underscores(std::string_view name) {
  while (name.starts_with('_')) name.remove_prefix(1);
  return name;
}

GuestAddr libc_dlopen(Environment& env, GuestAddr path, uint32_t) {
  if (!path) return kRtldDefault;
  const std::string p = posix_read_path(env, path);
  PosixState& st = libc_posix_state(env);
  bool accepted = false;
  if (p.starts_with("/System/Library/") || p.starts_with("/usr/lib/")) {
    std::string_view base = base_name(p);
    accepted = std::find(std::begin(kSystemLibraries), std::end(kSystemLibraries), base) != std::end(kSystemLibraries);
    for (const MachODylib& d : env.linker.image.dylibs) accepted = accepted || base_name(d.name) == base;
  }
  if (!accepted) {
    st.dlerror_text = "dlopen(" + p + ", 1): image not found";
    return 0;
  }
  auto [it, fresh] = st.dlopen_handles.try_emplace(p, 0);
  if (fresh) it->second = mem_static_alloc(env, 4);
  return it->second;
}

GuestAddr libc_dlsym(Environment& env, GuestAddr, GuestAddr name) {
  const std::string n = "_" + std::string(env.mem().cstr_bytes(name));
  return dyld_lookup_symbol(env, n).value_or(0);
}

GuestAddr libc_dlerror(Environment& env) {
  PosixState& st = libc_posix_state(env);
  if (!st.dlerror_text) return 0;
  std::string text = std::move(*st.dlerror_text);
  st.dlerror_text.reset();
  if (!st.dlerror_buffer) st.dlerror_buffer = mem_static_alloc(env, 512);
  env.mem().write_cstr(st.dlerror_buffer, std::string_view(text).substr(0, 511));
  return st.dlerror_buffer;
}

int32_t libc_dladdr(Environment& env, GuestAddr address, GuestAddr info) {
  const auto& segments = env.linker.image.segments;
  if (segments.empty()) return 0;
  const GuestAddr header = env_app_header(env);
  uint64_t end = 0;
  for (const MachOSegment& s : segments) end = std::max(end, s.vmaddr + s.vmsize);
  if (address < header || address >= end) return 0;
  GuestAddr sname = 0, saddr = 0;
  if (const AppSymbol* s = symbol_at_or_below(env, address)) {
    sname = libc_posix_static_text(env, without_leading_underscores(s->name));
    saddr = s->addr & ~1u;
  }
  GuestMemory& mem = env.mem();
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
  if (!st.image_name) {
    const std::string path = executable_guest_path(env);
    st.image_name = mem_static_alloc(env, GuestSize(path.size() + 1));
    env.mem().write_cstr(st.image_name, path);
  }
  return st.image_name;
}

int32_t libc_backtrace(Environment& env, GuestAddr buffer, int32_t size) {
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
  GuestAddr block = env.heap.alloc(GuestSize(std::max<uint64_t>(total, 4)));
  GuestAddr text = block + GuestAddr(4 * lines.size());
  for (size_t i = 0; i < lines.size(); i++) {
    mem.write_u32(block + GuestAddr(4 * i), text);
    mem.write_cstr(text, lines[i]);
    text += GuestAddr(lines[i].size() + 1);
  }
  return block;
}

void dyld_stub_binder(Environment& env) {
  env_guest_crash(env,
                  "dyld_stub_binder was called: lazy symbol pointers are bound at load time, so a lazy stub "
                  "reached an unbound slot");
}

constexpr HostFunctionEntry kDlTable[] = {
    {"_dlopen", host_fn<&libc_dlopen>},
    {"_dlsym", host_fn<&libc_dlsym>},
    {"_dlerror", host_fn<&libc_dlerror>},
    {"_dlclose", &host_stub_return_zero},
    {"_dladdr", host_fn<&libc_dladdr>},
    {"__dyld_image_count", host_fn<&libc_dyld_image_count>, HostCallKind::leaf},
    {"__dyld_get_image_header", host_fn<&libc_dyld_get_image_header>},
    {"__dyld_get_image_name", host_fn<&libc_dyld_get_image_name>},
    {"_backtrace", host_fn<&libc_backtrace>},
    {"_backtrace_symbols", host_fn<&libc_backtrace_symbols>},
    {"dyld_stub_binder", host_fn<&dyld_stub_binder>},
};

}  // namespace

std::vector<uint32_t> libc_return_addresses(Environment& env, size_t max) {
  std::vector<uint32_t> entries;
  if (max == 0) return entries;
  GuestMemory& mem = env.mem();
  entries.push_back(env.cpu->get_lr());
  uint32_t f = env.cpu->get_reg(7);
  while (entries.size() < max && f != 0 && f > 0x2FFFFFFF && (f & 0xC0000003) == 0) {
    uint32_t caller = mem.read_u32(f), ret = mem.read_u32(f + 4);
    if (ret == 0) break;
    entries.push_back(ret);
    if (caller <= f) break;
    f = caller;
  }
  return entries;
}

std::vector<std::string> libc_symbolised_frames(Environment& env, std::span<const uint32_t> addresses) {
  auto pad_right = [](std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
  };
  const std::string image = bundle_info_string(env.bundle, "CFBundleExecutable").value_or("");
  std::vector<std::string> lines;
  for (size_t i = 0; i < addresses.size(); i++) {
    const uint32_t address = addresses[i];
    std::string symbol;
    if (const AppSymbol* s = symbol_at_or_below(env, address))
      symbol = std::string(without_leading_underscores(s->name)) + " + " +
               std::to_string((address & ~1u) - (s->addr & ~1u));
    else
      symbol = hex_text(address);
    lines.push_back(pad_right(std::to_string(i), 4) + pad_right(image, 35) + " " + hex_text(address, 8) + " " + symbol);
  }
  return lines;
}
std::span<const HostFunctionEntry> libc_dl_functions() { return kDlTable; }

}  // namespace vh

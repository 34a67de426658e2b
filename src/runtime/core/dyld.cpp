/*
 * Turns a parsed image into a loaded program and maps symbol names to guest addresses and back.
 * The linker is built first, with its name maps and sorted symbol list; the image must then pass
 * its check before its segments are copied, since the copying relies on the ranges tested there.
 * Resolution works on demand: it tries the sources of a name in a fixed order, may write a new
 * trampoline into guest memory, and caches each success. All of this state lives in the
 * environment's linker, which the binder and the crash reports also use.
 */
#include "runtime/core/dyld.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "common/panic.h"
#include "common/text.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

constexpr uint32_t kArmBxLr = 0xE12FFF1E;
// The low 24 bits of the instruction are its immediate, so a trampoline number is simply OR-ed in;
// the highest, 131071, fits.
constexpr uint32_t kArmSvc = 0xEF000000;

// Section attributes that mark code outside an executable segment.
constexpr uint32_t kSectionInstructions = 0x80000000u | 0x00000400u;

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Bit 3 of n_desc marks a Thumb definition and is moved to bit 0, where ARM's interworking
// branches expect it: value 0x2F00 with desc 0x8 gives 0x2F01.
GuestAddr defined_symbol_address(const MachOSymbol& s) { return GuestAddr(s.value) | ((s.desc >> 3) & 1); }

// The mask picks the type field of n_type, and 0x0E there means defined in a section. Undefined
// and absolute symbols fail the test.
bool defined_in_section(const MachOSymbol& s) { return (s.type & 0x0E) == 0x0E; }

bool segment_is_loaded(const MachOSegment& s) { return s.name != "__PAGEZERO" && s.vmsize != 0; }

// The keys are string views of the names in the module's table, so that storage must outlive the
// linker.
template <class Entry, class Map>
void insert_unique(Map& map, std::span<const Entry> table, std::string_view module,
                   const Linker& linker, auto value_of) {
  for (const Entry& e : table) {
    // Both of the linker's maps are searched, so a name cannot be a host function in one module
    // and a data symbol in another.
    if (map.count(e.name) || linker.host_functions.count(e.name) || linker.data_symbols.count(e.name))
      panic("guest symbol " + std::string(e.name) + " is defined twice (again in " + std::string(module) + ")");
    map.emplace(e.name, value_of(e));
  }
}

void add_tables(Linker& linker, std::span<const ModuleTables> modules) {
  for (const ModuleTables& m : modules) {
    if (m.functions)
      insert_unique<HostFunctionEntry>(linker.host_functions, m.functions(), m.module, linker,
                                       [](const HostFunctionEntry& e) { return e; });
    if (m.data_symbols)
      insert_unique<DataSymbolEntry>(linker.data_symbols, m.data_symbols(), m.module, linker,
                                     [](const DataSymbolEntry& e) { return e.build; });
  }
}

// The loaded segment holding [addr, addr + size), or null.
const MachOSegment* segment_holding(const MachOImage& image, uint64_t addr, uint64_t size) {
  // The whole range must fit in one segment; a range that runs from one segment into the next
  // gives null.
  for (const MachOSegment& s : image.segments)
    if (segment_is_loaded(s) && addr >= s.vmaddr && addr + size <= s.vmaddr + s.vmsize) return &s;
  return nullptr;
}

}  // namespace

Linker dyld_linker_new(MachOImage image, std::span<const ModuleTables> modules) {
  Linker linker;
  add_tables(linker, modules);
  // Types above 31 have one of the top three bits set, which marks debugger entries. They are left
  // out so that dyld_symbolize does not name addresses after them.
  for (const MachOSymbol& s : image.symbols)
    if (defined_in_section(s) && s.type <= 31 && !s.name.empty())
      linker.app_symbols.push_back({defined_symbol_address(s), s.name});
  std::stable_sort(linker.app_symbols.begin(), linker.app_symbols.end(),
                   [](const AppSymbol& a, const AppSymbol& b) { return a.addr < b.addr; });
  linker.entry = GuestAddr(image.entry);
  // The image is moved last because the symbol loop and the entry point still read it.
  linker.image = std::move(image);
  return linker;
}

std::optional<std::string> dyld_check_image(const MachOImage& image) {
  for (const MachOSegment& s : image.segments) {
    if (!segment_is_loaded(s)) continue;
    // The last comparison catches a 64-bit sum that wraps: the end would then be a small number
    // and pass the upper limit.
    if (s.vmaddr < kGuestLowLimit || s.vmaddr + s.vmsize > kTrampolineBase || s.vmaddr + s.vmsize < s.vmaddr)
      return "segment " + s.name + " at " + hex_text(s.vmaddr) + " size " + hex_text(s.vmsize) +
             " lies outside the image area";
  }
  auto in_segment = [&](const char* what, uint8_t index, uint64_t offset) -> std::optional<std::string> {
    if (index >= image.segments.size()) return std::nullopt;  // the binder reports the bad index
    const MachOSegment& s = image.segments[index];
    // The offset is compared with the size first, so the subtraction cannot wrap. In a segment of
    // 0x1000 bytes, offset 0xFFC leaves room for the four-byte pointer and 0xFFD does not.
    if (!segment_is_loaded(s) || offset > s.vmsize || s.vmsize - offset < 4)
      return std::string(what) + " location " + hex_text(offset) + " lies outside segment " + s.name;
    return std::nullopt;
  };
  if (image.dyld_info) {
    for (const auto* list : {&image.binds, &image.lazy_binds})
      for (const BindRecord& b : *list)
        if (auto e = in_segment("bind", b.segment_index, b.offset)) return e;
    for (const RebaseRecord& r : image.rebases)
      if (auto e = in_segment("rebase", r.segment_index, r.offset)) return e;
  }
  for (const MachOSection& s : image.sections) {
    uint32_t t = s.type();
    // These are the two kinds of symbol-pointer section the binder fills and, as type 9, the
    // initialiser pointers that dyld_module_initializers reads.
    if ((t == 6 || t == 7 || t == 9) && s.size && !segment_holding(image, s.addr, s.size))
      return "section " + s.segname + "," + s.sectname + " lies outside its segment";
  }
  // External relocations are applied only when there is no compressed dyld information, so only
  // then are they checked. Unsupported kinds pass here, because the binder reports them without
  // touching memory.
  if (!image.dyld_info) {
    uint64_t base = image.segments.empty() ? 0 : image.segments.front().vmaddr;
    for (const MachORelocation& r : image.external_relocations)
      if (r.is_extern && r.type == 0 && r.length == 2 && !r.pcrel && !segment_holding(image, base + r.address, 4))
        return "external relocation at " + hex_text(r.address) + " lies outside the segments";
  }
  return std::nullopt;
}

void dyld_load_segments(Environment& env) {
  const MachOImage& image = env.linker.image;
  GuestMemory& mem = env_system_memory(env);
  for (const MachOSegment& s : image.segments) {
    if (!segment_is_loaded(s)) continue;
    // The copy stops at the smallest of the file size, the memory size and the end of the file's
    // bytes: a segment with 0x3000 bytes in the file but 0x2000 in memory copies 0x2000. Nothing
    // is written for the rest of a segment that is larger in memory.
    uint64_t end = std::min<uint64_t>(s.fileoff + std::min(s.filesize, s.vmsize), image.bytes.size());
    if (s.fileoff < end)
      mem.write_bytes(GuestAddr(s.vmaddr),
                      std::span(image.bytes.data() + s.fileoff, size_t(end - s.fileoff)));
    // Bit 4 of the initial protection is execute permission; bit 2, tested further down, is write
    // permission.
    if (s.initprot & 4) env.cpu->mark_executable(GuestAddr(s.vmaddr), GuestSize(s.vmsize));
  }
  for (const MachOSection& s : image.sections)
    if ((s.flags & kSectionInstructions) && s.size && segment_holding(image, s.addr, s.size))
      env.cpu->mark_executable(GuestAddr(s.addr), GuestSize(s.size));
  // What the guest may only read and run faults on a store, as on the phone: the executable's
  // segments without write access (__TEXT), the host trampolines, and the read-only part of the
  // static data region (runtime-made code, constant tables). Host code writing for the app meets
  // the same refusal and the same report; the system's own writes take env_system_memory.
  env.cpu->set_write_refusal(
      [](void* context, GuestAddr at) { env_crash_write_protected(*static_cast<Environment*>(context), at); }, &env);
  for (const MachOSegment& s : image.segments)
    if (segment_is_loaded(s) && !(s.initprot & 2)) env.cpu->protect_read_only(GuestAddr(s.vmaddr), GuestSize(s.vmsize));
  env.cpu->protect_read_only(kTrampolineBase, kTrampolineEnd - kTrampolineBase);
  env.cpu->protect_read_only(kStaticCodeBase, kStaticDataEnd - kStaticCodeBase);
}

uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function) {
  return dyld_register_host_trampoline(env, name, function, HostCallKind::normal);
}

uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function, HostCallKind kind) {
  const bool leaf = kind == HostCallKind::leaf;
  std::vector<HostTrampoline>& list = leaf ? env.linker.leaf_trampolines : env.linker.trampolines;
  // The number is the position in its own list, with leaves shifted by 65536, so entries must only
  // ever be appended: removing one would change the numbers already written into guest code.
  size_t i = list.size() + (leaf ? kFirstLeafTrampoline : 0);
  if (i >= (leaf ? kMaxTrampolines : kFirstLeafTrampoline)) panic("host trampoline region exhausted");
  GuestAddr at = dyld_trampoline_address(uint32_t(i));
  // Written through the system's view of memory, because the trampoline region is read-only to the
  // guest once the segments are loaded, and names may still be resolved after that.
  env_system_memory(env).write_u32(at, kArmSvc | uint32_t(i));
  env_system_memory(env).write_u32(at + 4, kArmBxLr);
  // Code is marked in blocks of 512 trampolines, 4096 bytes, when the first of a block is
  // registered. This works because numbers rise one by one and both halves start on a multiple of
  // 512 (65536 = 128 * 512).
  if ((i % 512) == 0) env.cpu->mark_executable(at, 8 * 512);
  list.push_back({std::string(name), function, kind});
  return uint32_t(i);
}

const MachOSymbol* dyld_find_defined_symbol(const MachOImage& image, std::string_view name) {
  for (const MachOSymbol& s : image.symbols)
    if (s.name == name && defined_in_section(s)) return &s;
  return nullptr;
}

std::variant<GuestAddr, std::string> dyld_resolve_symbol(Environment& env, std::string_view name) {
  Linker& linker = env.linker;
  // The cache comes first, so a repeated name gets the same address and neither registers a second
  // trampoline nor builds its data symbol again.
  if (auto it = linker.resolved.find(std::string(name)); it != linker.resolved.end()) return it->second;
  // Only successes pass through here. A failure is not stored, so a class that is missing now can
  // still be found by a later call.
  auto done = [&](GuestAddr a) -> std::variant<GuestAddr, std::string> {
    linker.resolved.emplace(std::string(name), a);
    return a;
  };
  constexpr std::string_view kClass = "_OBJC_CLASS_$_", kMeta = "_OBJC_METACLASS_$_",
                             kEhType = "_OBJC_EHTYPE_$_";
  if (starts_with(name, kClass)) {
    std::string_view cls = name.substr(kClass.size());
    if (auto a = hook_or_none(env.hooks.class_address, env, cls)) return done(*a);
    return "missing Objective-C class " + std::string(cls);
  }
  if (starts_with(name, kMeta)) {
    std::string_view cls = name.substr(kMeta.size());
    if (auto a = hook_or_none(env.hooks.metaclass_address, env, cls)) return done(*a);
    return "missing Objective-C metaclass " + std::string(cls);
  }
  // Tried before the host functions, since a fast path may share its name with one. Where the
  // routine needs the host version, that gets a trampoline first and its address is handed over as
  // the literal.
  if (const GuestFastPath* path = guestcode_fast_path(name)) {
    GuestAddr literal = 0;
    if (path->host_literal) {
      auto host = linker.host_functions.find(name);
      if (host == linker.host_functions.end())
        return std::string(name) + " has a guest fast path but no host implementation";
      literal = dyld_trampoline_address(dyld_register_host_trampoline(env, name, host->second.function, host->second.kind));
    }
    return done(guestcode_place_fast_path(env, *path, literal));
  }
  if (auto data = linker.data_symbols.find(name); data != linker.data_symbols.end())
    return done(data->second(env));
  if (auto host = linker.host_functions.find(name); host != linker.host_functions.end()) {
    // The trampoline is registered before the hook is asked, because the hook is given its number;
    // the hook's address, if there is one, replaces the trampoline's as the result.
    uint32_t index = dyld_register_host_trampoline(env, name, host->second.function, host->second.kind);
    if (auto fast = hook_or_none(env.hooks.send_fast_path, env, name, index)) return done(*fast);
    // A leaf is answered where its call arrives, at the trampoline's BX LR word, without the
    // SVC's exception; the word then returns.
    return done(dyld_trampoline_address(index) + (host->second.kind == HostCallKind::leaf ? 4 : 0));
  }
  if (starts_with(name, kEhType)) {
    // The compiler gives the app's own exception classes their records in the app itself.
    if (const MachOSymbol* s = dyld_find_defined_symbol(linker.image, name)) return done(defined_symbol_address(*s));
    std::string_view cls = name.substr(kEhType.size());
    if (auto a = hook_or_none(env.hooks.ehtype_record, env, cls)) return done(*a);
    return "missing exception type for class " + std::string(cls);
  }
  // The app's own definitions come after the host tables, so a host function of the same name
  // wins.
  if (const MachOSymbol* s = dyld_find_defined_symbol(linker.image, name)) return done(defined_symbol_address(*s));
  // An unknown name still counts as resolved. The app can start with it, and stops only if it
  // calls the function.
  return done(dyld_trampoline_address(dyld_register_host_trampoline(env, name, &dyld_unimplemented_stub)));
}

std::optional<GuestAddr> dyld_lookup_symbol(Environment& env, std::string_view name) {
  const Linker& linker = env.linker;
  constexpr std::string_view kClass = "_OBJC_CLASS_$_";
  // Knowledge is tested before resolving, because resolving an unknown name would register the
  // stub for it. A name already bound to the stub is in the cache, so it counts as known and gives
  // the stub's address.
  bool known = linker.resolved.count(std::string(name)) || linker.host_functions.count(name) ||
               linker.data_symbols.count(name) || dyld_find_defined_symbol(linker.image, name) ||
               (starts_with(name, kClass) && hook_or_none(env.hooks.class_address, env, name.substr(kClass.size())));
  if (!known) return std::nullopt;
  auto r = dyld_resolve_symbol(env, name);
  if (auto* a = std::get_if<GuestAddr>(&r)) return *a;
  return std::nullopt;
}

std::string dyld_symbolize(const Linker& linker, GuestAddr a) {
  // The mask covers the region's 1 MiB, and the division gives the same number for both words of a
  // trampoline: 0x0F00001C, the second word of number 3, gives 3.
  if ((a & 0xFFF00000) == kTrampolineBase)
    if (const HostTrampoline* t = dyld_trampoline(linker, (a - kTrampolineBase) / 8))
      return "host:" + t->name + " (" + hex_text(a) + ")";
  GuestAddr plain = a & ~1u;
  const auto& syms = linker.app_symbols;
  // Finds the first symbol above the address, so the one before it is the candidate. Bit 0 is
  // cleared on both sides, so a Thumb function at 0x3001 and the address 0x3010 are 0x10 apart.
  auto it = std::upper_bound(syms.begin(), syms.end(), plain,
                             [](GuestAddr v, const AppSymbol& s) { return v < (s.addr & ~1u); });
  if (it != syms.begin()) {
    // The last symbol at or below the address; among equal addresses, the last in table order.
    const AppSymbol& s = *std::prev(it);
    GuestAddr distance = plain - (s.addr & ~1u);
    // A symbol 64 KiB or more below the address is taken as unrelated, and the bare address is
    // given.
    if (distance < 0x10000) return s.name + "+" + hex_text(distance) + " (" + hex_text(a) + ")";
  }
  return hex_text(a);
}

std::vector<std::string> dyld_unimplemented_import_names(const Linker& linker) {
  std::vector<std::string> names;
  // Searching the normal list is enough, since dyld_resolve_symbol registers the stub without a
  // kind and so never as a leaf.
  for (const HostTrampoline& t : linker.trampolines)
    if (t.function == &dyld_unimplemented_stub) names.push_back(t.name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void dyld_unimplemented_stub(Environment& env) {
  // The link register holds the return address of the guest's call, so the text names the place
  // the call came from.
  env_guest_crash(env, "called unimplemented function " + env_current_host_call_name(env) + " from " +
                           dyld_symbolize(env.linker, env.cpu->get_lr()));
}

void dyld_return_trampoline_guard(Environment& env) {
  env_guest_crash(env, "return trampoline dispatched as a function");
}

}  // namespace vh

// The dynamic linker: host trampolines, the symbol maps, symbol resolution and naming addresses.
//
// Host trampoline i is two ARM words at 0x0F000000 + 8i: SVC #i, BX LR. Entry 0 is
// "<return to host>". Leaf host functions' trampolines are numbered from 65536 on (the region's
// upper half, kLeafTrampolineBase), every other one from 0. Every import of the app is bound, before any guest code runs, to a
// trampoline, a runtime-made guest routine, a data symbol built on first use, an Objective-C
// class, one of the app's own symbols, or the stub that stops the emulation when called.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "cpu/guest_addr.h"
#include "macho/macho.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// One module's tables: its host functions under the guest's exact symbol names and/or its data
// symbols (built on first use). The process hands the linker every module's tables; a name may
// be defined by one entry of one table only.
struct ModuleTables {
  std::string_view module;  // the guest library it answers for, by install name: "libSystem"
  std::span<const HostFunctionEntry> (*functions)() = nullptr;
  std::span<const DataSymbolEntry> (*data_symbols)() = nullptr;
};

inline constexpr uint32_t kMaxTrampolines = (kTrampolineEnd - kTrampolineBase) / 8;  // 131072
inline constexpr uint32_t kFirstLeafTrampoline = (kLeafTrampolineBase - kTrampolineBase) / 8;  // 65536
inline constexpr GuestAddr kReturnToHost = kTrampolineBase;

struct HostTrampoline {
  std::string name;  // guest symbol, "-[Class selector]", or a private name such as "<return to host>"
  HostFn function = nullptr;
  HostCallKind kind = HostCallKind::normal;
};

struct AppSymbol {
  GuestAddr addr;  // bit 0 set for a Thumb definition
  std::string name;
};

struct Linker {
  MachOImage image;
  std::vector<HostTrampoline> trampolines;       // numbers 0 on
  std::vector<HostTrampoline> leaf_trampolines;  // numbers kFirstLeafTrampoline on
  std::vector<AppSymbol> app_symbols;  // sorted by address, symbol-table order among equals
  std::unordered_map<std::string, GuestAddr> resolved;
  std::unordered_map<std::string_view, HostFunctionEntry> host_functions;
  std::unordered_map<std::string_view, DataSymbolBuilder> data_symbols;
  GuestAddr entry = 0;  // bit 0 selects Thumb
};

// Builds the linker over the image with both name maps filled from the module tables (the
// process's catalog, and tests' tables of host functions of their own). A name defined twice
// is a fatal error: a guest symbol has exactly one definition.
Linker dyld_linker_new(MachOImage image, std::span<const ModuleTables> modules);

// Checks, before anything is written, that every segment to load lies inside the image area
// (0x1000 up to the trampoline region) and that every location binding, rebasing or the module
// initialisers touch lies inside its segment. The text of the first problem, or nothing.
std::optional<std::string> dyld_check_image(const MachOImage& image);

// Copies the image's segments into guest memory and marks the executable ones as code.
void dyld_load_segments(Environment& env);

// Appends a trampoline and returns its number; "host trampoline region exhausted" when its half
// (leaves or the others) is full.
uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function);
uint32_t dyld_register_host_trampoline(Environment& env, std::string_view name, HostFn function, HostCallKind kind);
inline GuestAddr dyld_trampoline_address(uint32_t index) { return kTrampolineBase + 8 * index; }
// Trampoline `index`, or null for a number nothing was registered under.
inline const HostTrampoline* dyld_trampoline(const Linker& linker, uint32_t index) {
  if (index < linker.trampolines.size()) return &linker.trampolines[index];
  if (index - kFirstLeafTrampoline < linker.leaf_trampolines.size())
    return &linker.leaf_trampolines[index - kFirstLeafTrampoline];
  return nullptr;
}

// The address an import name binds to, or the failure's text. Successes are cached.
std::variant<GuestAddr, std::string> dyld_resolve_symbol(Environment& env, std::string_view name);
// Resolves only names that are already known; registers nothing for an unknown name.
std::optional<GuestAddr> dyld_lookup_symbol(Environment& env, std::string_view name);
// The first image symbol of that name defined in a section.
const MachOSymbol* dyld_find_defined_symbol(const MachOImage& image, std::string_view name);

// "host:<name> (0x...)" for a trampoline, "<symbol>+0x<off> (0x...)" near an app symbol, else
// the bare "0x..." address.
std::string dyld_symbolize(const Linker& linker, GuestAddr addr);

// The names bound to the unimplemented stub, sorted by byte order, without duplicates.
std::vector<std::string> dyld_unimplemented_import_names(const Linker& linker);

// The HostFn of every import without a host implementation: the fatal "called unimplemented
// function <name> from <caller>".
void dyld_unimplemented_stub(Environment& env);
// The HostFn of entry 0, reached only when host code dispatches it as a function.
void dyld_return_trampoline_guard(Environment& env);

// ---- import binding ----

// Whether the name (whole, or the class name after "_OBJC_CLASS_$_" / "_OBJC_METACLASS_$_") is
// one of the weak imports of later system versions that bind to 0.
bool dyld_is_weak_null(std::string_view name);
// For a class or metaclass symbol: the class (a placeholder when unknown) or its metaclass.
std::optional<GuestAddr> dyld_bind_class_symbol(Environment& env, std::string_view name);
// Binds every import pointer of the image; on failure one text "unresolved imports:" with one
// indented line per failure (sorted, no duplicates).
std::optional<std::string> dyld_bind_imports(Environment& env);
// The module initialiser addresses, in section order.
std::vector<GuestAddr> dyld_module_initializers(Environment& env);

}  // namespace vh

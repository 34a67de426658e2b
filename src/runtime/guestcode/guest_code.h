// Runtime-made guest code: small routines of real ARM and Thumb code that the system writes into
// the static data region and binds imports to, so the app's calls run on the CPU without a host
// call: short memory copies, moves, fills and comparisons, 32-bit division (ARM fast paths), and
// the floating-point support routines (Thumb, VFP).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// The floating-point routines already placed, by key ("addsf3", "eqdf2vfp" ...), with bit 0 set.
struct GuestCodeCache {
  std::unordered_map<std::string, GuestAddr> code_blobs;
};

// Writes code into a fresh block of the static data region of at least size bytes (the rest
// stays zero), makes it executable and returns the block's address.
GuestAddr guestcode_write(Environment& env, std::span<const uint8_t> code, GuestSize size);

// One ARM fast path: its import name, its instruction words, and whether the last word is the
// literal that receives the address of the host trampoline of the same name (memory routines).
struct GuestFastPath {
  std::string_view name;
  std::span<const uint32_t> words;
  bool host_literal;
};

// The eight fast paths: _memcpy, _memmove, _memset, _memcmp, ___divsi3, ___modsi3, ___udivsi3,
// ___umodsi3; nothing for other names.
const GuestFastPath* guestcode_fast_path(std::string_view import_name);
// All eight, for the checks that count what the linker answers.
std::span<const GuestFastPath> guestcode_fast_paths();
// Places a fast path; host_trampoline fills the literal of a memory routine (ignored otherwise).
// Returns its address (ARM code, bit 0 clear).
GuestAddr guestcode_place_fast_path(Environment& env, const GuestFastPath& path, GuestAddr host_trampoline);

// Places a Thumb routine made of halfword pieces once per key and returns its address with bit 0
// set; later calls for the key return the cached address.
GuestAddr dyld_install_code_blob(Environment& env, std::string_view key,
                                 std::initializer_list<std::span<const uint16_t>> pieces);

// The 64 import names of the 38 floating-point routines with their builders, a data-symbol table.
std::span<const DataSymbolEntry> guestcode_float_symbols();

}  // namespace vh

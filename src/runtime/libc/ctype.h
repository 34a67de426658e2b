// The C locale: character classes (functions and the rune-locale record compiled code reads),
// setlocale and localeconv, and the wide-character strings with their UTF-8 conversions.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Class bits of the C locale, the one source of character classes (the C++ facets use it too).
inline constexpr uint32_t kCtypeAlpha = 0x100, kCtypeControl = 0x200, kCtypeDigit = 0x400, kCtypeGraph = 0x800,
                          kCtypeLower = 0x1000, kCtypePunct = 0x2000, kCtypeSpace = 0x4000, kCtypeUpper = 0x8000,
                          kCtypeHex = 0x10000, kCtypeBlank = 0x20000, kCtypePrint = 0x40000;

// The class mask of a code, with the digit value in the low four bits; 0 outside 0..127.
uint32_t libc_ctype_class_bits(uint32_t c);
// The rune-locale record (0x3000 bytes, made on first use): magic, encoding, the type table and
// the case maps for codes 0-255.
GuestAddr libc_default_rune_locale(Environment& env);

std::span<const HostFunctionEntry> libc_ctype_functions();
std::span<const DataSymbolEntry> libc_ctype_data_symbols();

}  // namespace vh

// The one printf engine of the system. The C library's printf family formats with the Foundation
// flag off; Foundation's string formats and NSLog turn it on, which adds %@ (an object's
// description, through the describe hook Foundation passes) and makes %S read 16-bit units.
//
// Arguments come straight from the guest's registers and stack through a GuestVarArgs cursor,
// which the engine advances past every word it takes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/core/env_core.h"

namespace vh {

// One conversion specification, made fresh for each %.
struct PrintfSpec {
  std::optional<uint32_t> width;
  std::optional<uint32_t> precision;
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  unsigned short_count = 0;
  unsigned long_count = 0;
};

// The text of an object's description for %@ (nil is handled by the engine).
using PrintfDescribeFn = std::string (*)(Environment& env, GuestAddr object);

// What the caller asks of the engine besides the format: %@ and 16-bit %S with the Foundation
// flag; describe must be set whenever the flag is.
// The sqlite flag gives SQLite's own conversions: %q and %Q (a text with its single quotes
// doubled, %Q quoted and NULL as NULL), %w (double quotes doubled), %z (a text the engine frees
// after use), and %s of NULL as nothing.
struct PrintfOptions {
  bool foundation = false;
  PrintfDescribeFn describe = nullptr;
  bool sqlite = false;
};

// The largest output the engine builds; a width or precision that would pass it is fatal.
inline constexpr uint64_t kPrintfOutputLimit = 256u << 20;
// Digits after the point that the floating-point writers accept.
inline constexpr uint32_t kPrintfMaxFloatDigits = 65535;

// Formats: the format without its NUL, the output without a NUL.
std::string libc_format_printf(Environment& env, std::string_view format, GuestVarArgs& args,
                               PrintfOptions options = {});

// The digits of one integer with sign, base prefix and precision zeros (not padded).
std::string libc_format_integer(uint64_t magnitude, bool negative, unsigned base, bool upper,
                                const PrintfSpec& spec);
// One floating-point conversion (a A e E f F g G) with sign and flags (not padded).
std::string libc_format_float(double value, char conversion, const PrintfSpec& spec);
// "1.5e2" / "1.5e-5" / "1.5e+02" into the C form "1.5e+02" ("E" when upper).
std::string libc_fix_exponent(std::string_view text, bool upper);
// Appends the field padded to the conversion's width; numeric fields take the zero flag.
void libc_pad_field(std::string& out, std::string_view field, const PrintfSpec& spec, bool numeric);

inline uint32_t libc_vararg_word(GuestVarArgs& args) { return args.next_u32(); }
inline uint64_t libc_vararg_dword(GuestVarArgs& args) { return args.next_u64(); }

}  // namespace vh

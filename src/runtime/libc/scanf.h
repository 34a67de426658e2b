// The one scanf engine: matches a format against input bytes the caller has gathered, stores the
// converted values through the guest pointers of a GuestVarArgs cursor and reports the count of
// assignments (or -1) with the number of input bytes consumed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/abi/arg_cursor.h"
#include "runtime/core/env_core.h"

namespace vh {

struct ScanResult {
  int32_t result = 0;
  size_t consumed = 0;
};

// `wide`: the input and format are the wide functions' text as UTF-8: widths and %n count
// characters, and a scanset holds characters.
ScanResult libc_scan_format(Environment& env, std::string_view input, std::string_view format, GuestVarArgs& args,
                            bool wide = false);

}  // namespace vh

// Wide characters beyond the strings: wide stdio over the byte streams (a wide character is its
// UTF-8 bytes in the stream, the C library's multibyte form), the wide printf family through the
// one printf engine, the conversions of whole strings with their restart pointers, wcstok,
// wcsftime and wcsxfrm, the named classes and mappings (wctype, wctrans) with the BSD rune
// classes, and the locale objects and nl_langinfo of the C locale, with strxfrm.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_wide_functions();

}  // namespace vh

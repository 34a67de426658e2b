// Document parsing: XML text becomes a guest xmlDoc, or 0 with the last error recorded.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Reads the whole input; the guest tree is built only when it ends cleanly. options: 256 drops
// blank text inside elements, 16384 turns CDATA into text; the word is kept in parseFlags.
GuestAddr xml_parse_document(Environment& env, std::string_view bytes, std::optional<std::string_view> url,
                             int32_t options);

std::span<const HostFunctionEntry> libxml2_parse_functions();

}  // namespace vh

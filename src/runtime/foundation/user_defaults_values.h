// User defaults and the key-value store on host values: what a preferences file's bytes hold, a
// found value's number (none when it has none) as the 64-bit float, 64-bit and 32-bit integer
// results, and the text rule of boolForKey:.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/foundation/number.h"

namespace vh {

class PlistValue;

// The domain a preferences file holds: a property list of either form whose top level is a
// dictionary; nothing for anything else (truncated, malformed, another top-level type).
std::optional<PlistValue> ns_preferences_domain_value(std::span<const uint8_t> bytes);

// 0.0 for none; otherwise the number's double conversion.
double ns_defaults_double(const std::optional<NumberValue>& v);
// 0 for none; integers as they are, floats truncated with saturation (NaN gives 0).
int64_t ns_defaults_int64(const std::optional<NumberValue>& v);
// The low 32 bits of ns_defaults_int64.
int32_t ns_defaults_int32(const std::optional<NumberValue>& v);
// A string value's boolForKey: answer: its full Unicode lower case is "yes" or "true", or it is
// a strict signed decimal 64-bit integer (one optional sign, digits only, no overflow) other than 0.
bool ns_defaults_string_bool(std::string_view text);

}  // namespace vh

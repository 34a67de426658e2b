// Strings tables: the key-to-text tables of a bundle's ".strings" files. The bytes are a
// property list whose root is a dictionary, or else text (UTF-16 with a byte-order mark, or
// UTF-8) in the small key = "value"; grammar. Reading never fails: bytes that make no sense give
// a smaller or empty table.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/plist.h"

namespace vh {

// Keys in file order; a text table holds only string values, a property-list table any values.
using StringsTable = PlistDict;

StringsTable ns_strings_table_from_bytes(std::span<const uint8_t> bytes);

// The grammar's two readers over scalar values; a position at or past the end is the end.
// Moves the position over white space, "//" line comments and "/* */" block comments.
void ns_strings_skip_space(const std::u32string& text, size_t& pos);
// The quoted or unquoted token at the position (moved behind it); nothing, the position
// unchanged, when none starts there.
std::optional<std::string> ns_strings_read_token(const std::u32string& text, size_t& pos);

}  // namespace vh

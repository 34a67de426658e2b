// The TXT records of network services, without guest objects: a sequence of strings, each a
// length byte and that many bytes, "key=value" or a key alone. A key is printable ASCII without
// "=" and not empty; an entry holds at most 255 bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vh {

using TxtRecordEntries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;  // (key, value)

// The entries of a record in order, each value as bytes (a key alone has none); the first entry of
// a key counts and an entry with an empty key is skipped. Nothing for bytes that end inside an entry.
std::optional<TxtRecordEntries> txt_record_entries(std::span<const uint8_t> record);

// Appends the entry for the key with the value (or the key alone, without a value); false for a
// key of no TXT form or an entry over 255 bytes.
bool txt_record_append(std::vector<uint8_t>& record, const std::string& key,
                       const std::optional<std::vector<uint8_t>>& value);

}  // namespace vh

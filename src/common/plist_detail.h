// Helpers shared by the property-list readers and writers (their UTF-8 is common/text.h's).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/plist.h"
#include "common/text.h"

namespace vh::plist_detail {

inline PlistResult failure(std::string text, PlistFormat format) {
  PlistResult r;
  r.error = std::move(text);
  r.format = format;
  return r;
}

// Seconds between 1970-01-01 and the property lists' reference date 2001-01-01.
inline constexpr int64_t kReferenceEpochOffset = 978307200;

// A big-endian unsigned number of n bytes (n at most 8).
inline uint64_t read_be(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// The binary form's 32-byte trailer: the widths of offsets and references, the object count, the
// top object and where the offset table starts.
struct BinaryTrailer {
  unsigned offset_size = 0, ref_size = 0;
  uint64_t count = 0, top = 0, table = 0;
};

// The trailer of a list of at least 40 bytes, or none when its widths are not 1 to 8 bytes, it has
// no objects, its top is none of them, or its offset table does not lie between the header and the
// trailer.
inline std::optional<BinaryTrailer> read_binary_trailer(std::span<const uint8_t> b) {
  const uint8_t* t = b.data() + b.size() - 32;
  BinaryTrailer r{t[6], t[7], read_be(t + 8, 8), read_be(t + 16, 8), read_be(t + 24, 8)};
  if (r.offset_size < 1 || r.offset_size > 8 || r.ref_size < 1 || r.ref_size > 8) return std::nullopt;
  const uint64_t trailer = b.size() - 32;
  if (r.count == 0 || r.top >= r.count || r.table < 8 || r.table > trailer ||
      r.count > (trailer - r.table) / r.offset_size)
    return std::nullopt;
  return r;
}

// Shared references may expand a small file into a large tree; a binary list's tree may grow to
// about 64 times the input before a reader gives up.
inline uint64_t binary_budget(size_t size) { return uint64_t{size} * 64 + (uint64_t{1} << 20); }

}  // namespace vh::plist_detail

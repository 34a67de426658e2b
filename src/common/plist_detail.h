// Helpers shared by the property-list readers and writers (and the zip reader's name decoding).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/plist.h"

namespace vh::plist_detail {

// Decodes the code point at s[i] and moves i behind it; false (i unchanged) for an invalid,
// overlong, surrogate or truncated sequence.
bool utf8_next(std::string_view s, size_t& i, uint32_t& cp);
bool utf8_valid(std::string_view s);
void utf8_append(std::string& out, uint32_t cp);

inline PlistResult failure(std::string text, PlistFormat format) {
  PlistResult r;
  r.error = std::move(text);
  r.format = format;
  return r;
}

// Seconds between 1970-01-01 and the property lists' reference date 2001-01-01.
inline constexpr int64_t kReferenceEpochOffset = 978307200;

}  // namespace vh::plist_detail
